#pragma once
// The problems of a stage file, one line each, as `qxstage check` prints them. The editor's
// check panel shows the same lines.

#include "common/StageModel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qx {

// Where a problem line points: a stage (-1: the whole file) and, for a line about one block
// row, that block and its cell (Col/Row -1 when none).
struct CheckPlace {
    int16_t Screen = -1;
    int16_t Block = 0;
    int16_t Col = -1;
    int16_t Row = -1;
};

// Loads the file and every stage of its "Screen" list as the game does and appends every
// problem to out. 0 when there is none, 1 otherwise. With places, places gets one entry
// per line of out.
int16_t CheckStageProblems(const std::string& path, std::vector<std::string>& out,
                           std::vector<CheckPlace>* places = nullptr);

namespace stagecheck {
// A default no real value looks like: tells a missing key from a present one.
inline constexpr const char* kAbsent = "*qxstage: absent*";

// Stage-list and block keys: "000", "012".
std::string Key3(int i);
// The file name without its folders, as problem lines name it.
std::string BaseName(const std::string& path);
// A float as problem lines print it.
std::string Num(float v);
}  // namespace stagecheck

}  // namespace qx
