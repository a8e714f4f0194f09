/*
 * Turns argv into a CommandLine before any toolkit exists, then acts on it. ParseCommandLine only
 * sorts the arguments and records a refusal. StartCommandLine runs it and prints help, the version
 * or the refusal with UsageText. It then makes the named files absolute and checks them, and, for
 * programs that confine the pointer, picks the toolkit platform before the toolkit reads
 * QT_QPA_PLATFORM. Its return value tells main to exit now with a status, or to go on with -1.
 */
#include "common/CommandLine.h"

#include "common/Func.h"
#include "common/Paths.h"
#include "common/StageModel.h"

#include <cstdlib>
#include <ostream>

namespace qx {

CommandLine ParseCommandLine(const std::vector<std::string>& args, bool testPlay)
{
    CommandLine cl;
    // Every refusal returns a copy of cl marked Usage with the reason, so parsing stops at the
    // first bad argument and no flag, not even an earlier --help, can turn it into Help.
    auto refuse = [&cl](std::string why) {
        cl.What = CommandLine::Action::Usage;
        cl.Error = std::move(why);
        return cl;
    };
    bool optionsEnded = false;
    bool help = false;
    bool version = false;
    bool screenGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" is taken as FILE, since an option needs at least two characters; after "--"
        // every argument is FILE.
        const bool isOption = !optionsEnded && a.size() > 1 && a.front() == '-';
        if (!isOption) {
            if (!cl.File.empty()) return refuse("more than one FILE: " + cl.File + ", " + a);
            cl.File = a;
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a == "--help" || a == "-h") {
            help = true;
        } else if (a == "--version") {
            version = true;
        } else if (a == "-platform" || a == "-display") {
            // The value is consumed whatever it looks like; only -platform's is kept, while
            // -display's is skipped over.
            if (i + 1 >= args.size()) return refuse(a + " needs a value");
            if (a == "-platform") cl.Platform = args[i + 1];
            ++i;
        } else if (testPlay && (a == "--test" || a == "--screen")) {
            if (i + 1 >= args.size() || args[i + 1].empty()) return refuse(a + " needs a value");
            const std::string& value = args[++i];
            if (a == "--test") {
                cl.TestFile = value;
                continue;
            }
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            // The whole value must be a number: "7x" stops strtol at the x and is refused, as is
            // any value above kScreenMax.
            if (*end != '\0' || n < 0 || n > kScreenMax)
                return refuse("--screen " + value + " is not a stage 0..100");
            cl.Screen = static_cast<int>(n);
            screenGiven = true;
        } else {
            // Also reached by --test and --screen when testPlay is false.
            return refuse("unknown option: " + a);
        }
    }
    // These checks run after the loop because the options may come in any order.
    if (screenGiven && cl.TestFile.empty()) return refuse("--screen needs --test FILE");
    if (!cl.TestFile.empty() && !cl.File.empty()) return refuse("--test and FILE cannot go together");
    // Help wins when both --help and --version are given.
    if (help) {
        cl.What = CommandLine::Action::Help;
    } else if (version) {
        cl.What = CommandLine::Action::Version;
    }
    return cl;
}

std::string UsageText(const std::string& program, const std::string& fileMeaning, bool testPlay)
{
    std::string t = "Usage: " + program + " [OPTION]... [FILE]\n";
    if (testPlay) t += "       " + program + " [OPTION]... --test FILE [--screen N]\n";
    t += "  FILE              " + fileMeaning + "\n";
    if (testPlay) {
        t += "      --test FILE   the editor's test-play: plays FILE from stage N; the settings\n";
        t += "                    file is only read for the speed, nothing is written to it\n";
        t += "      --screen N    the stage to play, from 0 as in the file's [Screen] list (default 0)\n";
    }
    t += "  -h, --help        show this help and where the files are, then exit\n";
    t += "      --version     show the version, then exit\n";
    t += "  -platform NAME    the toolkit's platform (xcb, wayland, offscreen)\n";
    t += "  -display DISPLAY  the X display to use\n";
    return t;
}

std::string VersionLine(const std::string& program, const std::string& version)
{
    return program + " " + version + "\n";
}

PlatformChoice ChoosePlatform(const std::string& platformOption, const std::string& qpaPlatform,
                              const std::string& waylandDisplay, const std::string& display)
{
    PlatformChoice c;
    // A -platform option or a set QT_QPA_PLATFORM is the user's choice, and without
    // WAYLAND_DISPLAY there is no Wayland session; each case leaves Force empty and gives no
    // warning.
    if (!platformOption.empty() || !qpaPlatform.empty() || waylandDisplay.empty()) return c;
    if (!display.empty()) {
        c.Force = "xcb";
    } else {
        c.WarnNoConfinement = true;
    }
    return c;
}

std::string QuarxVersion() { return QX_VERSION_TEXT; }

int StartCommandLine(int argc, char** argv, const ProgramInfo& program, const Locations& loc, CommandLine& cl,
                     std::ostream& out, std::ostream& err)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    cl = ParseCommandLine(args, program.TestPlay);
    // Built once before the switch because the Help and Usage cases and the --test refusal all
    // print it.
    const std::string usage = UsageText(program.Name, program.FileMeaning, program.TestPlay);
    switch (cl.What) {
        case CommandLine::Action::Help:
            out << usage << "\n" << LocationsText(loc);
            return 0;
        case CommandLine::Action::Version:
            out << VersionLine(program.Name, QuarxVersion());
            return 0;
        case CommandLine::Action::Usage:
            err << program.Name << ": " << cl.Error << "\n" << usage;
            return 2;
        case CommandLine::Action::Run:
            break;
    }
    if (!cl.File.empty()) {
        // Made absolute before the check, so the check and its message use the path the program
        // will open.
        cl.File = AbsolutePath(cl.File);
        // An empty file is the program's to judge; a missing one is a typing error.
        const int16_t check = CheckFile(cl.File);
        if (check != 0 && check != 1) {
            err << program.Name << ": cannot read " << cl.File << "\n";
            return 1;
        }
    }
    if (!cl.TestFile.empty()) {
        cl.TestFile = AbsolutePath(cl.TestFile);
        // The editor always hands over a fresh copy with content: anything else is a bad call.
        if (CheckFile(cl.TestFile) != 0) {
            err << program.Name << ": --test " << cl.TestFile << " is missing or empty\n" << usage;
            return 2;
        }
    }
    if (program.ConfinesPointer) {
        // Unset variables read as empty strings, the form ChoosePlatform expects.
        auto env = [](const char* name) {
            const char* v = std::getenv(name);
            return v ? std::string(v) : std::string();
        };
        const PlatformChoice pc =
            ChoosePlatform(cl.Platform, env("QT_QPA_PLATFORM"), env("WAYLAND_DISPLAY"), env("DISPLAY"));
        // Force is only non-empty when QT_QPA_PLATFORM was empty or unset, so this overwrite
        // replaces no choice.
        if (!pc.Force.empty()) setenv("QT_QPA_PLATFORM", pc.Force.c_str(), 1);
        if (pc.WarnNoConfinement)
            err << program.Name
                << ": native Wayland session: the pointer cannot be confined to the bar zone; "
                   "the game pauses when it loses the focus\n";
    }
    // -1 is the one status that means go on; help, version and refusals have returned above.
    return -1;
}

}  // namespace qx
