#pragma once
// Shared by the fuzz targets: the loaders read files, so each input is written to a file in
// a folder of the process's own (made once, removed at exit). A broken invariant aborts, so
// libFuzzer and the regression runner both report it with the input that caused it.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace qx::fuzz {

// In memory when the machine has /dev/shm: profile writes flush every file to disk.
inline const std::string& ScratchFolder()
{
    static const std::string* const folder = [] {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? "/dev/shm"
                                               : std::filesystem::temp_directory_path();
        // Never freed: the exit handler below still needs it after static objects are gone.
        auto* path = new std::string((base / "qxfuzz-XXXXXX").string());
        if (mkdtemp(path->data()) == nullptr) std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchFolder(), ignored);
        });
        return path;
    }();
    return *folder;
}

// Writes bytes to name inside the scratch folder and returns its path.
inline std::string WriteInput(std::string_view name, std::string_view bytes)
{
    const std::string path = ScratchFolder() + "/" + std::string(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
    return path;
}

// Stops with a message naming the broken invariant.
[[noreturn]] inline void Broken(const char* what, std::string_view detail = {})
{
    std::fprintf(stderr, "invariant broken: %s %.*s\n", what, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

inline void Check(bool ok, const char* what, std::string_view detail = {})
{
    if (!ok) Broken(what, detail);
}

}  // namespace qx::fuzz
