#pragma once
// The problems of a stage file, one line each, as `qxstage check` prints them. The editor's
// check panel shows the same lines.

#include "common/StageModel.h"

#include <cstdint>
#include <functional>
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

// Reads the sheet picture at path as the programs do: false with why when they would refuse
// it. Pictures are read outside common/, so the caller gives its reader.
using SheetPictureCheck = std::function<bool(const std::string& path, std::string& why)>;

// Receives each problem line with its place.
using CheckLineFn = std::function<void(const std::string& line, const CheckPlace& place)>;

// Why FILE cannot be read as a stage file ("does not exist", ...), or "" when it can. Such a
// file reads as missing: every key gives its default.
std::string StageFileUnusable(const std::string& path);

// Loads the file and every stage of its "Screen" list as the game does and passes every
// problem to report, as each part of the file is checked (the file's own rows first, then one
// stage after another), so that a large file neither waits to the end nor holds every line.
// 0 when there is none, 1 otherwise.
int16_t CheckStageProblems(const std::string& path, const SheetPictureCheck& picture,
                           const CheckLineFn& report);

// The same, with the lines appended to out and, with places, one place per line.
int16_t CheckStageProblems(const std::string& path, const SheetPictureCheck& picture,
                           std::vector<std::string>& out, std::vector<CheckPlace>* places = nullptr);

namespace stagecheck {
// A default no real value looks like: tells a missing key from a present one.
inline constexpr const char* kAbsent = "*qxstage: absent*";

// A float as problem lines print it.
std::string Num(float v);
}  // namespace stagecheck

}  // namespace qx
