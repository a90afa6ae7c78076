#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace zl::bench {

// A private temporary folder, removed with its contents when the object goes.
struct BenchDir {
    std::string path; // ends in '/'
    BenchDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zl2650-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        path = pattern + "/";
    }
    ~BenchDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    BenchDir(const BenchDir&) = delete;
    BenchDir& operator=(const BenchDir&) = delete;
};

} // namespace zl::bench
