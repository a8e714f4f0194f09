// The headless runner: its output lines, scripted pause and resume, determinism, errors.

#include "PlayWorld.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <vector>

namespace qx::test {
namespace {

// Outcome of one qxplay run; exitCode stays -1 when popen fails or the process did not exit
// normally.
struct RunResult {
    int exitCode = -1;
    std::vector<std::vector<std::string>> lines;  // whitespace-separated columns
    std::string text;
};

RunResult Qxplay(const std::string& args)
{
    RunResult r;
    // Stderr is discarded, so only the frame lines on stdout are collected and parsed.
    std::string cmd = std::string(QX_BUILD_DIR) + "/qxplay " + args + " 2>/dev/null";
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return r;
    char buf[4096];
    // A line longer than the 4096-byte buffer would be split into two entries of lines.
    while (fgets(buf, sizeof buf, f)) {
        r.text += buf;
        std::istringstream ls(buf);
        std::vector<std::string> cols;
        for (std::string c; ls >> c;) cols.push_back(c);
        r.lines.push_back(cols);
    }
    int status = pclose(f);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The script's click at frame 3 pauses the game and its click at frame 5 resumes it.
TEST(Qxplay, PrintsOneLinePerFrameAndFollowsTheScript)
{
    TempFolder dir;
    std::string script = dir.Path() + "/script.txt";
    std::ofstream(script) << "# pause at frame 3, resume at frame 5\n3 click\n5 click\n";
    RunResult r = Qxplay(PlayData("play.dat") + " --frames 6 --script " + script);
    ASSERT_EQ(r.exitCode, 0);
    ASSERT_EQ(r.lines.size(), 6u) << r.text;
    for (size_t i = 0; i < r.lines.size(); ++i) {
        // 16 fixed columns come first and then 5 per ball, so ball 0's x and y are columns 16 and
        // 17.
        ASSERT_EQ(r.lines[i].size(), 16u + 5u) << r.text;  // one ball
        EXPECT_EQ(r.lines[i][0], std::to_string(i + 1));
        EXPECT_EQ(r.lines[i][1], "1");  // Playing
        EXPECT_EQ(r.lines[i][7], "3");  // BlocksToBreak of stage 1
    }
    // Ball 0 starts at (32, 360) with (1, -3): frame 1 shows it at (33, 357).
    EXPECT_EQ(r.lines[0][16], "33");
    EXPECT_EQ(r.lines[0][17], "357");
    // Paused after frame 3: frames 4 and 5 show the same ball, frame 6 moved on.
    EXPECT_EQ(r.lines[3][16], r.lines[2][16]);
    EXPECT_EQ(r.lines[4][16], r.lines[2][16]);
    EXPECT_NE(r.lines[5][16], r.lines[4][16]);
}

// Two runs with the same seed, pointer following and auto-clicking on must print the same text
// byte for byte.
TEST(Qxplay, SameSeedSameRunAndBadArgumentsFail)
{
    TempFolder dir;
    std::string script = dir.Path() + "/script.txt";
    std::ofstream(script) << "1 follow on\n1 autoclick on\n";
    std::string args = PlayData("play.dat") + " --frames 3000 --seed 5 --script " + script;
    RunResult a = Qxplay(args), b = Qxplay(args);
    ASSERT_EQ(a.exitCode, 0);
    EXPECT_EQ(a.lines.size(), 3000u);
    EXPECT_EQ(a.text, b.text);

    EXPECT_EQ(Qxplay("--help").exitCode, 0);
    // Usage errors (no arguments, a non-numeric frame count) exit with 2, while a script with an
    // unknown command exits with 1.
    EXPECT_EQ(Qxplay("").exitCode, 2);
    EXPECT_EQ(Qxplay(PlayData("play.dat") + " --frames x").exitCode, 2);
    // Opening the ofstream truncates the file, so the script now holds only the bad line.
    std::ofstream(script) << "2 jump\n";
    EXPECT_EQ(Qxplay(PlayData("play.dat") + " --script " + script).exitCode, 1);
}

}  // namespace
}  // namespace qx::test
