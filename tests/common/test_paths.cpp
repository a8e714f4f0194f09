// Where files go (portable or XDG), the command line, and the platform choice.

#include "common/CommandLine.h"
#include "common/Func.h"
#include "common/Messages.h"
#include "common/Paths.h"
#include "common/Settings.h"
#include "common/StageLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {
namespace {

namespace fs = std::filesystem;

// An install tree: prefix/bin (the program), prefix/share/quarx/BASIC.DAT, and a home.
struct Tree {
    // Each Tree gets its own new folder from mkdtemp, so cases that build a Tree do not see files
    // left by other cases.
    fs::path root;
    Tree()
    {
        // mkdtemp fills in the trailing XXXXXX inside the buffer it is given, so the template is
        // kept in a writable std::string and passed through data().
        std::string t = (fs::temp_directory_path() / "qx-paths-XXXXXX").string();
        root = mkdtemp(t.data());
        fs::create_directories(root / "prefix/bin");
        fs::create_directories(root / "prefix/share/quarx");
        // The shared data file holds a small [Setting] section so that it exists as a real,
        // non-empty file under share/quarx.
        std::ofstream((root / "prefix/share/quarx/BASIC.DAT").string()) << "[Setting]\nName=Basic\n";
        fs::create_directories(root / "home");
    }
    ~Tree()
    {
        std::error_code ec;
        // Owner rights on bin are added back before removal so remove_all can go through it; both
        // calls report errors through ec, so the destructor does not throw.
        fs::permissions(root / "prefix/bin", fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }
    std::string P(const char* rel) const { return (root / rel).string(); }
    // The inputs are the program folder, a home folder and two empty strings for the remaining
    // fields; tests change single fields of this value as they need.
    PathInputs Inputs() const { return {P("prefix/bin"), P("home"), "", ""}; }
};

// The checks are that config goes under home/.config/quarx and user stages under
// home/.local/share/quarx/stages, that absolute XDG folders replace those bases, and that relative
// ones count as unset.
TEST(Paths, InstalledProgramUsesXdgFoldersAndTheSharedData)
{
    Tree t;
    struct Case {
        const char* name;
        std::string xdgConfig, xdgData;
        std::string config, stages;
    } cases[] = {
        {"defaults", "", "", t.P("home/.config/quarx"), t.P("home/.local/share/quarx/stages")},
        {"XDG set", t.P("cfg"), t.P("data"), t.P("cfg/quarx"), t.P("data/quarx/stages")},
        {"relative XDG is ignored", "cfg", "data", t.P("home/.config/quarx"),
         t.P("home/.local/share/quarx/stages")},
    };
    // Every case starts from the same inputs and changes only the two XDG fields; c.name marks
    // which case failed.
    for (const Case& c : cases) {
        PathInputs in = t.Inputs();
        in.XdgConfigHome = c.xdgConfig;
        in.XdgDataHome = c.xdgData;
        // The program folder holds no marker and no Quarx.ini, and a home is given, so every case
        // expects a non-portable result.
        const Locations loc = FindLocations(in);
        EXPECT_FALSE(loc.Portable) << c.name;
        EXPECT_EQ(loc.ConfigFolder, c.config) << c.name;
        EXPECT_EQ(loc.IniFile(), c.config + "/Quarx.ini") << c.name;
        EXPECT_EQ(loc.EditorIniFile(), c.config + "/QxTools.ini") << c.name;
        EXPECT_EQ(loc.UserStageFolder, c.stages) << c.name;
        // The default stage file is found in prefix/share/quarx, next to the program's bin,
        // whatever the XDG settings are.
        EXPECT_EQ(loc.DefaultStageFile(), t.P("prefix/share/quarx/BASIC.DAT")) << c.name;
    }
    // Looking creates nothing.
    EXPECT_FALSE(fs::exists(t.P("home/.config")));
}

// Portable mode is expected when the marker or a writable Quarx.ini lies in the program folder; a
// read-only Quarx.ini does not count.
TEST(Paths, PortableWhenMarkedOrAWritableIniIsBesideTheProgram)
{
    struct Case {
        const char* name;
        const char* file;  // created beside the program
        bool readOnly;
        bool portable;
    } cases[] = {
        {"marker", kPortableMarker, false, true},
        {"writable Quarx.ini", "Quarx.ini", false, true},
        {"read-only Quarx.ini", "Quarx.ini", true, false},
        {"nothing", nullptr, false, false},
    };
    for (const Case& c : cases) {
        // This case is skipped for root, because a 0444 file is still writable for root.
        if (c.readOnly && geteuid() == 0) continue;  // root may write any file: it is writable
        // A new Tree for each case keeps a file made by one case out of the next.
        Tree t;
        if (c.file) {
            const std::string f = t.P("prefix/bin/") + c.file;
            std::ofstream(f) << "[Setting]\n";
            if (c.readOnly) chmod(f.c_str(), 0444);
        }
        const Locations loc = FindLocations(t.Inputs());
        EXPECT_EQ(loc.Portable, c.portable) << c.name;
        // In portable mode every file and the user stage folder sit in the program folder;
        // BASIC.DAT is expected there even though the shared copy exists.
        if (c.portable) {
            EXPECT_EQ(loc.IniFile(), t.P("prefix/bin/Quarx.ini")) << c.name;
            EXPECT_EQ(loc.EditorIniFile(), t.P("prefix/bin/QxTools.ini")) << c.name;
            EXPECT_EQ(loc.DefaultStageFile(), t.P("prefix/bin/BASIC.DAT")) << c.name;
            EXPECT_EQ(loc.UserStageFolder, t.P("prefix/bin")) << c.name;
        }
    }
}

TEST(Paths, FallsBackToTheProgramFolderForDataAndWithoutAHome)
{
    Tree t;
    // With share gone, the default stage path falls back to bin/BASIC.DAT; the check compares the
    // path only, and no file exists there.
    fs::remove_all(t.P("prefix/share"));  // an unpacked copy: BASIC.DAT beside the program
    const Locations loc = FindLocations(t.Inputs());
    EXPECT_FALSE(loc.Portable);
    EXPECT_EQ(loc.DefaultStageFile(), t.P("prefix/bin/BASIC.DAT"));

    PathInputs noHome = t.Inputs();
    noHome.Home = "";
    // Without a home there is no base for the XDG defaults, so the result is expected to be
    // portable.
    EXPECT_TRUE(FindLocations(noHome).Portable);
}

TEST(Paths, EnsureFolderMakesParentsAndFailsWithoutHarm)
{
    Tree t;
    // The parents .config and quarx do not exist yet, so success shows that missing parents are
    // created.
    EXPECT_TRUE(EnsureFolder(t.P("home/.config/quarx")));
    EXPECT_TRUE(fs::is_directory(t.P("home/.config/quarx")));
    EXPECT_TRUE(EnsureFolder(t.P("home/.config/quarx")));  // again: nothing to do
    std::ofstream(t.P("home/file")) << "x";
    // A regular file in the path makes creation fail; the file itself is left as it was.
    EXPECT_FALSE(EnsureFolder(t.P("home/file/sub")));
    EXPECT_FALSE(EnsureFolder(""));
}

TEST(Settings, AStoredFileIsKeptWhileARunPlaysAnother)
{
    Tree t;
    const std::string ini = t.P("home/Quarx.ini");
    Settings s;
    s.StartMark = kStartMark;
    // The ini does not exist yet, so StageFile takes the default given as the third argument.
    LoadSettingsFrom(s, ini, "/usr/share/quarx/BASIC.DAT");
    EXPECT_EQ(s.StageFile, "/usr/share/quarx/BASIC.DAT");
    // This first save stores File as the default path, and that value must survive the next save.
    SaveSettings(s);
    s.StageFile = "/tmp/other.dat";
    // With KeepStoredFile set, the second save writes Speed (5) but leaves the stored File alone,
    // even though StageFile now names another file.
    s.KeepStoredFile = true;
    s.Speed = 5;
    SaveSettings(s);
    EXPECT_EQ(ReadProfileString("Setting", "File", "", ini), "/usr/share/quarx/BASIC.DAT");
    EXPECT_EQ(ReadProfileString("Setting", "Speed", "", ini), "5");
}

// "-h x.dat" still keeps its file, "--" ends options so "-odd.dat" is a file, "-" alone is a file,
// and "-platform" takes the next argument, so a missing value is a usage error.
TEST(CommandLine, ParsesOptionsAndOneFile)
{
    using A = CommandLine::Action;
    struct Case {
        std::vector<std::string> args;
        A what;
        std::string file;
    } cases[] = {
        {{}, A::Run, ""},
        {{"my.dat"}, A::Run, "my.dat"},
        {{"--help"}, A::Help, ""},
        {{"-h", "x.dat"}, A::Help, "x.dat"},
        {{"--version"}, A::Version, ""},
        {{"--", "-odd.dat"}, A::Run, "-odd.dat"},
        {{"-platform", "xcb", "a.dat"}, A::Run, "a.dat"},
        {{"-"}, A::Run, "-"},
        {{"--bogus"}, A::Usage, ""},
        {{"-x"}, A::Usage, ""},
        {{"a.dat", "b.dat"}, A::Usage, ""},
        {{"-platform"}, A::Usage, ""},
    };
    for (const Case& c : cases) {
        const CommandLine cl = ParseCommandLine(c.args);
        const std::string name = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(cl.What, c.what) << name;
        // A usage result only has to carry a non-empty Error; File is compared only for the other
        // actions.
        if (c.what == A::Usage) {
            EXPECT_FALSE(cl.Error.empty()) << name;
        } else {
            EXPECT_EQ(cl.File, c.file) << name;
        }
    }
    // The value after -platform is kept in Platform.
    EXPECT_EQ(ParseCommandLine({"-platform", "wayland"}).Platform, "wayland");
}

// The editor's test-play line, which only the game takes.
TEST(CommandLine, TestPlayTakesAFileAndAStage)
{
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::string file;
        int screen;
    } cases[] = {
        {{"--test", "c.dat", "--screen", "7"}, true, "c.dat", 7},
        {{"--screen", "100", "--test", "c.dat"}, true, "c.dat", 100},
        {{"--test", "c.dat"}, true, "c.dat", 0},
        {{"--test", "c.dat", "--screen", "101"}, false, "", 0},
        {{"--test", "c.dat", "--screen", "-1"}, false, "", 0},
        {{"--test", "c.dat", "--screen", "2x"}, false, "", 0},
        {{"--test", "c.dat", "--screen"}, false, "", 0},
        {{"--test"}, false, "", 0},
        {{"--screen", "3"}, false, "", 0},
        {{"--test", "c.dat", "other.dat"}, false, "", 0},
    };
    for (const Case& c : cases) {
        // With the second argument true, --test FILE and --screen N are accepted in either order;
        // N must be a whole number from 0 to 100, defaults to 0, and needs --test.
        const CommandLine cl = ParseCommandLine(c.args, true);
        const std::string name = c.args.front() + " " + (c.args.size() > 1 ? c.args[1] : "");
        EXPECT_EQ(cl.What, c.ok ? CommandLine::Action::Run : CommandLine::Action::Usage) << name;
        // For refused lines only What is checked.
        if (!c.ok) continue;
        EXPECT_EQ(cl.TestFile, c.file) << name;
        EXPECT_EQ(cl.Screen, c.screen) << name;
    }
    // The editor does not take it, and only the game's help tells of it.
    EXPECT_EQ(ParseCommandLine({"--test", "c.dat"}).What, CommandLine::Action::Usage);
    EXPECT_NE(UsageText("Quarx", "f", true).find("--screen N"), std::string::npos);
    EXPECT_EQ(UsageText("QxTools", "f").find("--test"), std::string::npos);
}

// The expected statuses are 0 for help and version, 2 for bad usage or a missing --test file, 1
// for an unreadable stage file, and -1 when the program should go on running.
TEST(CommandLine, HelpVersionAndRefusalEndTheRunWithTheirStatus)
{
    // Help is expected to print the ini path from these locations, /opt/q/Quarx.ini.
    const Locations loc = PortableLocations("/opt/q");
    const ProgramInfo prog{"Quarx", "a stage file to play this run", false, true};
    struct Case {
        std::vector<const char*> argv;
        int status;
        const char* out;  // a piece of the standard output
        const char* err;  // a piece of the error output
    } cases[] = {
        {{"Quarx", "--help"}, 0, "/opt/q/Quarx.ini", ""},
        {{"Quarx", "--version"}, 0, "Quarx " QX_TEST_VERSION "\n", ""},
        {{"Quarx", "--nope"}, 2, "", "unknown option: --nope\nUsage: Quarx"},
        {{"Quarx", "/no/such/a.dat"}, 1, "", "cannot read /no/such/a.dat"},
        {{"Quarx", QX_TEST_DATA "/stages/basic.dat"}, -1, "", ""},
        {{"Quarx", "--test", QX_TEST_DATA "/stages/basic.dat", "--screen", "1"}, -1, "", ""},
        {{"Quarx", "--test", "/no/such/copy.dat"}, 2, "", "--test /no/such/copy.dat is missing or empty"},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        CommandLine cl;
        std::vector<char*> argv;
        // This builds an argument array in the form main receives, with the program name first.
        for (const char* a : c.argv) argv.push_back(const_cast<char*>(a));
        EXPECT_EQ(StartCommandLine(static_cast<int>(argv.size()), argv.data(), prog, loc, cl, out, err),
                  c.status)
            << c.argv[1];
        // An empty piece is found in any string, so cases with "" put no demand on that stream.
        EXPECT_NE(out.str().find(c.out), std::string::npos) << out.str();
        EXPECT_NE(err.str().find(c.err), std::string::npos) << err.str();
    }
}

// The checks are that a Wayland session with an X display forces xcb, that Wayland alone warns and
// forces nothing, and that an explicit choice by option or environment is left alone.
TEST(CommandLine, WaylandRunsThroughXWaylandWhenItCanAndWarnsWhenItCannot)
{
    struct Case {
        const char* name;
        std::string option, qpa, wayland, display;
        std::string force;
        bool warn;
    } cases[] = {
        {"X11 session", "", "", "", ":0", "", false},
        {"Wayland with XWayland", "", "", "wayland-0", ":0", "xcb", false},
        {"Wayland only", "", "", "wayland-0", "", "", true},
        {"user chose by option", "wayland", "", "wayland-0", ":0", "", false},
        {"user chose by environment", "", "wayland", "wayland-0", ":0", "", false},
    };
    for (const Case& c : cases) {
        // The arguments are the platform option, the platform from the environment, the Wayland
        // display and the X display.
        const PlatformChoice pc = ChoosePlatform(c.option, c.qpa, c.wayland, c.display);
        EXPECT_EQ(pc.Force, c.force) << c.name;
        EXPECT_EQ(pc.WarnNoConfinement, c.warn) << c.name;
    }
}

// The windowed programs tell of refused files and failed saves in Japanese, with the same
// file, section, key, value and limit; the tools keep English.
TEST(Messages, LoaderAndSaveMessagesInJapanese)
{
    Tree t;
    const std::string file = t.P("home/BIG.DAT");
    // Count=150 is above the limit of 101 block types, so the loader refuses the file and gives a
    // message.
    std::ofstream(file) << "[Setting]\nName=Big\n[Block]\nCount=150\n";
    std::string en, ja;
    StageModel m;
    EXPECT_EQ(LoadStageFile(m, file, &en), kStageRejected);
    // The message language is process-wide, so it is set back to English right after the Japanese
    // calls, before any check runs.
    SetMessageLanguage(MessageLanguage::Japanese);
    EXPECT_EQ(LoadStageFile(m, file, &ja), kStageRejected);
    std::string saveError;
    // The folder nofolder does not exist, so the write fails, and the error names the file and the
    // missing folder.
    const bool saved = WriteProfileStrings(t.P("home/nofolder/x.ini"), {{"A", "B", "C"}}, &saveError);
    SetMessageLanguage(MessageLanguage::English);
    EXPECT_EQ(en, "BIG.DAT: [Block] Count = 150 (at most 101 block types)");
    EXPECT_EQ(ja, "BIG.DAT: [Block] Count = 150 (ブロックの種類は101個まで)");
    EXPECT_FALSE(saved);
    EXPECT_EQ(saveError, t.P("home/nofolder/x.ini") + " を保存できません: フォルダー " +
                             t.P("home/nofolder") + " がありません");
}

}  // namespace
}  // namespace qx
