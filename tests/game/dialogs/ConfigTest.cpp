// The logic under the configuration dialog, without a display.

#include "game/play/Config.h"

#include "common/Func.h"
#include "common/Profile.h"
#include "tests/game/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace qx {
namespace {

using test::ProgramFolder;

std::vector<std::string> Names(const std::vector<StageFileEntry>& files, bool setNames)
{
    std::vector<std::string> out;
    for (const auto& f : files) out.push_back(setNames ? f.SetName : f.FileName);
    return out;
}

TEST(ListStageFiles, ListsDatFilesInAnyCaseByNameIgnoringCase)
{
    ProgramFolder folder;
    std::filesystem::create_directory(folder.File("folder.dat"));  // not a regular file
    std::ofstream(folder.File("old.dat.bak")) << "[Setting]\nName=Old\n";

    const auto files = ListStageFiles(folder.Path());
    EXPECT_EQ(Names(files, false),
              (std::vector<std::string>{"alpha.dat", "BASIC.DAT", "broken.dat", "noname.dat", "Zeta.Dat"}));
    // A file without a set name shows "*ERR*"; a file the loader refuses keeps its name and
    // is marked unusable (choosing it gives the loader's message).
    EXPECT_EQ(Names(files, true),
              (std::vector<std::string>{"アルファ", "Basic set", "Broken", "*ERR*", "Zeta"}));
    std::vector<bool> usable;
    for (const auto& f : files) usable.push_back(f.Usable);
    EXPECT_EQ(usable, (std::vector<bool>{true, true, false, true, true}));
}

// Listing keeps none of the listed files in the profile cache: only what the game uses stays.
TEST(ListStageFiles, KeepsNoListedFileInTheProfileCache)
{
    ProgramFolder folder;
    ClearProfileCache();
    ASSERT_EQ(WriteProfileString("Setting", "Speed", "2", folder.File("Quarx.ini")), 1);
    ASSERT_EQ(ProfileCacheUsage().Files, 1u);
    EXPECT_EQ(ListStageFiles(folder.Path()).size(), 5u);
    EXPECT_EQ(ProfileCacheUsage().Files, 1u);
}

TEST(ListStageFiles, MissingFolderListsNothing)
{
    ProgramFolder folder;
    EXPECT_TRUE(ListStageFiles(folder.File("no-such-folder")).empty());
}

TEST(FindStageFileRow, MatchesTheExactPathOnly)
{
    ProgramFolder folder;
    const auto files = ListStageFiles(folder.Path());
    struct Case {
        const char* name;
        std::string stageFile;
        int16_t row;
    } cases[] = {
        {"exact path", folder.File("Zeta.Dat"), 4},
        {"second row", folder.File("BASIC.DAT"), 1},
        {"differs only in case", folder.File("basic.dat"), 0},
        {"other folder", "/elsewhere/BASIC.DAT", 0},
        {"empty", "", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(FindStageFileRow(files, c.stageFile), c.row) << c.name;
    EXPECT_EQ(FindStageFileRow({}, folder.File("BASIC.DAT")), 0);
}

// The dialog's three folders: a folder named twice is listed once, and every entry can be
// told apart: set name and file name, refused files by name, twins by their folder.
TEST(ListStageFolders, ListsEachFolderOnceWithLabelsThatTellEntriesApart)
{
    ProgramFolder program;  // alpha, BASIC, broken, noname, Zeta
    ProgramFolder data;
    ProgramFolder user;
    for (const ProgramFolder* f : {&data, &user})
        for (const char* name : {"alpha.dat", "broken.dat", "noname.dat", "Zeta.Dat", "notes.txt"})
            std::filesystem::remove(f->File(name));
    std::filesystem::copy_file(program.File("broken.dat"), data.File("broken2.dat"));
    std::ofstream(user.File("mine.dat")) << "[Setting]\nName=Basic set\n[Screen]\nCount=0\n000=A\n";

    Locations loc;
    loc.ProgramFolder = program.Path();
    loc.DataFolder = data.Path();
    loc.UserStageFolder = user.Path() + "/./";
    std::vector<StageFolder> folders = StageFolders(loc);
    folders.push_back({program.Path() + "/", "again"});
    const auto files = ListStageFolders(folders);

    ASSERT_EQ(files.size(), 9u);
    EXPECT_EQ(files[5].Path(), data.File("BASIC.DAT"));
    EXPECT_FALSE(files[2].Usable);
    EXPECT_TRUE(files[3].Usable);  // no name is still a playable file
    EXPECT_EQ(StageFileLabels(files), (std::vector<std::string>{
                                          "アルファ (alpha.dat)",
                                          "Basic set (BASIC.DAT, プログラム)",
                                          "broken.dat (使用できません)",
                                          "*ERR* (noname.dat)",
                                          "Zeta (Zeta.Dat)",
                                          "Basic set (BASIC.DAT, 標準)",
                                          "broken2.dat (使用できません)",
                                          "Basic set (BASIC.DAT, マイステージ)",
                                          "Basic set (mine.dat)",
                                      }));
}

TEST(ConfigText, VersionAndSpeedClamp)
{
    EXPECT_EQ(VersionText(0, 4, 0), "Ver0.40");
    EXPECT_EQ(VersionText(1, 12, 3), "Ver1.123");  // revision written straight after the minor
    const int16_t speeds[][2] = {{-5, 0}, {0, 0}, {3, 3}, {6, 6}, {7, 6}, {32767, 6}};
    for (const auto& s : speeds) EXPECT_EQ(SpeedForScrollBar(s[0]), s[1]) << s[0];
}

class RegisterConfigTest : public ::testing::Test {
protected:
    std::string Ini(const char* key) const
    {
        return ReadProfileString("Setting", key, "<none>", w->Set.IniFile);
    }
    void WriteStage(const std::string& name, const std::string& imageFile) const
    {
        std::ofstream(folder.File(name))
            << "[Setting]\nName=" << name << "\nImageFile=" << imageFile << "\n[Screen]\nCount=0\n000=A\n";
    }

    ProgramFolder folder;
    std::unique_ptr<World> w = folder.MakeWorld();
    test::FakePictures pictures;
    std::vector<std::string> messages;
    MessageBoxFn box = [this](const std::string& title, const std::string& text) {
        messages.push_back(title + "|" + text);
    };
    Surface builtIn{8, 8, 0x00FF00};
};

TEST_F(RegisterConfigTest, StoresLoadsAndTakesTheFilesSheet)
{
    std::ofstream(folder.File("sheet.bmp")) << "picture bytes";
    WriteStage("withsheet.dat", folder.File("sheet.bmp"));
    w->Set.SaveEnabled = 0;

    EXPECT_EQ(RegisterConfig(*w, pictures, box, folder.File("withsheet.dat"), 5, builtIn), kStageLoaded);
    EXPECT_EQ(w->Set.StageFile, folder.File("withsheet.dat"));
    EXPECT_EQ(w->Set.Speed, 5);
    EXPECT_EQ(w->Set.SaveEnabled, -1);
    EXPECT_EQ(w->Model.StageName, "withsheet.dat");
    EXPECT_EQ(Ini("File"), folder.File("withsheet.dat"));
    EXPECT_EQ(Ini("Speed"), "5");
    EXPECT_EQ(w->Surf.pic.Width(), 4);
    EXPECT_EQ(w->Surf.pic.Pixel(1, 1), 0x123456u);
    EXPECT_TRUE(messages.empty());

    // A set without a sheet file of its own plays on the built-in sheet, not the last one.
    EXPECT_EQ(RegisterConfig(*w, pictures, box, folder.File("Zeta.Dat"), 1, builtIn), kStageLoaded);
    EXPECT_EQ(w->Surf.pic.Width(), 8);
    EXPECT_EQ(w->Surf.pic.Pixel(1, 1), 0x00FF00u);
    EXPECT_EQ(Ini("File"), folder.File("Zeta.Dat"));
    EXPECT_EQ(Ini("Speed"), "1");
}

TEST_F(RegisterConfigTest, SheetThatFailsToLoadLeavesTheBuiltInSheetAndSaysSo)
{
    std::ofstream(folder.File("bad.bmp")) << "not a picture";
    WriteStage("badsheet.dat", folder.File("bad.bmp"));
    w->Surf.pic = Surface(2, 2, 0xABCDEF);

    EXPECT_EQ(RegisterConfig(*w, pictures, box, folder.File("badsheet.dat"), 2, builtIn), kStageLoaded);
    EXPECT_EQ(w->Surf.pic.Pixel(1, 1), 0x00FF00u);
    EXPECT_EQ(messages, (std::vector<std::string>{"ZezirOzu|481:Invalid picture"}));
}

TEST_F(RegisterConfigTest, NamelessFileIsLoadedAsTheErrSet)
{
    EXPECT_EQ(RegisterConfig(*w, pictures, box, folder.File("noname.dat"), 3, builtIn), kStageNoName);
    EXPECT_EQ(w->Model.StageName, "*ERR*");
    EXPECT_EQ(w->Set.StageFile, folder.File("noname.dat"));
    EXPECT_EQ(Ini("File"), folder.File("noname.dat"));
}

TEST_F(RegisterConfigTest, RejectedFileKeepsTheLoadedSetAndStoresOnlyTheSpeed)
{
    w->Surf.pic = Surface(2, 2, 0xABCDEF);
    const StageModel before = w->Model;

    EXPECT_EQ(RegisterConfig(*w, pictures, box, folder.File("broken.dat"), 4, builtIn), kStageRejected);
    EXPECT_TRUE(w->Model == before);
    EXPECT_EQ(w->Set.StageFile, folder.File("BASIC.DAT"));
    EXPECT_EQ(Ini("File"), folder.File("BASIC.DAT"));
    EXPECT_EQ(Ini("Speed"), "4");
    EXPECT_EQ(w->Surf.pic.Pixel(1, 1), 0xABCDEFu);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("broken.dat"), std::string::npos) << messages[0];

    // No stage file listed at all: the speed alone is stored, silently.
    EXPECT_EQ(RegisterConfig(*w, pictures, box, "", 6, builtIn), kStageRejected);
    EXPECT_EQ(w->Set.StageFile, folder.File("BASIC.DAT"));
    EXPECT_EQ(Ini("Speed"), "6");
    EXPECT_EQ(messages.size(), 1u);
}

// A settings file that cannot be written: the choice holds for this run, and the player is
// told it will not last.
TEST_F(RegisterConfigTest, RefusedSaveIsToldAndTheChoiceHoldsForTheRun)
{
    w->Set.IniFile = folder.File("BASIC.DAT") + "/Quarx.ini";  // under a file: never writable
    EXPECT_EQ(RegisterConfig(*w, pictures, box, folder.File("Zeta.Dat"), 3, builtIn), kStageLoaded);
    EXPECT_EQ(w->Set.StageFile, folder.File("Zeta.Dat"));
    EXPECT_EQ(w->Set.Speed, 3);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("cannot be saved"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("Quarx.ini"), std::string::npos) << messages[0];
}

// A run started with a FILE keeps the stored "File" until the player chooses one here.
TEST_F(RegisterConfigTest, ChoosingAFileEndsARunThatKeptTheStoredFile)
{
    WriteProfileString("Setting", "File", "/stored/BASIC.DAT", w->Set.IniFile);
    w->Set.KeepStoredFile = true;
    EXPECT_EQ(RegisterConfig(*w, pictures, box, "", 4, builtIn), kStageRejected);
    EXPECT_EQ(Ini("File"), "/stored/BASIC.DAT");
    EXPECT_EQ(Ini("Speed"), "4");

    EXPECT_EQ(RegisterConfig(*w, pictures, box, folder.File("Zeta.Dat"), 4, builtIn), kStageLoaded);
    EXPECT_EQ(Ini("File"), folder.File("Zeta.Dat"));
    EXPECT_FALSE(w->Set.KeepStoredFile);
}

// Chosen during a game that began with a FILE, then refused at the title: the game goes back
// to FILE, and FILE is still not stored.
TEST_F(RegisterConfigTest, PendingFileRefusedAtTheTitleReturnsToTheCommandLineFile)
{
    const std::string playFile = folder.File("alpha.dat");
    w->Set.StageFile = playFile;
    w->Set.KeepStoredFile = true;
    w->Vars.GameState = Playing;
    WriteStage("later.dat", "");
    EXPECT_EQ(RegisterConfig(*w, pictures, box, folder.File("later.dat"), 3, builtIn), kStageLoaded);
    ASSERT_TRUE(w->PendingStage.has_value());
    EXPECT_EQ(Ini("File"), folder.File("later.dat"));

    std::ofstream(folder.File("later.dat")) << "[Block]\nCount=150\n";  // now beyond the bounds
    w->Vars.GameState = Title;
    LoadPendingStageFile(*w, box);
    EXPECT_EQ(w->Set.StageFile, playFile);
    EXPECT_TRUE(w->Set.KeepStoredFile);
    EXPECT_NE(Ini("File"), playFile);
    EXPECT_EQ(messages.size(), 1u);
}

}  // namespace
}  // namespace qx
