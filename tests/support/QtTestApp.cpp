#include "tests/support/QtTestApp.h"

#include "tests/support/TestEnv.h"

#include <QApplication>

#include <cstdlib>

namespace zl::test {

void EnsureQApplication()
{
    if (QApplication::instance())
        return;
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "zl2650-tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    // Freed before main returns: never freed, the font state it owns shows as
    // leaks under the sanitizers.
    AtEndOfTests([] { delete QApplication::instance(); });
}

} // namespace zl::test
