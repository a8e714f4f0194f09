#include "common/Func.h"
#include "common/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace qx {
namespace {

namespace fs = std::filesystem;

struct TempFolder {
    fs::path path;
    TempFolder()
    {
        static int n = 0;
        path = fs::temp_directory_path() /
               ("qx-settings-" + std::to_string(getpid()) + "-" + std::to_string(n++));
        fs::create_directories(path);
    }
    ~TempFolder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string Ini(const std::string& text) const
    {
        std::ofstream((path / "Quarx.ini").string(), std::ios::binary) << text;
        return path.string();
    }
};

// Start-up's order: mark, load, write straight back.
Settings StartUp(const std::string& appFolder)
{
    Settings s;
    s.SaveEnabled = 0;
    s.StartMark = kStartMark;
    LoadSettings(s, appFolder);
    SaveSettings(s);
    return s;
}

TEST(Settings, FirstRunCreatesTheFileWithTheDefaults)
{
    TempFolder dir;
    const std::string app = dir.path.string();
    const Settings s = StartUp(app);
    EXPECT_EQ(s.IniFile, app + "/Quarx.ini");
    EXPECT_EQ(s.StageFile, app + "/BASIC.DAT");
    EXPECT_EQ(s.Speed, 2);
    EXPECT_EQ(s.SaveEnabled, -1);
    ASSERT_TRUE(fs::exists(s.IniFile));
    EXPECT_EQ(ReadProfileString("Setting", "File", "", s.IniFile), app + "/BASIC.DAT");
    EXPECT_EQ(ReadProfileString("Setting", "Speed", "", s.IniFile), "2");
}

// A settings file above the size cap reads as missing, and writing it is refused with a
// reason the caller can show; the file stays as it was.
TEST(Settings, OversizedFileReadsAsMissingAndSavingSaysWhy)
{
    TempFolder dir;
    std::string text = "[Setting]\r\nSpeed=5\r\n[CLEAR]\r\nSet=3\r\n";
    text.resize((std::size_t{16} << 20) + 1, ' ');
    const std::string app = dir.Ini(text);
    Settings s = StartUp(app);
    EXPECT_EQ(s.Speed, 2);
    std::string error;
    EXPECT_FALSE(SaveSettings(s, &error));
    EXPECT_NE(error.find("16 MiB"), std::string::npos) << error;
    s.ClearRecord = 4;
    error.clear();
    EXPECT_FALSE(SaveClearRecord(s, "Set", &error));
    EXPECT_NE(error.find("16 MiB"), std::string::npos) << error;
    EXPECT_EQ(fs::file_size(s.IniFile), text.size());
}

TEST(Settings, SpeedAndClearRecordAreReadAsNumbers)
{
    struct Case {
        const char* stored;
        int16_t speed;  // also the clear record, except where the default differs
        int16_t record;
    };
    const Case cases[] = {
        {"2.5", 2, 2},
        {"3.5", 4, 4},
        {"7", 7, 7},
        {"abc", 0, 0},
        {"", 0, 0},
        {" 1 0", 10, 10},
        {"&HFFFF", -1, -1},
        // A hand-edited value that no 16-bit field holds reads as the key's default.
        {"40000", 2, 0},
        {"-32769", 2, 0},
        {"1E999", 2, 0},
        {"32767.5", 2, 0},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        const std::string app =
            dir.Ini(std::string("[Setting]\nSpeed=") + c.stored + "\n[CLEAR]\nMy Set=" + c.stored + "\n");
        Settings s;
        LoadSettings(s, app);
        EXPECT_EQ(s.Speed, c.speed) << c.stored;
        LoadClearRecord(s, "My Set");
        EXPECT_EQ(s.ClearRecord, c.record) << c.stored;
    }
}

TEST(Settings, ClearRecordsAreWrittenOnlyOnceSavingIsEnabled)
{
    TempFolder dir;
    Settings s;
    LoadSettings(s, dir.path.string());
    s.ClearRecord = 5;
    SaveClearRecord(s, "*ERR*");  // before start-up enabled saving
    SaveSettings(s);              // no start mark: nothing, and saving stays off
    EXPECT_EQ(s.SaveEnabled, 0);
    EXPECT_FALSE(fs::exists(s.IniFile));

    s.StartMark = kStartMark;
    SaveSettings(s);
    SaveClearRecord(s, "*ERR*");
    Settings again;
    LoadSettings(again, dir.path.string());
    LoadClearRecord(again, "*ERR*");
    EXPECT_EQ(again.ClearRecord, 5);
    LoadClearRecord(again, "Other Set");
    EXPECT_EQ(again.ClearRecord, 0);
}

TEST(Settings, UnwritableLocationKeepsTheValuesInMemory)
{
    TempFolder dir;
    std::ofstream((dir.path / "plain-file").string()) << "x";
    // Tests may run as root, where permissions stop nothing: use paths that cannot exist.
    for (const fs::path& app : {dir.path / "missing" / "folder", dir.path / "plain-file"}) {
        Settings s = StartUp(app.string());
        EXPECT_EQ(s.StageFile, app.string() + "/BASIC.DAT");
        EXPECT_EQ(s.Speed, 2);
        EXPECT_EQ(s.SaveEnabled, -1);
        s.ClearRecord = 3;
        SaveClearRecord(s, "Set");
        EXPECT_FALSE(fs::exists(s.IniFile));
        EXPECT_EQ(s.ClearRecord, 3);
    }
}

TEST(Settings, RootFolderDoesNotDoubleTheSeparator)
{
    Settings s;
    LoadSettings(s, "/");
    EXPECT_EQ(s.IniFile, "/Quarx.ini");
}

}  // namespace
}  // namespace qx
