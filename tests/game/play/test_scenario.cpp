// One game played end to end from files: tests/data/play/scenario.dat, a fixed seed, the
// draws of scenario.random and the input of scenario.script (both in qxplay's formats).
// At the frames listed in scenario.expected the game's state is dumped as "Field=value"
// lines and compared field by field.

#include "PlayWorld.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <vector>

namespace qx::test {
namespace {

// Seed written into the world before the run starts.
constexpr uint64_t kScenarioSeed = 1;

using Dump = std::vector<std::pair<std::string, std::string>>;

// %.9g gives enough significant digits to tell any two floats apart and omits trailing zeros, so
// 1.5 prints as "1.5" and the text comparisons are exact.
std::string Num(float f)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
    return buf;
}

// What a frame shows, after its work and before its input.
Dump DumpState(const World& w)
{
    // The fields come in a fixed order, followed by one BallN entry per slot up to LastBall,
    // capped at slot 8; LastBall -1 adds none.
    const GameVars& v = w.Vars;
    Dump d{
        {"GameState", std::to_string(v.GameState)},
        {"CurScreen", std::to_string(w.Model.CurScreen)},
        {"Score", std::to_string(v.Score)},
        {"Lives", std::to_string(v.Lives)},
        {"BlockCount", std::to_string(w.Model.BlockCount)},
        {"BrokenCount", std::to_string(v.BrokenCount)},
        {"BlocksToBreak", std::to_string(v.BlocksToBreak)},
        {"SpeedLevel", std::to_string(v.SpeedLevel)},
        {"Bar", Num(v.BarX) + " " + Num(v.BarY) + " " + std::to_string(v.BarType)},
        {"Item", v.ItemFalling != 0 ? std::to_string(v.ItemType) + " " + Num(v.ItemX) + " " + Num(v.ItemY)
                                    : std::string("none")},
        {"LastBall", std::to_string(v.LastBall)},
    };
    for (int i = 0; i <= v.LastBall && i <= 8; ++i) {
        const Ball& b = v.Balls[i];
        const BallVelocity& bv = v.BallVel[i];
        // Each ball is written as "x y dx dy kind".
        d.emplace_back("Ball" + std::to_string(i), Num(b.X) + " " + Num(b.Y) + " " + Num(bv.DX) + " " +
                                                       Num(bv.DY) + " " + std::to_string(b.Kind));
    }
    return d;
}

// Lines without their comment and outer blanks; empty lines dropped.
std::vector<std::string> ContentLines(const std::string& path)
{
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        // find returns npos when the line has no '#', and min clamps that to the length so the
        // erase removes nothing.
        line.erase(std::min(line.find('#'), line.size()));
        size_t a = line.find_first_not_of(" \t\r");
        // Lines holding only blanks or a comment are skipped.
        if (a == std::string::npos) continue;
        size_t b = line.find_last_not_of(" \t\r");
        // The length b - a + 1 keeps both the first and the last non-blank character.
        out.push_back(line.substr(a, b - a + 1));
    }
    return out;
}

// "[frame N]" sections of "Field=value" lines.
std::map<int64_t, Dump> ReadExpected(const std::string& path)
{
    std::map<int64_t, Dump> out;
    Dump* cur = nullptr;
    for (const std::string& line : ContentLines(path)) {
        long long frame = 0;
        // A header selects, and creates if needed, the dump for its frame; a repeated header for
        // the same frame appends to that dump.
        if (std::sscanf(line.c_str(), "[frame %lld]", &frame) == 1) {
            cur = &out[frame];
        } else if (size_t eq = line.find('='); cur && eq != std::string::npos) {
            cur->emplace_back(line.substr(0, eq), line.substr(eq + 1));
        } else {
            ADD_FAILURE() << path << ": stray line \"" << line << "\"";
        }
    }
    return out;
}

// Each line is a frame number, a command and its arguments; a line that fails to parse, such as
// "move 5" without a y, is reported and skipped.
void ScheduleScript(const std::string& path, HeadlessHost& host)
{
    for (const std::string& line : ContentLines(path)) {
        std::istringstream ls(line);
        long long frame = 0;
        std::string cmd;
        int a = 0, b = 0;
        ls >> frame >> cmd;
        if (cmd == "move" && ls >> a >> b) {
            host.At(frame, {InputEvent::Move, a, b});
        } else if ((cmd == "down" || cmd == "up" || cmd == "press") && ls >> a) {
            // "press" queues KeyDown and then KeyUp for the same key in the same frame, while
            // "down" and "up" queue one each.
            if (cmd != "up") host.At(frame, {InputEvent::KeyDown, a});
            if (cmd != "down") host.At(frame, {InputEvent::KeyUp, a});
        } else if (cmd == "click") {
            host.At(frame, {InputEvent::Click});
        } else {
            ADD_FAILURE() << path << ": unsupported line \"" << line << "\"";
        }
    }
}

// Renders a dump in the expected file's format, for the failure message.
std::string Text(const Dump& d)
{
    std::string s;
    for (const auto& [k, v] : d) s += k + "=" + v + "\n";
    return s;
}

TEST(PlayScenario, GameFromFilesMatchesTheExpectedDumps)
{
    const std::map<int64_t, Dump> expected = ReadExpected(PlayData("scenario.expected"));
    // It must not be empty, because the frame limit below comes from its last entry.
    ASSERT_FALSE(expected.empty());

    PlayWorld p(PlayData("scenario.dat"));
    p.W->Seed = kScenarioSeed;
    std::vector<double> draws;
    for (const std::string& line : ContentLines(PlayData("scenario.random")))
        draws.push_back(std::stod(line));
    p.W->Rng.Script(draws);
    ScheduleScript(PlayData("scenario.script"), p.Host);

    std::map<int64_t, Dump> actual;
    p.Host.OnFrame = [&](int64_t frame) {
        // Only the frames listed in the expected file are dumped.
        if (expected.count(frame)) actual[frame] = DumpState(*p.W);
    };
    // The run stops at the last expected frame, because later frames are never compared.
    p.Host.MaxFrames = expected.rbegin()->first;
    p.Start();
    p.G.AREA_Click();  // the title click, as qxplay does; later clicks come from the script
    while (!p.Host.Closing()) p.Host.DoEvents();

    for (const auto& [frame, want] : expected) {
        auto it = actual.find(frame);
        ASSERT_NE(it, actual.end()) << "frame " << frame << " was never reached";
        const Dump& got = it->second;
        // Matched fields are erased from this map as they are checked, so whatever is left at the
        // end is a field the expected file lacks.
        std::map<std::string, std::string> gotByField(got.begin(), got.end());
        for (const auto& [field, value] : want) {
            auto g = gotByField.find(field);
            if (g == gotByField.end()) {
                ADD_FAILURE() << "frame " << frame << ": field " << field << " missing (expected " << value
                              << ")";
                continue;
            }
            EXPECT_EQ(g->second, value) << "frame " << frame << ": field " << field;
            gotByField.erase(g);
        }
        for (const auto& [field, value] : gotByField)
            ADD_FAILURE() << "frame " << frame << ": unexpected field " << field << "=" << value;
        // HasFailure covers every failure in the test so far, including stray lines reported while
        // reading the files, so the loop prints the full dump of the first failing frame and then
        // stops.
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "frame " << frame << " as played:\n" << Text(got);
            break;
        }
    }
}

}  // namespace
}  // namespace qx::test
