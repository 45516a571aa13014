// Pictures UI tests render of their windows, kept in the build tree as
// artifacts for a person to look at, and the second run of a test that
// renders its window again at twice the scale and reports its layout, which
// must be the layout at 1x.
//
//     TEST(FinderRender, AtTwiceTheScale...)
//     {
//         ... render the window into picture, note its layout and size ...
//         ExpectTheSameAtTwiceTheScale("finder", picture, layout, size, 500);
//     }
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

// The end of a render test: here (at 1x) it keeps the picture as NAME_1x.png,
// runs this test again at 2x and expects that run's layout and size to be
// this one's and its picture, kept as NAME_2x.png, to be drawn at twice the
// pixels, sharp (more than minSplitPairs split pairs). In the second run it
// keeps its picture and reports its layout.
inline void ExpectTheSameAtTwiceTheScale(const QString& name, const QImage& picture, const Layout& layout, QSize size,
                                         int minSplitPairs)
{
    ASSERT_FALSE(picture.isNull());
    if (InScaledRun()) {
        picture.save(ArtifactPath(name + "_2x.png"));
        PrintLayout(layout, size);
        return;
    }
    ASSERT_EQ(picture.devicePixelRatio(), 1.0) << "run the first pass at 1x";
    EXPECT_EQ(picture.size(), size);
    ASSERT_TRUE(picture.save(ArtifactPath(name + "_1x.png")));
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const ScaledRun twice = RunScaled(QString("%1.%2").arg(test->test_suite_name(), test->name()), 2);
    EXPECT_EQ(twice.layout, layout) << "laid out as at 1x";
    EXPECT_EQ(twice.size, size);
    const QImage picture2x(ArtifactPath(name + "_2x.png"));
    ASSERT_EQ(picture2x.size(), size * 2) << "drawn at the screen's own pixels";
    EXPECT_GT(SplitPixelPairs(picture2x), minSplitPairs);
}
