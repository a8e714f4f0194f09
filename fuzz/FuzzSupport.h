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

inline const std::string& ScratchFolder()
{
    static const std::string folder = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qxfuzz-XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(ScratchFolder(), ec);
        });
        return tmpl;
    }();
    return folder;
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
