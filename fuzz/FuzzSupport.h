#pragma once

// What every fuzz target shares: fresh folders for the whole run (the
// program's data, settings and runtime folders point into them) and the
// seeds. Run with ZL_FUZZ_SEEDS=<folder>, a target writes a few valid files
// made by the program's own writers into the folder and exits.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

namespace zl::fuzz {

inline const std::string& RunFolder()
{
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "zl-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        const std::string root = pattern + "/";
        for (const char* sub : {"data", "config", "xdgdata", "runtime", "etc", "inputs"})
            std::filesystem::create_directories(root + sub);
        std::filesystem::permissions(root + "runtime", std::filesystem::perms::owner_all);
        ::setenv("ZL2650_HOME", (root + "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root + "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root + "xdgdata").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (root + "runtime").c_str(), 1);
        ::setenv("ZL2650_MACHINE_REGISTRY", (root + "etc/registry.ini").c_str(), 1);
        ::unsetenv("ZL2650_USER_REGISTRY");
        static const std::string removeAtExit = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(removeAtExit, ignored);
        });
        return root;
    }();
    return folder;
}

inline void WriteBytes(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The input as a file of the run's folder `name`; gives its path.
inline std::string InputFile(const std::string& name, const uint8_t* data, size_t size)
{
    const std::string path = RunFolder() + "inputs/" + name;
    WriteBytes(path, std::string_view(reinterpret_cast<const char*>(data), size));
    return path;
}

// For LLVMFuzzerInitialize: with ZL_FUZZ_SEEDS set, `write` fills that
// folder and the process ends.
inline void SeedsOrFuzz(const std::function<void(const std::string& folder)>& write)
{
    RunFolder();
    if (const char* seeds = std::getenv("ZL_FUZZ_SEEDS"); seeds && *seeds) {
        std::filesystem::create_directories(seeds);
        write(std::string(seeds) + "/");
        std::exit(0);
    }
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace zl::fuzz
