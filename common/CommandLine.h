#pragma once
// The command lines of Quarx and QxTools, read before the toolkit starts (so --help and
// --version work without a display). Plain C++.

#include <iosfwd>
#include <string>
#include <vector>

namespace qx {

struct Locations;

struct CommandLine {
    enum class Action { Run, Help, Version, Usage };
    Action What = Action::Run;
    std::string File;      // the one FILE argument, as given; empty when none
    std::string Error;     // why the line was refused (Action::Usage)
    std::string Platform;  // "-platform NAME", which the toolkit reads itself
    // The editor's test-play, "--test FILE --screen N": stage N (from 0, an index into the
    // file's "Screen" list) of FILE. TestFile empty: no test-play.
    std::string TestFile;
    int Screen = 0;
};

// args are argv[1..]. Accepted: --help/-h, --version, "--" (the rest is FILE), at most one
// FILE, and the toolkit's "-platform NAME" and "-display NAME"; with testPlay also
// "--test FILE" and "--screen N" (N in 0..100; --screen needs --test, and --test takes the
// place of FILE). Anything else that starts with "-" is an unknown option.
CommandLine ParseCommandLine(const std::vector<std::string>& args, bool testPlay = false);

// "Usage: PROGRAM [FILE]" and the option lines; fileMeaning says what FILE does; testPlay
// adds the --test and --screen lines.
std::string UsageText(const std::string& program, const std::string& fileMeaning, bool testPlay = false);

// What --version prints: "PROGRAM VERSION".
std::string VersionLine(const std::string& program, const std::string& version);

// The toolkit platform to force before it starts, and whether to warn that the pointer
// cannot be confined. Inputs: the -platform option, QT_QPA_PLATFORM, WAYLAND_DISPLAY and
// DISPLAY (empty when unset). Under Wayland with X available the game runs through XWayland
// ("xcb"), where confining the pointer works; a choice the user made is never overridden.
struct PlatformChoice {
    std::string Force;  // value for QT_QPA_PLATFORM, or empty to leave it alone
    bool WarnNoConfinement = false;
};
PlatformChoice ChoosePlatform(const std::string& platformOption, const std::string& qpaPlatform,
                              const std::string& waylandDisplay, const std::string& display);

// The version of both programs, from the build.
std::string QuarxVersion();

struct ProgramInfo {
    std::string Name;         // "Quarx"
    std::string FileMeaning;  // what FILE does, for the usage text
    bool ConfinesPointer = false;
    bool TestPlay = false;  // takes the editor's "--test FILE --screen N"
};

// The start of a program's main, before the toolkit exists: parses argv, prints help (with
// LocationsText(loc)) or the version to out, or the refusal and usage to err. Returns the
// exit status when the program should end now (0; 2 for a bad command line or a test-play
// FILE that is missing or empty; 1 for a FILE that cannot be read), -1 to go on; then
// cl.File and cl.TestFile are made absolute, and
// QT_QPA_PLATFORM is set as ChoosePlatform says (its warning, once, on err).
int StartCommandLine(int argc, char** argv, const ProgramInfo& program, const Locations& loc, CommandLine& cl,
                     std::ostream& out, std::ostream& err);

}  // namespace qx
