/*
 * Drives MapEditor through scripted fakes so tests can check its behaviour without a real window
 * or picture file. FakeReader hands back one fixed 192 x 224 sheet for any path and records the
 * paths it was asked for. FakeHost answers each dialog from a queue and records what the editor
 * showed, asked and started. EditorTest gives each test a fresh temporary folder, writes the
 * sheet.bmp that kHeadSection names into it, and removes the folder afterwards. Open joins the
 * head and type sections with the caller's screen text and opens the result; each mouse helper
 * moves to a point before pressing there.
 */
#pragma once
// A fake window for the editor core, a fake picture reader with a known sheet, and small
// stage files written into a fresh folder per test.

#include "editor/MapEditor.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace qx::test {

// Sheet colours: masks are black (x 0..63), block images red (x 64..127), the floor tile
// green at (128, 0) and the border tile blue at (144, 0); white elsewhere.
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;

// The file's bytes are never read: every call records the path, draws the same sheet and succeeds.
class FakeReader : public PictureReader {
public:
    std::vector<std::string> Paths;
    bool Read(const std::string& path, Surface& out, int&, std::string&) override
    {
        Paths.push_back(path);
        // The sheet is row-major with a stride of 192 pixels. Rows 0..63 hold black masks for x <
        // 64 and red block images for x 64..127, and rows 0..15 also hold the two 16 x 16 tiles.
        Surface s(192, 224, 0xFFFFFF);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 128; ++x) s.Bits()[y * 192 + x] = x < 64 ? 0 : kRed;
        }
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                s.Bits()[y * 192 + 128 + x] = kGreen;
                s.Bits()[y * 192 + 144 + x] = kBlue;
            }
        }
        // All 192 * 224 pixels are copied into out; the int and string out-parameters are left as
        // the caller passed them.
        out.Assign(s.Width(), s.Height(), std::vector<uint32_t>(s.Bits(), s.Bits() + 192 * 224));
        return true;
    }
};

class FakeHost : public EditorHost {
public:
    int Beeps = 0;
    std::vector<std::string> Messages;
    std::deque<std::string> Files;   // answers of ChooseStageFile
    std::deque<std::string> Inputs;  // answers of InputBox; "\x01" cancels
    std::deque<SaveChoice> Choices;  // answers of AskSaveChanges
    // Number of AskSaveChanges calls, including those answered from an empty queue.
    int Asked = 0;
    int InputsAsked = 0;
    std::vector<std::string> Prompts;  // prompts of InputBox, with the text shown at first
    std::string Caption;
    std::vector<std::string> Names;
    // Stays -2 until ShowMapNames is called.
    int Selected = -2;
    std::deque<std::string> NewFiles;       // answers of ChooseNewStageFile
    std::vector<std::string> StartFolders;  // where each file dialog started
    std::deque<int> Answers;                // answers of Choose; none left: -1
    std::vector<std::string> Questions;
    int Written = 0;  // FileWritten calls
    int SavedNotes = 0;
    // One StartTestPlay call, with the copy's bytes as they were on disk at the moment of the
    // call.
    struct Run {
        std::string Program, Copy, Folder;
        int16_t Screen;
        std::string CopyBytes;  // the copy as the game would read it
    };
    std::vector<Run> Runs;  // StartTestPlay calls
    bool RunFails = false;

    void Beep() override { ++Beeps; }
    void MessageBox(const std::string& text) override { Messages.push_back(text); }
    // Returns the next queued path, or "" once the queue is empty; tests use "" as a cancelled
    // dialog.
    std::string ChooseStageFile(const std::string& startFolder) override
    {
        StartFolders.push_back(startFolder);
        if (Files.empty()) return "";
        std::string f = Files.front();
        Files.pop_front();
        return f;
    }
    // The prompt is recorded together with the text the box opens with, before the answer is
    // taken. "\x01" is consumed and cancels; an empty queue also cancels but has nothing to
    // consume.
    bool InputBox(const std::string& prompt, std::string& text) override
    {
        ++InputsAsked;
        Prompts.push_back(prompt + "|" + text);
        if (Inputs.empty() || Inputs.front() == "\x01") {
            if (!Inputs.empty()) Inputs.pop_front();
            return false;
        }
        text = Inputs.front();
        Inputs.pop_front();
        return true;
    }
    // An empty queue answers Cancel.
    SaveChoice AskSaveChanges() override
    {
        ++Asked;
        if (Choices.empty()) return SaveChoice::Cancel;
        SaveChoice c = Choices.front();
        Choices.pop_front();
        return c;
    }
    void SetCaption(const std::string& text) override { Caption = text; }
    void Refresh(Surface& s) override { s.TakeDrawn(); }
    void ShowMapNames(const std::vector<std::string>& names, int selected) override
    {
        Names = names;
        Selected = selected;
    }
    std::string ChooseNewStageFile(const std::string& startFolder) override
    {
        StartFolders.push_back(startFolder);
        if (NewFiles.empty()) return "";
        std::string f = NewFiles.front();
        NewFiles.pop_front();
        return f;
    }
    // The option list is ignored, and -1 is returned once no answers are left.
    int Choose(const std::string& text, const std::vector<std::string>&) override
    {
        Questions.push_back(text);
        if (Answers.empty()) return -1;
        int a = Answers.front();
        Answers.pop_front();
        return a;
    }
    void FileWritten() override { ++Written; }
    std::deque<std::function<bool(SetForm&)>> PropertyEdits;  // none left: cancelled
    // Each queued edit is applied to the form once, and its return value becomes the dialog's
    // result.
    bool EditSetProperties(SetForm& form) override
    {
        if (PropertyEdits.empty()) return false;
        auto edit = PropertyEdits.front();
        PropertyEdits.pop_front();
        return edit(form);
    }
    void Saved() override { ++SavedNotes; }
    bool StartTestPlay(const std::string& program, const std::string& copy, int16_t screen,
                       const std::string& folder, std::string& error) override
    {
        // The copy is read when the call is made, so a test sees exactly what the editor wrote
        // before starting the game.
        std::ifstream in(copy, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        Runs.push_back(Run{program, copy, folder, screen, bytes.str()});
        // When RunFails is set, error is filled and false returned; otherwise error is left
        // untouched.
        if (RunFails) error = "no such program";
        return !RunFails;
    }
};

// Block types: 0 is 32 x 16, 1 is 48 x 32, 2 is 24 x 16, 3 is 40 x 16.
inline const char* kTypesSection =
    "[Block]\r\nCount=4\r\n"
    "Info0=32,16,32,16,64,0,0,0,10,1,0,0\r\n"
    "Info1=48,32,48,32,64,0,0,0,10,1,0,0\r\n"
    "Info2=24,16,24,16,64,0,0,0,10,1,0,0\r\n"
    "Info3=40,16,40,16,64,0,0,0,10,1,0,0\r\n";

// The image file named here is the placeholder written by SetUp. The border tile (BLTile0) sits at
// (144, 0), the blue square of FakeReader, and the floor tile (BGTile0) at (128, 0), the green
// one.
inline const char* kHeadSection =
    "[Setting]\r\nName=Test\r\nImageFile=sheet.bmp\r\n"
    "[Tile]\r\nBLTileCount=1\r\nBLTile0=144,0\r\nBGTileCount=1\r\nBGTile0=128,0\r\n";

class EditorTest : public ::testing::Test {
protected:
    std::filesystem::path Dir;
    FakeHost Host;
    FakeReader Reader;
    // Declared after Host and Reader, so by member order both are constructed before the editor
    // and destroyed after it.
    MapEditor Ed{Host, Reader};

    void SetUp() override
    {
        // The folder name comes from suite and test name. Parameterised tests carry '/' in both
        // (for example "Editor/SaveContent"), so each '/' becomes '_' to keep the name a single
        // path element.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        Dir = std::filesystem::temp_directory_path() / ("qxeditor_" + name);
        // Anything left over from an earlier run with the same name is removed before the folder
        // is made again.
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
        WriteFile("sheet.bmp", "not really a picture; the fake reader draws the sheet");
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }

    // Parent folders are created first, so names with subfolders work; the full path of the
    // written file is returned.
    std::string WriteFile(const std::string& name, const std::string& bytes)
    {
        std::filesystem::path p = Dir / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    // Read in binary so CRLF line ends compare byte for byte with the expected text.
    std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Writes a stage file with the test types and opens it.
    std::string Open(const std::string& rest, const std::string& name = "stage.dat")
    {
        // EXPECT rather than ASSERT: a failed open is reported, but the calling test still goes
        // on.
        std::string path = WriteFile(name, std::string(kHeadSection) + kTypesSection + rest);
        EXPECT_TRUE(Ed.OpenStageFile(path));
        return path;
    }
    void MoveTo(float x, float y) { Ed.AREA_MouseMove(0, 0, x, y); }
    // Moves first, then presses at the same point.
    void LeftAt(float x, float y)
    {
        MoveTo(x, y);
        Ed.AREA_MouseDown(kLeftButton, 0, x, y);
    }
    void RightAt(float x, float y)
    {
        MoveTo(x, y);
        Ed.AREA_MouseDown(kRightButton, 0, x, y);
    }
};

}  // namespace qx::test
