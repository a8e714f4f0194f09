/*
 * Writes a maximum-size stage file into a temporary folder for this process, records the section
 * and key pairs a full load reads, and removes the folder when destroyed. The constructor streams
 * each section and appends keys as it goes. In the Tile section the recorded order differs from
 * the written order. Benchmarks replay keys against path.
 */
#pragma once
// A maximum-size stage file (101 block types, stages 0..100 with 840 blocks each) in a
// temporary folder, with every key a full load reads, in order.

#include "common/StageModel.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qx::bench {

namespace fs = std::filesystem;

// Zero-pads to at least three digits: 7 gives "007" and 123 gives "123".
inline std::string Key3(int i)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d", i);
    return buf;
}

struct MaxStageFile {
    fs::path folder;
    std::string path;
    std::vector<std::pair<std::string, std::string>> keys;  // every read of a full load, in order

    explicit MaxStageFile(const std::string& tag = "load")
    {
        // The process id keeps separate processes apart, and tag keeps different benchmarks in one
        // process apart.
        folder = fs::temp_directory_path() / ("qx-bench-" + tag + "-" + std::to_string(getpid()));
        fs::create_directories(folder);
        path = (folder / "MAX.DAT").string();
        std::ofstream o(path, std::ios::binary);
        // Records one section and key pair, in the order the calls are made.
        auto key = [&](const std::string& s, const std::string& k) { keys.emplace_back(s, k); };
        o << "[Setting]\r\nName=Maximum\r\nImageFile=*NoData*\r\n";
        key("Setting", "Name");
        key("Setting", "ImageFile");
        o << "[Item]\r\n";
        for (int i = 0; i < kItemRowsLoaded; ++i) {
            o << "Info" << i << "=32,32,32,32,0,416,32,416,10\r\n";
            key("Item", "Info" + std::to_string(i));
        }
        o << "[Tile]\r\nBLTileCount=21\r\nBGTileCount=21\r\n";
        key("Tile", "BLTileCount");
        for (int i = 0; i <= kTileMax; ++i) {
            o << "BLTile" << i << "=" << 16 * i << ",0\r\nBGTile" << i << "=" << 16 * i << ",16\r\n";
            key("Tile", "BLTile" + std::to_string(i));
        }
        // BGTileCount is written beside BLTileCount but recorded only after every BLTile key, so
        // keys follows read order rather than file order.
        key("Tile", "BGTileCount");
        for (int i = 0; i <= kTileMax; ++i) key("Tile", "BGTile" + std::to_string(i));
        o << "[Ball]\r\n";
        for (int i = 0; i <= kBallTypeMax; ++i) {
            o << "Info" << i << "=8,8,6,6,0,64,8,64,16,64,24,64\r\n";
            key("Ball", "Info" + std::to_string(i));
        }
        o << "[Bar]\r\n";
        for (int i = 0; i <= kBarTypeMax; ++i) {
            o << "Info" << i << "=64,16,64,8,0,80,0,96,64,80,64,96\r\n";
            key("Bar", "Info" + std::to_string(i));
        }
        o << "[Block]\r\nCount=101\r\n";
        key("Block", "Count");
        for (int i = 0; i <= kBlockTypeMax; ++i) {
            o << "Info" << i << "=16,16,16,16,0,112,0,128,10," << 1 + i % 3 << ",0,0\r\n";
            key("Block", "Info" + std::to_string(i));
        }
        o << "[Screen]\r\nCount=100\r\n";
        key("Screen", "Count");
        for (int s = 0; s <= kScreenMax; ++s) {
            o << Key3(s) << "=Stage " << s << "\r\n";
            key("Screen", Key3(s));
        }
        for (int s = 0; s <= kScreenMax; ++s) {
            const std::string name = "Stage " + std::to_string(s);
            o << "[" << name << "]\r\nCount=840\r\n";
            key(name, "Count");
            // Block keys run from 1 to kBlockMax and lay 30 blocks per row. For example, i = 31 at
            // stage 0 gives column 000, row 001 and type 31.
            for (int i = 1; i <= kBlockMax; ++i) {
                o << Key3(i) << "=" << Key3((i - 1) % 30) << "," << Key3((i - 1) / 30) << "," << (i + s) % 101
                  << ",\r\n";
                key(name, Key3(i));
            }
        }
    }
    ~MaxStageFile()
    {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing when removal fails.
        fs::remove_all(folder, ec);
    }
};

}  // namespace qx::bench
