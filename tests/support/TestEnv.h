#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zl::test {

// A fresh folder under the system's temporary folder, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // Ends in '/'.
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

// Sets (or with nullopt unsets) an environment variable for its lifetime.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// Points the data folder, settings, registry and runtime folders at fresh
// temporary folders, so a test never touches the build tree or a real home.
class FreshHome {
public:
    FreshHome();
    const std::string& Root() const { return dir_.Path(); }
    std::string DataFolder() const { return dir_.Path() + "data/"; }

private:
    TempDir dir_;
    ScopedEnv home_, config_, data_, runtime_, machineRegistry_, userRegistry_;
};

// While it lives, the calling thread meets file modes as every user does,
// also when it runs as root (which reads a file of mode 000 otherwise).
class FileModesHold {
public:
    FileModesHold();
    ~FileModesHold();
    FileModesHold(const FileModesHold&) = delete;
    FileModesHold& operator=(const FileModesHold&) = delete;

private:
    uint32_t savedEffective_ = 0;
    bool lowered_ = false;
};

// While it lives, the calling thread cannot give a file to another owner or
// to a group it is not in, as every user cannot, also when it runs as root.
class OwnersHold {
public:
    OwnersHold();
    ~OwnersHold();
    OwnersHold(const OwnersHold&) = delete;
    OwnersHold& operator=(const OwnersHold&) = delete;

private:
    uint32_t savedEffective_ = 0;
    bool lowered_ = false;
};

// Reads a whole file ("" when missing).
std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);

// Switches the C library to a locale whose decimal separator is ',' (made
// with localedef on first use); false when that is impossible here.
bool UseCommaLocale();
void UseClassicLocale();

// Work for the end of the run (freeing the QApplication, ...): the test main
// does it after the last test, while the fresh home still exists, last
// registered first.
void AtEndOfTests(std::function<void()> work);
void RunEndOfTests();

} // namespace zl::test
