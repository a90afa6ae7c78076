/*
 * Gives tests a private surrounding: temporary folders, environment variables, Linux capabilities,
 * locales and work left for the end of the run. The guard objects change process or thread state
 * when built and put the former state back when destroyed, so guards over the same state must be
 * nested.
 */
#include "tests/support/TestEnv.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <linux/capability.h>
#include <sstream>
#include <stdexcept>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace zl::test {

namespace fs = std::filesystem;

TempDir::TempDir()
{
    std::string pattern = (fs::temp_directory_path() / "zl2650-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    // mkdtemp has replaced the X's in the string itself; the closing slash lets callers append a
    // name directly.
    path_ = pattern + "/";
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code form reports failure without throwing, as a destructor needs.
    fs::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name)
{
    // old_ stays empty for a variable that was not set, so that the destructor unsets it again
    // instead of leaving it as an empty string.
    if (const char* old = std::getenv(name))
        old_ = old;
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    if (old_)
        ::setenv(name_.c_str(), old_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

// The initialisers use dir_.Path(), so dir_ must be declared ahead of the variables; destroyed in
// reverse order, they are then restored before the folder is removed.
FreshHome::FreshHome()
    : home_("ZL2650_HOME", dir_.Path() + "data"),
      config_("XDG_CONFIG_HOME", dir_.Path() + "config"),
      data_("XDG_DATA_HOME", dir_.Path() + "xdgdata"),
      runtime_("XDG_RUNTIME_DIR", dir_.Path() + "runtime"),
      machineRegistry_("ZL2650_MACHINE_REGISTRY", dir_.Path() + "etc/registry.ini"),
      userRegistry_("ZL2650_USER_REGISTRY", std::nullopt)
{
    for (const char* sub : {"data", "config", "xdgdata", "runtime", "etc"})
        fs::create_directories(dir_.Path() + sub);
    // The XDG rules ask for a runtime folder that only its owner can enter, whatever the umask
    // left.
    fs::permissions(dir_.Path() + "runtime", fs::perms::owner_all, fs::perm_options::replace);
}

namespace {

// The thread's capability sets through the system calls themselves: the
// C library has no wrapper, and libcap would be a dependency for one test.
bool ThreadCapabilities(__user_cap_data_struct (&data)[2], bool set)
{
    // Version 3 spreads the capability bits over two 32-bit elements, hence the array of two; pid
    // 0 means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(set ? SYS_capset : SYS_capget, &header, &data) == 0;
}

constexpr uint32_t kBypassModes = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

} // namespace

FileModesHold::FileModesHold()
{
    __user_cap_data_struct data[2]{};
    if (!ThreadCapabilities(data, false) || (data[0].effective & kBypassModes) == 0)
        return;
    savedEffective_ = data[0].effective;
    // Only the effective set is lowered. The rights stay in the permitted set, which is what
    // allows the destructor to raise them again.
    data[0].effective &= ~kBypassModes;
    if (!ThreadCapabilities(data, true))
        throw std::runtime_error("cannot give up the right to bypass file modes");
    lowered_ = true;
}

FileModesHold::~FileModesHold()
{
    __user_cap_data_struct data[2]{};
    if (lowered_ && ThreadCapabilities(data, false)) {
        data[0].effective = savedEffective_;
        ThreadCapabilities(data, true);
    }
}

// Works as FileModesHold does, for the right to change file owners; a thread without that right
// has nothing to lower, and the constructor returns early.
OwnersHold::OwnersHold()
{
    constexpr uint32_t kChown = 1u << CAP_CHOWN;
    __user_cap_data_struct data[2]{};
    if (!ThreadCapabilities(data, false) || (data[0].effective & kChown) == 0)
        return;
    savedEffective_ = data[0].effective;
    data[0].effective &= ~kChown;
    if (!ThreadCapabilities(data, true))
        throw std::runtime_error("cannot give up the right to give files away");
    lowered_ = true;
}

OwnersHold::~OwnersHold()
{
    __user_cap_data_struct data[2]{};
    if (lowered_ && ThreadCapabilities(data, false)) {
        data[0].effective = savedEffective_;
        ThreadCapabilities(data, true);
    }
}

// A file that cannot be opened reads as an empty string.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

bool UseCommaLocale()
{
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "ru_RU.UTF-8", "fr_FR.UTF-8"}) {
        if (std::setlocale(LC_ALL, name) && std::localeconv()->decimal_point[0] == ',')
            return true;
    }
    // Not installed system-wide: use the one test.sh built, else build one.
    if (const char* prepared = std::getenv("ZL2650_TEST_LOCPATH"); prepared && *prepared) {
        ::setenv("LOCPATH", prepared, 1);
        if (std::setlocale(LC_ALL, "de_DE.UTF-8") && std::localeconv()->decimal_point[0] == ',')
            return true;
    }
    // Kept for the whole run, so a later call finds the locale already built.
    static TempDir* folder = new TempDir();
    std::string target = folder->Path() + "de_DE.UTF-8";
    if (!fs::exists(target)) {
        std::string command = "localedef -i de_DE -f UTF-8 -c '" + target + "' >/dev/null 2>&1";
        (void)std::system(command.c_str());
    }
    ::setenv("LOCPATH", folder->Path().c_str(), 1);
    return std::setlocale(LC_ALL, "de_DE.UTF-8") && std::localeconv()->decimal_point[0] == ',';
}

void UseClassicLocale() { std::setlocale(LC_ALL, "C"); }

namespace {
std::vector<std::function<void()>>& EndOfTestsWork()
{
    static std::vector<std::function<void()>> work;
    return work;
}
} // namespace

void AtEndOfTests(std::function<void()> work) { EndOfTestsWork().push_back(std::move(work)); }

void RunEndOfTests()
{
    auto& work = EndOfTestsWork();
    while (!work.empty()) {
        // Taken off the list before it runs, since the work may itself register more and make the
        // vector reallocate. The last registered runs first.
        auto next = std::move(work.back());
        work.pop_back();
        next();
    }
}

} // namespace zl::test
