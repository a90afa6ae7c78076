#pragma once

#include "bench/BenchDir.h"
#include "tests/ui/AppHarness.h"

#include <cstdlib>
#include <memory>

namespace zl::bench {

// The whole program without screen or instrument (every application object
// on a manual loop, a scripted link) over a private data folder, started
// for the life of the object.
struct BenchApp {
    BenchDir home;
    std::unique_ptr<test::AppHarness> app;

    BenchApp()
    {
        ::setenv("ZL2650_HOME", home.path.c_str(), 1);
        app = std::make_unique<test::AppHarness>();
        app->Start();
    }
    ~BenchApp()
    {
        app.reset();
        ::unsetenv("ZL2650_HOME");
    }
    BenchApp(const BenchApp&) = delete;
    BenchApp& operator=(const BenchApp&) = delete;
};

} // namespace zl::bench
