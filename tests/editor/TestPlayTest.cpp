// Test-play from the editor's core: the temporary copy the game reads, the refusals, and
// where the game program is looked for.

#include "tests/editor/EditorFixture.h"

#include "common/Func.h"
#include "editor/TestPlay.h"

#include <filesystem>
#include <sys/stat.h>

namespace qx::test {
namespace {

namespace fs = std::filesystem;

const char* kList =
    "[Screen]\r\nCount=1\r\n000=One\r\n001=Two\r\n; notes\r\n[Two]\r\nCount=1\r\n001=3,12,0\r\n";

class TestPlayTest : public EditorTest {
protected:
    std::string game;
    void SetUp() override
    {
        EditorTest::SetUp();
        game = WriteFile("bin/Quarx", "#!/bin/sh\n");
        fs::permissions(game, fs::perms::owner_all);
        Ed.GameFolder = (Dir / "bin").string();
    }
    // Files in the stage folder other than the fixture's own.
    std::vector<std::string> Leftovers()
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Dir)) {
            const std::string n = e.path().filename().string();
            if (n != "stage.dat" && n != "sheet.bmp" && n != "bin") names.push_back(n);
        }
        return names;
    }
};

TEST_F(TestPlayTest, CopyBesideTheFileHoldsTheMapAsShownAndTheFileStays)
{
    const std::string path = Open(kList);
    const std::string before = ReadFile(path);
    Ed.MapName_Click(1);
    Ed.CurBlockType = 1;
    LeftAt(200, 200);                // unsaved
    Host.Inputs.push_back("Fresh");  // an added screen, unsaved too, is where play starts
    Host.Choices.push_back(SaveChoice::Discard);
    Ed.BTN_Click(kBtnAdd);
    LeftAt(100, 100);
    Ed.BTN_Click(kBtnTestPlay);

    ASSERT_EQ(Host.Runs.size(), 1u);
    const FakeHost::Run& run = Host.Runs[0];
    EXPECT_EQ(run.Program, game);
    EXPECT_EQ(run.Screen, 2);
    EXPECT_EQ(run.Folder, Dir.string() + "/");
    EXPECT_EQ(FolderOf(run.Copy), Dir.string() + "/");
    EXPECT_TRUE(IsTestPlayCopyName(fs::path(run.Copy).filename().string()));
    // The copy is the file with the shown screen written in the editor's form.
    std::string expected = before;
    expected.replace(expected.find("; notes\r\n"), 9, "; notes\r\n002=Fresh\r\n");
    expected.replace(expected.find("Count=1\r\n000"), 7, "Count=2");
    expected += "[Fresh]\r\nCount=1\r\n001=006,006,01,\r\n";
    EXPECT_EQ(run.CopyBytes, expected);
    struct stat st {};
    ASSERT_EQ(stat(run.Copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);  // private to the author
    // The real file and the editor's state are untouched.
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_TRUE(Ed.HasUnsavedChanges(true));
    EXPECT_TRUE(Host.Messages.empty());
    fs::remove(run.Copy);

    // A game that does not start: a message, and the copy is gone.
    Host.RunFails = true;
    Ed.TestPlay();
    EXPECT_EQ(Host.Messages.size(), 1u);
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(TestPlayTest, RefusedWithAMessageWhenThereIsNothingToPlay)
{
    const struct {
        const char* Name;
        std::function<void()> Setup;
        const char* Says;
    } cases[] = {
        {"NoFile", [] {}, "ファイルを読み込んで"},
        {"NoStages", [&] { Open("[Screen]\r\nCount=-1\r\n"); }, "テストプレイするマップがありません"},
        {"EmptyScreen", [&] { Open(kList); }, "ブロックがない"},
        {"UnreadableScreen",
         [&] {
             Host.Messages.clear();
             Open("[Screen]\r\nCount=0\r\n000=One\r\n[One]\r\nCount=900\r\n");
             Host.Messages.clear();
         },
         "読み込めなかった"},
        {"NoGame",
         [&] {
             Open(kList);
             Ed.MapName_Click(1);
             fs::remove(game);
         },
         "Quarx が見つからない"},
        {"GameNotExecutable",
         [&] {
             WriteFile("bin/Quarx", "text");
             fs::permissions(game, fs::perms::owner_read | fs::perms::owner_write);
         },
         "Quarx が見つからない"},
    };
    for (const auto& c : cases) {
        c.Setup();
        Host.Messages.clear();
        Ed.BTN_Click(kBtnTestPlay);
        ASSERT_EQ(Host.Messages.size(), 1u) << c.Name;
        EXPECT_NE(Host.Messages[0].find(c.Says), std::string::npos) << c.Name << ": " << Host.Messages[0];
        EXPECT_TRUE(Host.Runs.empty()) << c.Name;
        EXPECT_TRUE(Leftovers().empty()) << c.Name;
    }
}

// A set in a folder that takes no new file (as an installed one): the copy goes to the spare
// folder; with neither, both reasons are given. /proc holds no new file even for root.
TEST_F(TestPlayTest, CopyGoesToTheSpareFolderWhenTheStagesFolderTakesNone)
{
    const std::string spare = WithBackslash((Dir / "spare").string());
    fs::create_directory(spare);
    const std::vector<ProfileWrite> writes{{"Screen", "Count", "0"}};
    std::string error;
    const std::string copy = WriteTestPlayCopy("/proc/version", writes, error, spare);
    ASSERT_NE(copy, "") << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(FolderOf(copy), spare);
    EXPECT_TRUE(IsTestPlayCopyName(fs::path(copy).filename().string()));
    EXPECT_EQ(ReadFile(copy).rfind(ReadFile("/proc/version"), 0), 0u);
    EXPECT_EQ(ReadProfileString("Screen", "Count", "", copy), "0");
    fs::remove(copy);

    EXPECT_EQ(WriteTestPlayCopy("/proc/version", writes, error, spare + "gone/"), "");
    EXPECT_NE(error.find("/proc/"), std::string::npos) << error;
    EXPECT_NE(error.find(spare + "gone/"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_empty(spare));
}

TEST_F(TestPlayTest, CopyOfAMissingFileFailsAndLeavesNothing)
{
    std::string error;
    EXPECT_EQ(WriteTestPlayCopy((Dir / "gone.dat").string(), {}, error), "");
    EXPECT_NE(error.find("gone.dat"), std::string::npos);
    EXPECT_TRUE(Leftovers().empty());
}

}  // namespace
}  // namespace qx::test
