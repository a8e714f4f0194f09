// Start-up, the state table of the field click, the frame loop, misses, clears and the
// clear record.

#include "PlayWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace qx::test {
namespace {

std::string Ini(PlayWorld& p, const std::string& section, const std::string& key)
{
    return ReadProfileString(section, key, "<none>", p.W->Set.IniFile);
}

bool Drew(const PlayWorld& p, std::string_view text)
{
    for (const auto& l : p.Text.Lines)
        if (l.Text == text) return true;
    return false;
}

TEST(PlayStartUp, WritesSettingsAndShowsTheTitle)
{
    PlayWorld p(PlayData("play.dat"), 4);
    p.Start();
    EXPECT_EQ(p.W->Set.StartMark, "FUFUFU");
    EXPECT_EQ(p.W->Set.SaveEnabled, -1);
    EXPECT_EQ(p.W->Set.Speed, 4);
    EXPECT_EQ(Ini(p, "Setting", "File"), PlayData("play.dat"));
    EXPECT_EQ(Ini(p, "Setting", "Speed"), "4");
    EXPECT_EQ(p.M().StageName, "PlayFixture");
    EXPECT_EQ(p.V().GameState, Title);
    EXPECT_TRUE(Drew(p, "Click Screen!!"));
    EXPECT_FALSE(p.Host.Clip().has_value());  // the pointer is free at the title
    EXPECT_TRUE(p.Host.Messages.empty());
    EXPECT_EQ(p.W->DigitWidth, kDigitWidths);
}

// An installed layout in folder, with home/ as the user's home; the run plays play.dat,
// named on the command line.
Locations InstalledWithFile(PlayWorld& p, const std::string& folder)
{
    Locations loc;
    loc.Portable = false;
    loc.ProgramFolder = folder + "bin";
    loc.DataFolder = folder + "share";
    loc.ConfigFolder = folder + "home/.config/quarx";
    loc.UserStageFolder = folder + "home/.local/share/quarx/stages";
    p.W->Loc = loc;
    p.W->PlayFile = PlayData("play.dat");
    return loc;
}

// Installed: the settings go to a config folder made at start-up, "File" defaults to the
// shared stage file; a FILE from the command line is played without being stored.
TEST(PlayStartUp, InstalledLocationsAndACommandLineFile)
{
    PlayWorld p;
    const std::string folder = WithBackslash(p.Folder());
    const Locations loc = InstalledWithFile(p, folder);
    p.Start();
    EXPECT_EQ(p.W->Set.IniFile, loc.IniFile());
    EXPECT_EQ(ReadProfileString("Setting", "File", "", loc.IniFile()), folder + "share/BASIC.DAT");
    EXPECT_EQ(ReadProfileString("Setting", "Speed", "", loc.IniFile()), "2");
    EXPECT_EQ(p.W->Set.StageFile, PlayData("play.dat"));
    EXPECT_EQ(p.M().StageName, "PlayFixture");
    EXPECT_FALSE(std::filesystem::exists(loc.UserStageFolder));  // made only when needed
}

// A config folder that cannot be made: the player hears it once, at the start, and the
// game plays on with the values in memory; a clear record that cannot be saved either is
// not told again.
TEST(PlayStartUp, SettingsThatCannotBeSavedAreToldOnce)
{
    PlayWorld p;
    const std::string folder = WithBackslash(p.Folder());
    std::ofstream(folder + "home") << "a file where the folder should be";
    const Locations loc = InstalledWithFile(p, folder);
    p.Start();
    ASSERT_EQ(p.Host.Messages.size(), 1u);
    EXPECT_NE(p.Host.Messages[0].Text.find("cannot be saved"), std::string::npos) << p.Host.Messages[0].Text;
    EXPECT_EQ(p.V().GameState, Title);
    p.M().CurScreen = 1;
    p.Steps.ShowStageClear();
    EXPECT_EQ(p.W->Set.ClearRecord, 1);
    EXPECT_EQ(p.Host.Messages.size(), 1u);
}

TEST(PlayStartUp, RejectedStageFileIsShownOnceAndTheGameRunsOn)
{
    PlayWorld p(PlayData("bad.dat"));
    p.Start();
    ASSERT_EQ(p.Host.Messages.size(), 1u);
    EXPECT_NE(p.Host.Messages[0].Text.find("bad.dat"), std::string::npos) << p.Host.Messages[0].Text;
    EXPECT_EQ(p.V().GameState, Title);
    // An empty model plays as one empty stage: cleared in the first frame.
    p.G.AREA_Click();
    EXPECT_EQ(p.V().GameState, AllCleared);
    EXPECT_EQ(p.Host.Messages.size(), 1u);
}

TEST(PlayStartUp, RejectedBlockListShowsItsMessageOnceAndPlaysEmpty)
{
    PlayWorld p(PlayData("badstage.dat"));
    p.Start();
    EXPECT_TRUE(p.Host.Messages.empty());
    p.G.AREA_Click();
    ASSERT_EQ(p.Host.Messages.size(), 1u);
    EXPECT_NE(p.Host.Messages[0].Text.find("badstage.dat"), std::string::npos) << p.Host.Messages[0].Text;
    EXPECT_EQ(p.M().BlockCount, 0);
    EXPECT_EQ(p.V().GameState, AllCleared);
    p.G.AREA_Click();  // title
    p.G.AREA_Click();  // the same stage again: no second message
    EXPECT_EQ(p.V().GameState, AllCleared);
    EXPECT_EQ(p.Host.Messages.size(), 1u);
}

TEST(PlayStartUp, RejectedStageIsPassedWithoutRaisingTheClearRecord)
{
    PlayWorld p(PlayData("rejected1.dat"));
    p.Serve();
    p.M().CurScreen = 1;  // the refused stage, above the record 0
    p.Steps.PrepareStage();
    ASSERT_EQ(p.Host.Messages.size(), 1u);
    p.Steps.RunGameLoop();
    EXPECT_EQ(p.V().GameState, ScreenCleared);  // play goes on past it
    EXPECT_EQ(p.W->Set.ClearRecord, 0);
    EXPECT_EQ(Ini(p, "CLEAR", "RejectedMiddle"), "<none>");
    // The next stage loads and counts again.
    p.Host.At(p.Host.Frame() + 1, {InputEvent::CloseWindow});
    p.G.AREA_Click();
    EXPECT_EQ(p.M().CurScreen, 2);
    EXPECT_EQ(p.V().BlocksToBreak, 1);
    p.Steps.ShowStageClear();
    EXPECT_EQ(p.W->Set.ClearRecord, 2);
}

TEST(PlayStartUp, NegativeScreenCountEndsAfterStage0)
{
    PlayWorld p(PlayData("negscreen.dat"));
    p.Start();
    ASSERT_LT(p.M().ScreenCount, 0);
    p.G.AREA_Click();
    EXPECT_EQ(p.V().GameState, AllCleared);
    EXPECT_EQ(p.M().CurScreen, 0);
}

TEST(PlayFlow, TitleClickStartsCapturedAndAClickPausesUntilTheNextOne)
{
    PlayWorld p;
    p.Start();
    std::vector<std::pair<int64_t, int64_t>> log;  // (sleeps, waits) per dispatch
    p.Host.OnFrame = [&](int64_t) { log.emplace_back(p.Host.Sleeps, p.Host.Waits); };
    p.Host.At(3, {InputEvent::Click});
    p.Host.At(4, {InputEvent::Move, 100, 100});  // ignored while paused
    p.Host.At(6, {InputEvent::Click});
    p.Host.MaxFrames = 8;
    p.G.AREA_Click();
    EXPECT_EQ(p.Host.StageDialogs, 0);
    EXPECT_EQ(p.M().CurScreen, 0);
    EXPECT_EQ(p.V().BlocksToBreak, 3);
    EXPECT_EQ(p.V().GameState, Playing);  // ended by the frame limit (closing)
    ASSERT_EQ(log.size(), 8u);
    EXPECT_EQ(log[2].first, 3);  // three frames before the pause
    EXPECT_EQ(log[5].first, 3);  // none while paused
    EXPECT_EQ(log[5].second, 3);
    EXPECT_EQ(log[7].first, 5);
    // Resuming warped the pointer back to where it was when paused.
    EXPECT_NE(p.V().MouseX, 100);
    EXPECT_NE(p.Host.Captions.end(),
              std::find(p.Host.Captions.begin(), p.Host.Captions.end(), "Quarrix[待機中]"));
    EXPECT_EQ(p.Host.Captions.back(), "Quarrix");
}

TEST(PlayFlow, PausedGameWithNothingLeftToWaitForEnds)
{
    PlayWorld p;
    p.Start();
    p.Host.At(2, {InputEvent::Click});
    p.G.AREA_Click();  // would wait forever for a click that never comes
    EXPECT_TRUE(p.Host.Closing());
    EXPECT_EQ(p.V().MouseCaptured, 0);
}

TEST(PlayFlow, ClosingEndsNestedLoopsAndReleasesThePointer)
{
    PlayWorld p;
    p.Serve();
    // Item 8 ends frame 1 in a miss; the click in that dispatch serves again inside the
    // running loop; closing in the nested loop ends both.
    p.V().MouseX = 100;
    p.V().MouseY = 400;
    p.V().ItemFalling = -1;
    p.V().ItemType = 8;
    p.V().ItemX = 100;
    p.V().ItemY = 390;
    p.Host.At(1, {InputEvent::Click});
    p.Host.At(4, {InputEvent::CloseWindow});
    p.Steps.RunGameLoop();
    EXPECT_TRUE(p.Host.Closing());
    EXPECT_EQ(p.Host.Frame(), 4);
    EXPECT_EQ(p.V().Lives, 2);
    EXPECT_EQ(p.V().GameState, Playing);
    EXPECT_EQ(p.V().MouseCaptured, 0);
    EXPECT_FALSE(p.Host.Clip().has_value());
}

TEST(PlayFlow, FrameDelayOfZeroOrLessRunsAtTheShortestDelay)
{
    struct Row {
        int16_t speed, level;
        int ms;
    };
    PlayWorld p;
    for (Row r : {Row{2, 0, 36}, Row{2, 10, 6}, Row{0, 9, 3}, Row{0, 10, 3}, Row{-10, 0, 3}, Row{-11, 0, 3},
                  Row{-20, 5, 3}, Row{-32768, 0, 3}, Row{32767, 0, 32767}}) {
        p.W->Set.Speed = r.speed;
        p.V().SpeedLevel = r.level;
        EXPECT_EQ(p.Steps.FrameDelay(), r.ms) << r.speed << "," << r.level;
    }
}

TEST(PlayFlow, NegativeSpeedSleepsTheShortestDelayInTheLoop)
{
    PlayWorld p(PlayData("play.dat"), -20);
    p.Start();
    p.Host.MaxFrames = 3;
    p.G.AREA_Click();
    EXPECT_EQ(p.Host.Sleeps, 3);
    EXPECT_EQ(p.Host.SleptMs, 9);
}

TEST(PlayFlow, MissWithBallsLeftAndGameOver)
{
    struct Row {
        int16_t livesBefore;
        int16_t state;
        const char* line;
    };
    for (Row r : {Row{2, Missed, "Miss!!"}, Row{1, GameOver, "GameOver"}}) {
        PlayWorld p;
        p.Serve();
        p.V().Lives = r.livesBefore;
        p.V().LastBall = -1;
        p.Steps.ShowMiss();
        EXPECT_EQ(p.V().Lives, r.livesBefore - 1);
        EXPECT_EQ(p.V().GameState, r.state);
        EXPECT_TRUE(Drew(p, r.line));
    }
}

TEST(PlayFlow, MissSnapshotHasNoSpritesAndTheClickServesAgain)
{
    PlayWorld p;
    p.PatternSheet();
    p.Serve();
    p.SetBall(0, 300, 437, 0, 3);  // falls out in this frame
    p.G.Tick();
    ASSERT_EQ(p.V().LastBall, -1);
    const Rect bar{static_cast<int>(p.V().BarX), static_cast<int>(p.V().BarY), 48, 16};
    auto differs = [&](const Surface& s) {
        int n = 0;
        for (int y = bar.Y; y < bar.Y + bar.H; ++y)
            for (int x = bar.X; x < bar.X + bar.W; ++x) n += s.Pixel(x, y) != p.W->Surf.svPic[0].Pixel(x, y);
        return n;
    };
    ASSERT_GT(differs(p.W->Surf.AREA), 0);  // the bar is on the field
    p.Steps.ShowMiss();
    EXPECT_EQ(differs(p.W->Surf.svPic[1]), 0);  // but not in the snapshot
    EXPECT_EQ(p.V().GameState, Missed);

    p.Host.MaxFrames = p.Host.Frame() + 1;
    p.G.AREA_Click();
    EXPECT_EQ(p.V().Lives, 2);
    EXPECT_EQ(p.V().LastBall, 0);
    EXPECT_EQ(p.V().BarType, 1);
    EXPECT_EQ(p.V().BlocksToBreak, 3);
}

TEST(PlayFlow, LastBlockAndLastBallInOneFrameEndInAMiss)
{
    PlayWorld p;
    p.Serve();
    p.M().CurScreen = 1;  // not the last stage; record 0
    p.ClearBlocks();
    p.AddBlock(12, 27, 0);  // 192..208 x 432..448
    p.V().BlocksToBreak = 1;
    p.SetBall(0, 200, 436, 0, 3, 2);  // a piercing ball breaks it and falls out
    p.W->Rng.Script({0.0});
    p.Steps.RunGameLoop();
    EXPECT_EQ(p.V().BrokenCount, 1);
    EXPECT_EQ(p.V().GameState, Missed);
    EXPECT_EQ(p.V().Lives, 2);
    EXPECT_TRUE(Drew(p, "Nice Clear"));  // drawn first, then overdrawn by the miss
    EXPECT_EQ(p.W->Set.ClearRecord, 1);
    EXPECT_EQ(Ini(p, "CLEAR", "PlayFixture"), "1");
    // The next serve's first frame finds every block gone.
    p.G.AREA_Click();
    EXPECT_EQ(p.V().GameState, ScreenCleared);
    // And the click after that starts stage 2 with the same score and lives.
    p.V().Score = 77;
    p.Host.At(p.Host.Frame() + 1, {InputEvent::CloseWindow});
    p.G.AREA_Click();
    EXPECT_EQ(p.M().CurScreen, 2);
    EXPECT_EQ(p.V().Score, 77);
    EXPECT_EQ(p.V().Lives, 2);
}

TEST(PlayFlow, ClearOutcomeAndRecord)
{
    struct Row {
        const char* name;
        int16_t screen, recordBefore;
        int16_t state;
        int16_t recordAfter;
        const char* saved;
    };
    // The fixture's stages are 0..2.
    const Row rows[] = {
        {"stage0_never_saves", 0, 0, ScreenCleared, 0, "<none>"},
        {"stage1_raises", 1, 0, ScreenCleared, 1, "1"},
        {"last_stage_all_clear", 2, 1, AllCleared, 2, "2"},
        {"at_or_below_record_nothing", 1, 2, ScreenCleared, 2, "<none>"},
        {"past_the_list_ends_the_set", 7, 0, AllCleared, 7, "7"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PlayWorld p;
        p.Start();
        p.M().CurScreen = r.screen;
        p.W->Set.ClearRecord = r.recordBefore;
        p.Steps.ShowStageClear();
        EXPECT_EQ(p.V().GameState, r.state);
        EXPECT_EQ(p.W->Set.ClearRecord, r.recordAfter);
        EXPECT_EQ(Ini(p, "CLEAR", "PlayFixture"), r.saved);
        EXPECT_TRUE(Drew(p, r.state == AllCleared ? "VERY GOOD!!!" : "Next Stage"));
    }
}

TEST(PlayFlow, StageSelectionOnlyWithARecord)
{
    for (int16_t record : {0, 2}) {
        SCOPED_TRACE(record);
        PlayWorld p;
        WriteProfileString("CLEAR", "PlayFixture", std::to_string(record),
                           WithBackslash(p.Folder()) + "Quarx.ini");
        p.Start();
        p.Host.OnStageDialog = [&] { p.M().CurScreen = 2; };  // the empty last stage
        p.Host.MaxFrames = 5;
        p.G.AREA_Click();
        EXPECT_EQ(p.Host.StageDialogs, record > 0 ? 1 : 0);
        EXPECT_EQ(p.M().CurScreen, record > 0 ? 2 : 0);
        if (record > 0) {
            EXPECT_EQ(p.V().GameState, AllCleared);
        }
    }
}

TEST(PlayFlow, WindowClosedFromTheStageDialogStartsNothing)
{
    PlayWorld p;
    WriteProfileString("CLEAR", "PlayFixture", "1", WithBackslash(p.Folder()) + "Quarx.ini");
    p.Start();
    p.Host.OnStageDialog = [&] { p.Host.Close(); };
    p.G.AREA_Click();
    EXPECT_EQ(p.Host.StageDialogs, 1);
    EXPECT_EQ(p.Host.Sleeps, 0);              // no frame ran
    EXPECT_FALSE(p.Host.Clip().has_value());  // and the pointer was not grabbed again
    EXPECT_EQ(p.V().MouseCaptured, 0);
}

TEST(PlayFlow, GameOverAndAllClearedReturnToTheTitle)
{
    for (int16_t state : {GameOver, AllCleared}) {
        PlayWorld p;
        p.PatternSheet();
        p.Serve();
        p.V().Score = 500;
        p.V().GameState = state;
        p.Text.Lines.clear();
        p.G.AREA_Click();
        EXPECT_EQ(p.V().GameState, Title);
        EXPECT_EQ(p.V().Score, 0);
        EXPECT_EQ(p.V().Lives, 3);
        EXPECT_TRUE(Drew(p, "Presents by Velund"));
        // The field shows the bare background.
        for (int x : {20, 240})  // border and floor, the blocks of stage 1 gone
            for (int y : {20, 80, 300}) EXPECT_EQ(p.W->Surf.AREA.Pixel(x, y), p.W->Surf.svPic[0].Pixel(x, y));
        EXPECT_NE(p.W->Surf.AREA.Pixel(20, 20), p.W->Surf.AREA.Pixel(240, 300));
        // The pointer is free at the title, as at start-up; the next click takes it again.
        EXPECT_FALSE(p.Host.Clip().has_value());
        EXPECT_EQ(p.V().MouseCaptured, 0);
        EXPECT_FALSE(p.Host.FieldPointerBlank);
        EXPECT_EQ(p.Host.Captions.back(), "Quarrix");
        p.Host.MaxFrames = p.Host.Frame() + 1;
        p.G.AREA_Click();
        EXPECT_EQ(p.V().GameState, Playing);
        EXPECT_EQ(p.Host.Clip(), std::optional<Rect>(kPointerClip));
    }
}

TEST(PlayFlow, ConfigOpensOnlyFromTheConfigLabel)
{
    struct Row {
        float x, y;
        bool opens;
    };
    PlayWorld p;
    p.Start();
    int opened = 0;
    for (Row r : {Row{30, 272, true}, Row{130, 296, true}, Row{80, 284, true}, Row{29.5f, 280, false},
                  Row{130.5f, 280, false}, Row{80, 271.5f, false}, Row{80, 296.5f, false}}) {
        p.G.ScoreBord_MouseDown(1, 0, r.x, r.y);
        opened += r.opens ? 1 : 0;
        EXPECT_EQ(p.Host.ConfigDialogs, opened) << r.x << "," << r.y;
    }
}

TEST(PlayFlow, ScoreBoardIsRedrawnEveryFrame)
{
    PlayWorld p;
    p.Serve();
    int64_t before = p.Host.Board.Refreshes;
    for (int i = 0; i < 5; ++i) p.G.Tick();
    EXPECT_EQ(p.Host.Board.Refreshes, before + 5);
    EXPECT_EQ(p.Host.Area.OutOfBounds + p.Host.Board.OutOfBounds, 0);
}

}  // namespace
}  // namespace qx::test

namespace qx::test {
namespace {

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PlayTestRun, PlaysTheGivenFileFromItsStageAndLeavesTheSettingsFileAlone)
{
    // Stored: another file, speed 5 and a clear record that would open the stage selection.
    PlayWorld p(PlayData("negscreen.dat"), 5);
    const std::string ini = WithBackslash(p.Folder()) + "Quarx.ini";
    WriteProfileString("CLEAR", "PlayFixture", "2", ini);
    const std::string before = Bytes(ini);
    p.W->TestPlay = TestPlayRun{PlayData("play.dat"), 1};
    p.Start();
    EXPECT_EQ(p.W->Set.StageFile, PlayData("play.dat"));
    EXPECT_EQ(p.W->Set.Speed, 5);  // the stored speed is used
    EXPECT_EQ(p.M().StageName, "PlayFixture");
    p.G.ScoreBord_MouseDown(1, 0, 80, 284);  // CONFIG could store another file: not here
    EXPECT_EQ(p.Host.ConfigDialogs, 0);

    int16_t firstStage = -1;
    p.Host.OnFrame = [&](int64_t) {
        if (firstStage < 0) firstStage = p.M().CurScreen;
    };
    p.Host.MaxFrames = 3;
    p.G.AREA_Click();
    EXPECT_EQ(p.Host.StageDialogs, 0);
    EXPECT_EQ(firstStage, 1);
    // Clearing stages 1 and 2 raises no record in the file.
    p.M().CurScreen = 1;
    p.Steps.ShowStageClear();
    p.M().CurScreen = 2;
    p.Steps.ShowStageClear();
    EXPECT_EQ(p.V().GameState, AllCleared);
    EXPECT_EQ(Bytes(ini), before);
}

}  // namespace
}  // namespace qx::test
