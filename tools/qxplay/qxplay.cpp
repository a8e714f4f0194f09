// qxplay: plays a stage file headless, frame by frame, and prints the game's state.
// Starts the game core as the program does (settings, stage file, title), clicks the
// field and runs until the frame limit. No display, no pictures, no sleeping.

#include "game/play/HeadlessGame.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace qx;

// Printed verbatim for --help; ParseArgs and ReadScript do not read it, so it must be kept in step
// with them by hand.
const char* kUsage = R"(usage: qxplay STAGEFILE [options]

Plays STAGEFILE headless: start-up as the game does it (settings read and written, stage
file loaded, title shown), one click on the field, then frames until the limit.

Options:
  --frames N        stop after N dispatches (default 1000)
  --seed N          seed of the random generator (default 1)
  --random-file F   uniform draws in [0, 1), one per line, used before the generator's own
                    (blank lines and lines starting with # are skipped); see Draws below
  --script F        input per frame, see below
  --speed N         the "Speed" setting (default 2), written to Quarx.ini; it sets only the
                    frame delay, and qxplay does not sleep
  --ini-folder DIR  folder of Quarx.ini (kept, so clear records carry over between runs);
                    default: a fresh temporary folder, removed at exit
  --help            this text

Output: one line per dispatch (a frame of play, a paused wait, or an idle frame while the
game waits for a click), printed before that frame's input is delivered:
  frame GameState CurScreen Score Lives LastBall BrokenCount BlocksToBreak SpeedLevel
  BarX BarY BarType ItemFalling ItemType ItemX ItemY, then for each ball 0..LastBall:
  X Y DX DY Kind. Floats are printed with %.9g. Message boxes go to stderr.

Script: one command per line, "FRAME COMMAND [ARGS]"; # starts a comment. Input of frame F
is delivered in the dispatch of frame F, in file order, after line F is printed, so it acts
on frame F + 1 and later (a pointer warp by the keys reaches the bar one frame later still).
  F move X Y        pointer to play-field point (X, Y); clipped to the bar zone while captured
  F down VK         key pressed (Windows virtual-key code, e.g. 37 left, 39 right, 105 keypad 9)
  F up VK           key released (32 Space and 13 Enter act as a click)
  F press VK        down and up
  F click           click on the play field
  F board X Y       press on the score board (30..130 x 272..296 is CONFIG; nothing opens here)
  F deactivate      the window loses activation
  F close           close the window
  F autoclick on|off   from frame F, click whenever the game waits for one
                       (Missed, ScreenCleared, GameOver, AllCleared, Title)
  F follow on|off      from frame F, keep the bar's centre under ball 0
  F stage K         the stage chosen when the stage selection dialog opens (default 0)

Draws, in the order the game takes them: two each time the background is built (border
and floor tile: at the first title, at every new game and at every next stage, so the
first four draws of a run are tiles); and for a destroyed block while no item falls, one
for the drop (an item falls when it exceeds 0.8) and, only then, one for the item type
(floor(draw * ItemWeightSum) against the running sum of the weights).
)";

// An empty randomFile or scriptFile means that input is not used; iniFolder is passed on
// unchanged, empty or not.
struct Options {
    std::string stageFile;
    int64_t frames = 1000;
    uint64_t seed = 1;
    std::string randomFile;
    std::string scriptFile;
    int speed = 2;
    std::string iniFolder;
};

// Accepts only a whole base-10 number, with leading whitespace allowed by strtoll: "12x" fails
// because end stops on 'x', "" fails because end never moves, and errno catches out-of-range
// values. Negative numbers pass, so callers check the range.
bool ParseInt(const std::string& text, long long& out)
{
    errno = 0;
    char* end = nullptr;
    out = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && end != text.c_str() && *end == '\0';
}

// Returns 0 on success, 2 on a usage error (message printed), 3 for --help.
int ParseArgs(int argc, char** argv, Options& o)
{
    // argv[0] is skipped.
    std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the following argument and advances i past it, so the loop does not read it again
        // as an option; fails when the option is the last argument.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "qxplay: %s needs a value\n", a.c_str());
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        long long n = 0;
        // --help returns at its own position; arguments after it are not checked.
        if (a == "--help" || a == "-h") return 3;
        if (a == "--frames" || a == "--seed" || a == "--speed") {
            // Negative values are refused for all three options, so the seed's cast to uint64_t
            // never wraps.
            if (!value(v) || !ParseInt(v, n) || n < 0 || (a == "--speed" && n > 32767)) {
                std::fprintf(stderr, "qxplay: %s wants a number%s\n", a.c_str(),
                             a == "--speed" ? " from 0 to 32767" : " of 0 or more");
                return 2;
            }
            if (a == "--frames")
                o.frames = n;
            else if (a == "--seed")
                o.seed = static_cast<uint64_t>(n);
            else
                o.speed = static_cast<int>(n);
        } else if (a == "--random-file") {
            if (!value(o.randomFile)) return 2;
        } else if (a == "--script") {
            if (!value(o.scriptFile)) return 2;
        } else if (a == "--ini-folder") {
            if (!value(o.iniFolder)) return 2;
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "qxplay: unknown option %s\n", a.c_str());
            return 2;
        } else if (o.stageFile.empty()) {
            o.stageFile = a;
        } else {
            std::fprintf(stderr, "qxplay: only one stage file\n");
            return 2;
        }
    }
    if (o.stageFile.empty()) {
        std::fprintf(stderr, "qxplay: no stage file given (see --help)\n");
        return 2;
    }
    return 0;
}

// Blank lines and lines whose first non-blank character is '#' are skipped. Text after the number
// is ignored, so "0.5 x" reads as 0.5. The range test is written negated so that NaN is rejected
// as well.
bool ReadRandomFile(const std::string& path, std::vector<double>& out)
{
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "qxplay: cannot read %s\n", path.c_str());
        return false;
    }
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        size_t s = line.find_first_not_of(" \t\r");
        if (s == std::string::npos || line[s] == '#') continue;
        char* end = nullptr;
        double v = std::strtod(line.c_str() + s, &end);
        if (end == line.c_str() + s || !(v >= 0.0 && v < 1.0)) {
            std::fprintf(stderr, "qxplay: %s:%d: want a number in [0, 1)\n", path.c_str(), lineNo);
            return false;
        }
        out.push_back(v);
    }
    return true;
}

// Holds only the on/off switches and the stage choice; timed input events are queued straight on
// the host by ReadScript.
struct Script {
    // Each entry switches the flag at that frame and keeps it until the next entry.
    std::map<int64_t, bool> autoclick;  // frame -> on/off from there
    std::map<int64_t, bool> follow;
    int16_t stage = 0;
};

// Returns the value of the last entry at or before frame, or off before the first entry. With {5:
// on, 20: off}, frame 12 gives upper_bound 20, whose predecessor 5 is on; frame 3 hits begin() and
// gives off.
bool FlagAt(const std::map<int64_t, bool>& m, int64_t frame)
{
    auto it = m.upper_bound(frame);
    if (it == m.begin()) return false;
    return std::prev(it)->second;
}

bool ReadScript(const std::string& path, HeadlessHost& host, Script& script)
{
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "qxplay: cannot read %s\n", path.c_str());
        return false;
    }
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // A '#' anywhere cuts off the rest of the line, so a comment can follow a command.
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream ls(line);
        long long frame = 0;
        std::string cmd;
        // A line with no leading frame number is skipped only if it is blank after the comment is
        // cut off; anything else is an error.
        if (!(ls >> frame)) {
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            std::fprintf(stderr, "qxplay: %s:%d: want FRAME COMMAND\n", path.c_str(), lineNo);
            return false;
        }
        auto bad = [&](const char* why) {
            std::fprintf(stderr, "qxplay: %s:%d: %s\n", path.c_str(), lineNo, why);
            return false;
        };
        if (frame < 1) return bad("frames count from 1");
        if (!(ls >> cmd)) return bad("missing command");
        int a = 0, b = 0;
        std::string word;
        if (cmd == "move" || cmd == "board") {
            if (!(ls >> a >> b)) return bad("want X Y");
            // move and board read the same X Y pair and differ only in the event kind.
            host.At(frame, {cmd == "move" ? InputEvent::Move : InputEvent::BoardPress, a, b});
        } else if (cmd == "down" || cmd == "up" || cmd == "press") {
            if (!(ls >> a) || a < 0 || a > 255) return bad("want a virtual-key code 0..255");
            // press queues KeyDown before KeyUp in the same frame, and events are delivered in the
            // order they are queued.
            if (cmd != "up") host.At(frame, {InputEvent::KeyDown, a, 0});
            if (cmd != "down") host.At(frame, {InputEvent::KeyUp, a, 0});
        } else if (cmd == "click") {
            host.At(frame, {InputEvent::Click});
        } else if (cmd == "deactivate") {
            host.At(frame, {InputEvent::Deactivate});
        } else if (cmd == "close") {
            host.At(frame, {InputEvent::CloseWindow});
        } else if (cmd == "autoclick" || cmd == "follow") {
            if (!(ls >> word) || (word != "on" && word != "off")) return bad("want on or off");
            (cmd == "autoclick" ? script.autoclick : script.follow)[frame] = word == "on";
        } else if (cmd == "stage") {
            if (!(ls >> a) || a < 0 || a > kScreenMax) return bad("want a stage index 0..100");
            // The frame number is required but has no effect here: the last stage line in the file
            // wins.
            script.stage = static_cast<int16_t>(a);
        } else {
            return bad("unknown command");
        }
    }
    return true;
}

// Fields follow the Output layout in kUsage. Balls are printed only up to index 8, and none are
// printed when LastBall is negative.
void PrintFrame(int64_t frame, const World& w)
{
    const GameVars& v = w.Vars;
    const StageModel& m = w.Model;
    std::printf("%lld %d %d %d %d %d %d %d %d %.9g %.9g %d %d %d %.9g %.9g", static_cast<long long>(frame),
                v.GameState, m.CurScreen, v.Score, v.Lives, v.LastBall, v.BrokenCount, v.BlocksToBreak,
                v.SpeedLevel, v.BarX, v.BarY, v.BarType, v.ItemFalling, v.ItemType, v.ItemX, v.ItemY);
    for (int i = 0; i <= v.LastBall && i <= 8; ++i)
        std::printf(" %.9g %.9g %.9g %.9g %d", v.Balls[i].X, v.Balls[i].Y, v.BallVel[i].DX, v.BallVel[i].DY,
                    v.Balls[i].Kind);
    std::printf("\n");
}

// The states in which the game sits until a click; autoclick clicks only in these.
bool Waiting(int16_t state)
{
    return state == Missed || state == ScreenCleared || state == GameOver || state == AllCleared ||
           state == Title;
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    int rc = ParseArgs(argc, argv, o);
    if (rc == 3) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (rc != 0) return rc;

    std::error_code ec;
    // Falls back to the path as given when it cannot be made absolute.
    std::string stageFile = std::filesystem::absolute(o.stageFile, ec).string();
    if (ec) stageFile = o.stageFile;

    // is_directory with an error code returns false on failure, so a folder that is missing or
    // cannot be read is also refused.
    if (!o.iniFolder.empty() && !std::filesystem::is_directory(o.iniFolder, ec)) {
        std::fprintf(stderr, "qxplay: %s is not a folder\n", o.iniFolder.c_str());
        return 2;
    }
    HeadlessGame run(HeadlessOptions{stageFile, o.speed, o.seed, o.iniFolder});
    if (!run.Error().empty()) {
        std::fprintf(stderr, "qxplay: %s\n", run.Error().c_str());
        return 1;
    }
    World& w = *run.W;
    HeadlessHost& host = run.Host;
    Game& game = run.G;
    // The draws are installed before run.Start() so that the start-up's background build takes
    // them first.
    if (!o.randomFile.empty()) {
        std::vector<double> draws;
        if (!ReadRandomFile(o.randomFile, draws)) return 1;
        w.Rng.Script(draws);
    }

    Script script;
    // Script events are queued on the host before the run starts, so the events for frame 1 are
    // already waiting at the first dispatch.
    if (!o.scriptFile.empty() && !ReadScript(o.scriptFile, host, script)) return 1;

    host.MaxFrames = o.frames;
    // Runs at each dispatch, before that frame's input is delivered. Follow centres the bar's hit
    // area under ball 0: with ball X 100, ball width 16 and bar hit width 64, x = 100 + 8 - 32 =
    // 76. The move is queued at the current frame, so it is delivered in this same dispatch. Kind
    // and BarType are clamped so that an out-of-range value cannot index past the type arrays.
    host.OnFrame = [&](int64_t frame) {
        PrintFrame(frame, w);
        const GameVars& v = w.Vars;
        if (FlagAt(script.follow, frame) && v.LastBall >= 0) {
            const SpriteDef& ball = w.Model.BallTypes[std::clamp<int16_t>(v.Balls[0].Kind, 0, kBallTypeMax)];
            const SpriteDef& bar = w.Model.BarTypes[std::clamp<int16_t>(v.BarType, 0, kBarTypeMax)];
            int x = static_cast<int>(v.Balls[0].X) + ball.Width / 2 - bar.HitWidth / 2;
            host.At(frame, {InputEvent::Move, x, 416});
        }
    };
    // The stage dialog takes the scripted index; the config dialog does nothing.
    host.OnStageDialog = [&] { w.Model.CurScreen = script.stage; };
    host.OnConfigDialog = [] {};
    // shown lives in the mutable lambda and persists between calls, so each message box is printed
    // only once, in order.
    auto reportMessages = [&, shown = size_t{0}]() mutable {
        for (; shown < host.Messages.size(); ++shown)
            std::fprintf(stderr, "message box: %s: %s\n", host.Messages[shown].Title.c_str(),
                         host.Messages[shown].Text.c_str());
    };

    run.Start();
    reportMessages();
    // With --frames 0 only the start-up runs: no click and no frames.
    if (o.frames == 0) {  // start-up only
        reportMessages();
        return 0;
    }
    // The single click on the field that starts play.
    game.AREA_Click();
    while (!host.Closing()) {
        reportMessages();
        // In a pass where autoclick is on and the game is waiting, the click takes the place of
        // that pass's event dispatch.
        if (FlagAt(script.autoclick, host.Frame()) && Waiting(w.Vars.GameState))
            game.AREA_Click();
        else
            host.DoEvents();
    }
    reportMessages();
    std::fflush(stdout);
    return 0;
}
