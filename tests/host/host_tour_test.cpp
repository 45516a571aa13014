// The sample host's tour, run as a person would run it: the program with
// --tour, a document that does not exist yet, and a Resource.mdb beside the
// program. It must print the paths of its pictures, and the pictures must
// show what the tour did: both sheets on every tab with the first row
// previewed, the item dialog, the finders open on the document's first icon
// and first picture (shown in their preview area), and the main window
// showing each resource once picked.
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "kestrum/model/res_type.h"
#include "tests/support/database_beside.h"
#include "tests/support/resource_db.h"
#include "tests/support/scratch_folder.h"

namespace {

// How many pixels of the picture the test accepts.
int Count(const QImage& image, const std::function<bool(QColor)>& accept)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += accept(image.pixelColor(x, y)) ? 1 : 0;
    return count;
}

// The red of the document's first icon, the disc behind its "A".
bool IconRed(QColor c)
{
    return c.red() > 190 && c.green() > 35 && c.green() < 90 && c.blue() < 60;
}

// The warm orange at one end of the first picture's gradient.
bool SunsetOrange(QColor c)
{
    return c.red() > 200 && c.green() > 80 && c.green() < 150 && c.blue() < 80;
}

std::vector<unsigned char> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

TEST(HostTour, RendersTheWindowAndTheFindersWithWhatWasPicked)
{
    DatabaseBeside beside(std::filesystem::path(KESTRUM_HOST).parent_path());
    ResourceDatabase db;
    beside.LinkTo(db.Path());
    db.Raw().Insert(
        {0, "Database icon", RESTYPE_ICON, "shared", FileBytes(std::string(KESTRUM_TEST_DATA) + "/icons/multi.ico")});
    ScratchFolder scratch;
    const std::string folder = scratch.Dir() + "/pictures";
    const std::string document = scratch.Dir() + "/first run.klib";

    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QT_QPA_PLATFORM"); // the tour chooses the offscreen platform itself
    host.setProcessEnvironment(environment);
    host.start(KESTRUM_HOST, {"--tour", QString::fromStdString(folder), QString::fromStdString(document)});
    ASSERT_TRUE(host.waitForFinished(60000));
    const std::string errors = host.readAllStandardError().toStdString();
    ASSERT_EQ(host.exitStatus(), QProcess::NormalExit) << errors;
    ASSERT_EQ(host.exitCode(), 0) << errors;

    std::map<std::string, QImage> pictures;
    for (const QByteArray& line : host.readAllStandardOutput().split('\n')) {
        if (line.isEmpty())
            continue;
        const std::filesystem::path path(line.toStdString());
        EXPECT_EQ(path.parent_path(), folder);
        pictures[path.stem().string()] = QImage(QString::fromStdString(path.string()));
    }
    std::vector<std::string> names;
    for (const auto& [name, image] : pictures) {
        names.push_back(name);
        EXPECT_FALSE(image.isNull()) << name;
        EXPECT_GT(image.width(), 200) << name;
        EXPECT_GT(image.height(), 150) << name;
    }
    // No box on the way: the sheets and the finders read the database.
    std::vector<std::string> expected = {"finder_icon", "finder_image", "item_dialog", "main_window",
                                         "main_window_icon_picked", "main_window_image_picked"};
    const char* tabs[] = {"1_icon", "2_cursor", "3_image", "4_gif_animate", "5_flash_movie", "6_video",
                          "7_html_content"};
    for (const char* sheet : {"local_sheet_", "shared_sheet_"})
        for (const char* tab : tabs)
            expected.push_back(std::string(sheet) + tab);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected) << errors;
    EXPECT_TRUE(std::filesystem::is_regular_file(document)) << "the new document was saved";

    EXPECT_EQ(Count(pictures["main_window"], IconRed), 0) << "nothing picked yet";
    EXPECT_GT(Count(pictures["local_sheet_1_icon"], IconRed), 20) << "the first icon's row, previewed in the page";
    EXPECT_GT(Count(pictures["local_sheet_3_image"], SunsetOrange), 20) << "the first picture, drawn in the page";
    EXPECT_GT(Count(pictures["finder_icon"], IconRed), 20) << "the icon in use, previewed";
    EXPECT_GT(Count(pictures["main_window_icon_picked"], IconRed), 100) << "the picked icon, at twice its size";
    EXPECT_GT(Count(pictures["finder_image"], SunsetOrange), 20) << "the picture in use, drawn in the preview";
    EXPECT_GT(Count(pictures["main_window_image_picked"], SunsetOrange), 200) << "the picked picture";
}

// A document that is no library: reported, left byte for byte as it was,
// and the tour goes on with an empty document.
TEST(HostTour, ADocumentThatCannotBeReadIsReportedAndLeftAsItIs)
{
    DatabaseBeside beside(std::filesystem::path(KESTRUM_HOST).parent_path());
    ResourceDatabase db;
    beside.LinkTo(db.Path());
    ScratchFolder scratch;
    const std::string document = scratch.Write("damaged.klib", "this is not a library archive");

    QProcess host;
    host.start(KESTRUM_HOST, {"--tour", QString::fromStdString(scratch.Dir() + "/pictures"),
                              QString::fromStdString(document)});
    ASSERT_TRUE(host.waitForFinished(60000));
    const std::string errors = host.readAllStandardError().toStdString();
    EXPECT_EQ(host.exitCode(), 0) << errors;
    EXPECT_NE(errors.find("cannot be read as a document"), std::string::npos) << errors;
    EXPECT_NE(errors.find("The file was left as it is."), std::string::npos) << errors;
    const std::vector<unsigned char> after = FileBytes(document);
    EXPECT_EQ(std::string(after.begin(), after.end()), "this is not a library archive");
    EXPECT_FALSE(host.readAllStandardOutput().isEmpty()) << "the tour went on";
}

} // namespace
