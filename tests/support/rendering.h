// Pictures UI tests render of their windows, kept in the build tree as
// artifacts for a person to look at, and the second run of a test that
// renders its window again at twice the scale and reports its layout, which
// must be the layout at 1x.
//
//     if (InScaledRun()) {        // the second run
//         SaveArtifact(picture, "finder_2x.png");
//         PrintLayout(layout);
//         return;
//     }
//     ... render at 1x ...
//     ScaledRun twice = RunScaled("FinderRender.AtTwiceTheScale...", 2);
//     EXPECT_EQ(twice.layout, layout);
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

// Where a test keeps a picture (KESTRUM_TEST_ARTIFACTS, a folder of the
// build tree).
inline QString ArtifactPath(const QString& name)
{
    QDir().mkpath(KESTRUM_TEST_ARTIFACTS);
    return QDir(KESTRUM_TEST_ARTIFACTS).filePath(name);
}

// True in the second run that RunScaled starts.
inline bool InScaledRun()
{
    return qEnvironmentVariableIsSet("AFX_RENDER_CHILD");
}

// Windows' places by a number of the test's choosing (a control's).
using Layout = std::map<int, QRect>;

// For the second run: the layout and the window's size, on standard output.
inline void PrintLayout(const Layout& layout, QSize size)
{
    for (const auto& [id, rect] : layout)
        std::printf("LAYOUT %d %d %d %d %d\n", id, rect.x(), rect.y(), rect.width(), rect.height());
    std::printf("SIZE %d %d\n", size.width(), size.height());
    std::fflush(stdout);
}

struct ScaledRun {
    Layout layout;
    QSize size;
};

// Runs the test (its full name) of this program again at QT_SCALE_FACTOR
// factor on the offscreen platform, and reads back what PrintLayout printed.
inline ScaledRun RunScaled(const QString& testName, int factor)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_SCALE_FACTOR", QString::number(factor));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("AFX_RENDER_CHILD", "1");
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + testName});
    ScaledRun run;
    if (!child.waitForFinished(60000) || child.exitCode() != 0) {
        ADD_FAILURE() << "the run at " << factor << "x failed: " << child.readAllStandardError().toStdString();
        return run;
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        if (words.size() == 6 && words[0] == "LAYOUT")
            run.layout[words[1].toInt()] =
                QRect(words[2].toInt(), words[3].toInt(), words[4].toInt(), words[5].toInt());
        else if (words.size() == 3 && words[0] == "SIZE")
            run.size = QSize(words[1].toInt(), words[2].toInt());
    }
    return run;
}

// How many horizontal pairs of neighbouring pixels (0-1, 2-3, ...) differ:
// an enlarged 1x picture repeats every pixel in pairs, a picture drawn at 2x
// has edges between them.
inline int SplitPixelPairs(const QImage& image)
{
    int split = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x + 1 < image.width(); x += 2)
            split += image.pixel(x, y) != image.pixel(x + 1, y);
    return split;
}
