/*
 * Tests LoadSheetPicture, which turns a path into a surface through a PictureReader and reports
 * failures through a message-box callback. The fixture builds a temporary directory holding a fake
 * sheet, an empty file and a folder with a bitmap name. It also sets up a fake reader that records
 * every path it is handed and can fail, scribble or return a picture of a chosen size. Each test
 * checks the return code and the boxes shown. On every refusal it also checks that pic keeps its
 * size, its pixels and an empty drawn list.
 */
#include "game/render/SheetPicture.h"

#include "tests/game/render/PrintRect.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qx {
namespace {

namespace fs = std::filesystem;

// Records each requested path, then fails after overwriting out, returns a flat picture of width x
// height, or by default the two pixels 0x112233 and 0x445566.
class FakeReader : public PictureReader {
public:
    bool succeed = true;
    int width = 2, height = 1;
    std::vector<std::string> paths;
    bool Read(const std::string& path, Surface& out, int& errNumber, std::string& errText) override
    {
        paths.push_back(path);
        if (!succeed) {
            out.Fill(0x777777);  // a reader that scribbles before failing must not reach pic
            errNumber = 1003;
            errText = "Unsupported image format";
            return false;
        }
        // Any size but the default 2 x 1 gives a flat picture; only the size-limit test changes
        // these fields.
        if (width != 2 || height != 1) {
            out = Surface(width, height, 0x112233);
            return true;
        }
        out.Assign(2, 1, {0x112233, 0x445566});
        return true;
    }
};

// Each test gets its own files and a 3 x 3 pic, and every box shown is kept as "title|text" for
// exact comparison.
struct SheetFiles : ::testing::Test {
    fs::path dir;
    Surface pic{3, 3, 0xABCDEF};
    FakeReader reader;
    std::vector<std::string> boxes;
    MessageBoxFn box = [this](const std::string& title, const std::string& text) {
        boxes.push_back(title + "|" + text);
    };

    void SetUp() override
    {
        // The test name and the process id keep directories of different tests and of parallel
        // runs apart.
        dir = fs::temp_directory_path() /
              ("qx-sheet-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // The content is not a real bitmap; the fake reader never looks at it.
        std::ofstream(dir / "Sheet.bmp") << "BM not really";
        std::ofstream(dir / "empty.bmp");
        fs::create_directories(dir / "folder.bmp");
        // Empties the drawn list so that any mark left by a refused load fails ExpectPicUnchanged.
        pic.TakeDrawn();
    }
    void TearDown() override { fs::remove_all(dir); }
    void ExpectPicUnchanged()
    {
        EXPECT_EQ(pic.Width(), 3);
        EXPECT_EQ(pic.Pixel(2, 2), 0xABCDEFu);
        EXPECT_TRUE(pic.Drawn().empty());
    }
};

// Refusals that come before the reader: the *NoData* marker gives 1, and a missing or zero-byte
// file gives 10. None of them shows a box.
TEST_F(SheetFiles, RefusedBeforeReading)
{
    struct Case {
        const char* name;
        std::string path;
        int16_t result;
    };
    const Case cases[] = {
        {"no data", "*NoData*", 1},
        {"missing", (dir / "nothere.bmp").string(), 10},
        {"empty", (dir / "empty.bmp").string(), 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadSheetPicture(c.path, pic, reader, box), c.result);
        ExpectPicUnchanged();
    }
    EXPECT_TRUE(reader.paths.empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SheetFiles, UnreadableFileShowsTheMessageNamingItAndKeepsPic)
{
    struct Case {
        const char* name;
        std::string path;
        const char* reason;
    };
    std::vector<Case> cases = {
        {"a folder", (dir / "folder.bmp").string(), "is a folder"},
        {"a device", "/dev/null", "is not a regular file"},
    };
    if (::geteuid() != 0) {  // root reads every file
        // With no permission bits set, opening the file fails for an ordinary user.
        fs::permissions(dir / "Sheet.bmp", fs::perms::none);
        cases.push_back({"no permission", (dir / "Sheet.bmp").string(), "Permission denied"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        EXPECT_EQ(LoadSheetPicture(c.path, pic, reader, box), 99);
        ASSERT_EQ(boxes.size(), 1u);
        // rfind at position 0 is a prefix test: the title, then the code and the path, and after
        // them the system's reason.
        EXPECT_EQ(boxes[0].rfind("ZezirOzu|1002:" + c.path + ": ", 0), 0u) << boxes[0];
        EXPECT_NE(boxes[0].find(c.reason), std::string::npos) << boxes[0];
        ExpectPicUnchanged();
    }
    // Folders, devices and unreadable files are all turned away before the reader is called.
    EXPECT_TRUE(reader.paths.empty());
}

TEST_F(SheetFiles, ReaderFailureShowsTheMessageAndKeepsPic)
{
    reader.succeed = false;
    EXPECT_EQ(LoadSheetPicture((dir / "Sheet.bmp").string(), pic, reader, box), 99);
    EXPECT_EQ(boxes, (std::vector<std::string>{"ZezirOzu|1003:Unsupported image format"}));
    ExpectPicUnchanged();
}

// Whatever reader is used, a sheet above 4096 pixels a side is refused like an unreadable one.
TEST_F(SheetFiles, PictureAbove4096PixelsASideIsRefused)
{
    // 4096 is the largest side accepted; one pixel more in either direction is refused.
    const struct {
        int width, height;
        int16_t result;
    } cases[] = {{4097, 1, 99}, {1, 4097, 99}, {4096, 1, 0}};
    for (const auto& c : cases) {
        reader.width = c.width;
        reader.height = c.height;
        boxes.clear();
        // A fresh sheet each round, since the accepted case replaces it.
        Surface sheet{3, 3, 0xABCDEF};
        EXPECT_EQ(LoadSheetPicture((dir / "Sheet.bmp").string(), sheet, reader, box), c.result) << c.width;
        if (c.result == 99) {
            EXPECT_EQ(boxes, (std::vector<std::string>{"ZezirOzu|1100:Picture too large (" +
                                                       std::to_string(c.width) + " x " +
                                                       std::to_string(c.height) + " pixels)"}));
            EXPECT_EQ(sheet.Width(), 3);
        } else {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(sheet.Width(), c.width);
        }
    }
}

TEST_F(SheetFiles, LoadedPictureReplacesPicFromAWindowsStyleName)
{
    // Written on Windows: backslash and another letter case.
    const std::string name = dir.string() + "\\SHEET.BMP";
    EXPECT_EQ(LoadSheetPicture(name, pic, reader, box), 0);
    ASSERT_EQ(reader.paths.size(), 1u);
    // The reader gets the real file: the backslash becomes a separator and the name takes the case
    // it has on disk.
    EXPECT_EQ(reader.paths[0], (dir / "Sheet.bmp").string());
    EXPECT_EQ(pic.Width(), 2);
    EXPECT_EQ(pic.Height(), 1);
    EXPECT_EQ(pic.Pixel(1, 0), 0x445566u);
    // The whole new picture is marked drawn, so the next present shows all of it.
    EXPECT_EQ(pic.Drawn(), (std::vector<Rect>{{0, 0, 2, 1}}));
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace qx
