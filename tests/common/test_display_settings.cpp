/*
 * Checks that LoadDisplaySettings reads Scale and FullScreen from a Display section of an INI
 * file, and that SaveDisplaySettings rewrites only that section. Each test writes its input
 * through an IniFile, a temporary file named after the process id that is removed when the IniFile
 * goes out of scope.
 */
#include "common/DisplaySettings.h"
#include "common/Func.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace qx {
namespace {

namespace fs = std::filesystem;

struct IniFile {
    // The process id keeps concurrent test processes apart; within one process both tests use this
    // same path, one after the other.
    fs::path path = fs::temp_directory_path() / ("qx-display-" + std::to_string(getpid()) + ".ini");
    ~IniFile()
    {
        std::error_code ec;
        // The error-code overload of remove does not throw, so a file that was never written
        // cannot raise an exception from the destructor.
        fs::remove(path, ec);
    }
    std::string Write(const std::string& text) const
    {
        // Binary mode keeps the CR LF line ends byte for byte. The temporary stream is flushed and
        // closed at the end of this statement, before the path is returned for loading.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    std::string Text() const
    {
        std::ostringstream s;
        s << std::ifstream(path, std::ios::binary).rdbuf();
        return s.str();
    }
};

TEST(DisplaySettings, ReadsTheChoiceAndTreatsAnythingElseAsNoChoice)
{
    // Only a Scale from 1 to 4 in a Display section counts. Section and key names match in any
    // case, and any nonzero FullScreen such as -1 reads as true.
    struct Case {
        const char* text;
        DisplaySettings expected;
    } cases[] = {
        {"", {0, false}},
        {"[Display]\r\nScale=3\r\nFullScreen=-1\r\n", {3, true}},
        {"[display]\r\nscale=1\r\nFullScreen=1\r\n", {1, true}},
        {"[Display]\r\nScale=4\r\nFullScreen=0\r\n", {4, false}},
        {"[Display]\r\nScale=5\r\n", {0, false}},
        {"[Display]\r\nScale=0\r\n", {0, false}},
        {"[Display]\r\nScale=-2\r\n", {0, false}},
        {"[Display]\r\nScale=big\r\nFullScreen=yes\r\n", {0, false}},
        {"[Display]\r\nScale=1E999\r\nFullScreen=1E999\r\n", {0, false}},
        {"[Setting]\r\nScale=2\r\n", {0, false}},
    };
    IniFile ini;
    for (const Case& c : cases) {
        EXPECT_EQ(LoadDisplaySettings(ini.Write(c.text)), c.expected) << c.text;
    }
    EXPECT_EQ(LoadDisplaySettings(""), DisplaySettings{});
    EXPECT_EQ(LoadDisplaySettings(ini.path.string() + ".missing"), DisplaySettings{});
}

TEST(DisplaySettings, SavingKeepsTheRestOfTheFile)
{
    IniFile ini;
    const std::string file = ini.Write("; mine\r\n[Setting]\r\nSpeed=2\r\n");
    ASSERT_TRUE(SaveDisplaySettings(file, {3, true}));
    EXPECT_EQ(LoadDisplaySettings(file), (DisplaySettings{3, true}));
    ASSERT_TRUE(SaveDisplaySettings(file, {2, false}));
    EXPECT_EQ(LoadDisplaySettings(file), (DisplaySettings{2, false}));
    // The first save appends a Display section after the existing text, and the second save
    // overwrites that section's values in place, so the comment line and the Setting section stay
    // unchanged.
    EXPECT_EQ(ini.Text(), "; mine\r\n[Setting]\r\nSpeed=2\r\n[Display]\r\nScale=2\r\nFullScreen=0\r\n");
    EXPECT_FALSE(SaveDisplaySettings("", {2, false}));
    EXPECT_FALSE(SaveDisplaySettings("/nonexistent-folder/x.ini", {2, false}));
}

}  // namespace
}  // namespace qx
