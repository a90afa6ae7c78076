#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

// Every test process starts with its own fresh home, so nothing a test forgets
// to redirect can reach the build tree or the user's folders.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    zl::test::FreshHome home;
    int result = RUN_ALL_TESTS();
    zl::test::RunEndOfTests();
    return result;
}
