#include "model/IniRegistry.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/FileStamp.h"
#include "platform/TemporaryFiles.h"
#include "platform/Folders.h"
#include "platform/TextLanguage.h"
#include "tests/support/HeldChild.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zl {
namespace {

constexpr const char* kKey = "\\Software\\zl2650";
constexpr auto kUser = RegistryHive::CurrentUser;
constexpr auto kMachine = RegistryHive::LocalMachine;

TEST(IniRegistryTest, ValuesLiveInTheirHiveFile)
{
    test::FreshHome home;
    IniRegistry registry;
    EXPECT_EQ(registry.ReadString(RegistryHive::CurrentUser, "\\Software\\zl2650", "Language"), std::nullopt);
    registry.WriteString(RegistryHive::CurrentUser, "\\Software\\zl2650", "CalKitNumber", "3");
    registry.WriteString(RegistryHive::CurrentUser, "\\Software\\zl2650", "CalKitNumber", "4");
    EXPECT_EQ(registry.ReadString(RegistryHive::CurrentUser, "\\Software\\zl2650", "CalKitNumber"), "4");
    EXPECT_EQ(test::ReadText(home.Root() + "config/zl2650/registry.ini"),
              "[Software\\zl2650]\r\nCalKitNumber=4\r\n");
    EXPECT_EQ(registry.ReadString(RegistryHive::LocalMachine, "\\Software\\zl2650", "CalKitNumber"), std::nullopt);

    test::WriteText(home.Root() + "etc/registry.ini", "[Software\\zl2650]\nLanguage=RU\n");
    EXPECT_EQ(registry.ReadString(RegistryHive::LocalMachine, "\\Software\\zl2650", "Language"), "RU");
    EXPECT_EQ(registry.ReadString(RegistryHive::LocalMachine, "\\Software\\zl2650", "language"), std::nullopt);
}

TEST(IniRegistryTest, UnreadableHiveReadsAsMissing)
{
    test::TempDir dir;
    IniRegistry registry(dir.Path(), dir.File("user.ini")); // a folder is not a readable file
    EXPECT_EQ(registry.ReadString(RegistryHive::LocalMachine, "\\Software\\x", "Language"), std::nullopt);
}

// A registry.ini saved by an editor that puts a byte-order mark first lost
// its first section at the program's next write; the mark stays too.
TEST(IniRegistryTest, AByteOrderMarkKeepsTheFirstSectionAcrossAWrite)
{
    test::FreshHome home;
    MakeFolders(home.Root() + "config/zl2650");
    const std::string path = home.Root() + "config/zl2650/registry.ini";
    test::WriteText(path, "\xEF\xBB\xBF[Software\\zl2650]\r\nLanguage=RU\r\n\r\n[Other]\r\nx=1\r\n");
    IniRegistry registry;
    EXPECT_EQ(registry.ReadString(RegistryHive::CurrentUser, "\\Software\\zl2650", "Language"), "RU");
    registry.WriteString(RegistryHive::CurrentUser, "\\Software\\zl2650", "CalKitNumber", "3");
    EXPECT_EQ(test::ReadText(path),
              "\xEF\xBB\xBF[Software\\zl2650]\r\nLanguage=RU\r\nCalKitNumber=3\r\n\r\n[Other]\r\nx=1\r\n");
}

// Until the file lies there as a user's does, its last change older than
// the file system's clock tells apart: only then is a store of it kept.
void LetSettle(const std::string& path)
{
    for (int waited = 0; waited < 10'000 && !StampOf(path).value().settled; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// The lines of `count` keys, in the store's written form.
std::string Keys(int count)
{
    std::string text;
    char line[32];
    for (int k = 0; k < count; ++k)
        text.append(line, static_cast<size_t>(std::snprintf(line, sizeof line, "Key%07d=1\r\n", k)));
    return text;
}

// A large registry file in the written form with `inside` between the
// program's section's first lines and its kit number; the many other keys
// in the program's own section or in one of their own.
std::string LargeRegistry(bool keysInProgramSection, const std::string& tail = "CalKitNumber=5\r\n")
{
    constexpr int kKeys = 100'000;
    std::string text = "[Software\\zl2650]\r\nLanguage=RU\r\n";
    if (keysInProgramSection)
        text += Keys(kKeys);
    text += tail + "\r\n";
    if (!keysInProgramSection)
        text += "[Other]\r\n" + Keys(kKeys) + "\r\n";
    return text + "[Last]\r\nx=1\r\n\r\n";
}

std::optional<uint64_t> BytesReadSoFar()
{
    std::ifstream io("/proc/self/io");
    std::string name;
    uint64_t value = 0;
    while (io >> name >> value)
        if (name == "rchar:")
            return value;
    return std::nullopt;
}

ino_t InodeOf(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Where two long texts part, for a message shorter than the texts.
std::string Parting(const std::string& got, const std::string& expected)
{
    if (got == expected)
        return {};
    const auto at = static_cast<size_t>(
        std::mismatch(got.begin(), got.begin() + static_cast<long>(std::min(got.size(), expected.size())),
                      expected.begin())
            .first -
        got.begin());
    const size_t from = at < 40 ? 0 : at - 40;
    return "at byte " + std::to_string(at) + ": got \"" + got.substr(from, 80) + "\", expected \"" +
           expected.substr(from, 80) + "\"";
}

// Another program may date a file ahead of the clock (a copy from a machine
// whose clock runs ahead): its modification time a year from now.
void DateAYearAhead(const std::string& path)
{
    timespec times[2] = {{0, UTIME_OMIT}, {}};
    ::clock_gettime(CLOCK_REALTIME, &times[1]);
    times[1].tv_sec += 365 * 24 * 3600;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The start reads four values from the user's file, and each standard
// measurement writes the kit number back: a large file is read once for all
// of them, and a value it already holds is not written again, also when the
// file is dated ahead of the clock.
TEST(IniRegistryTest, AnUnchangedFileIsReadOnceAndAValueItHoldsIsNotWrittenAgain)
{
    for (const bool ahead : {false, true})
        for (const bool keysInProgramSection : {true, false}) {
            SCOPED_TRACE(std::string(keysInProgramSection ? "keys in the program's section"
                                                          : "keys in a section of their own") +
                         (ahead ? ", dated a year ahead" : ""));
            test::TempDir dir;
            const std::string user = dir.File("registry.ini");
            const std::string text = LargeRegistry(keysInProgramSection);
            test::WriteText(user, text);
            if (ahead)
                DateAYearAhead(user);
            const ino_t inode = InodeOf(user);
            LetSettle(user);
            const auto before = BytesReadSoFar();
            if (!before)
                GTEST_SKIP() << "no /proc/self/io here";

            IniRegistry registry(dir.File("machine.ini"), user);
            EXPECT_EQ(registry.ReadString(kMachine, kKey, "Language"), std::nullopt);
            EXPECT_EQ(registry.ReadString(kUser, kKey, "Language"), "RU");
            for (const char* name : {"VisaLibrary", "PowerSensorLibrary"}) {
                EXPECT_EQ(registry.ReadString(kUser, kKey, name), std::nullopt);
                EXPECT_EQ(registry.ReadString(kMachine, kKey, name), std::nullopt);
            }
            EXPECT_EQ(registry.ReadString(kUser, kKey, "CalKitNumber"), "5");
            registry.WriteString(kUser, kKey, "CalKitNumber", "5");
            registry.WriteString(kUser, kKey, "CalKitNumber", "5");

            EXPECT_LT(*BytesReadSoFar() - *before, text.size() * 3 / 2);
            EXPECT_EQ(InodeOf(user), inode);
            EXPECT_EQ(Parting(test::ReadText(user), text), "");
        }
}

// Another program changes the file after the registry read it; the next
// read finds the change, and a write keeps it, however little it shows in
// the file's size and times.
TEST(IniRegistryTest, AFileChangedByAnotherProgramIsReadAnewAndAWriteKeepsTheChange)
{
    const std::string initial = "[Software\\zl2650]\r\nCalKitNumber=5\r\nOwner=ab\r\n\r\n";
    const std::string sameSize = "[Software\\zl2650]\r\nCalKitNumber=7\r\nOwner=cd\r\n\r\n";
    const std::string grown = "[Software\\zl2650]\r\nCalKitNumber=12\r\nOwner=cd\r\n\r\n";
    auto inPlace = [](const std::string& path, const std::string& text) {
        const int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
        ::close(fd);
    };
    auto timesOf = [](const std::string& path) {
        struct stat st{};
        ::stat(path.c_str(), &st);
        return std::array<timespec, 2>{st.st_atim, st.st_mtim};
    };
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> change;
        std::string changed; // "" when the file is gone
    } cases[] = {
        {"grown", [&](const std::string& path) { test::WriteText(path, grown); }, grown},
        {"same size, in place", [&](const std::string& path) { inPlace(path, sameSize); }, sameSize},
        {"same size, in place, times put back",
         [&](const std::string& path) {
             const auto times = timesOf(path);
             inPlace(path, sameSize);
             ::utimensat(AT_FDCWD, path.c_str(), times.data(), 0);
         },
         sameSize},
        {"same size, renamed over it, times put back",
         [&](const std::string& path) {
             const auto times = timesOf(path);
             test::WriteText(path + ".new", sameSize);
             ::utimensat(AT_FDCWD, (path + ".new").c_str(), times.data(), 0);
             ASSERT_EQ(::rename((path + ".new").c_str(), path.c_str()), 0);
         },
         sameSize},
        {"removed", [](const std::string& path) { ::unlink(path.c_str()); }, ""},
    };
    auto kitIn = [](const std::string& text) -> std::optional<std::string> {
        const size_t at = text.find("CalKitNumber=");
        if (at == std::string::npos)
            return std::nullopt;
        return text.substr(at + 13, text.find('\r', at) - at - 13);
    };
    for (const Case& c : cases)
        for (const bool thenWrite : {false, true})
            for (const bool ahead : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (thenWrite ? ", then a write" : ", then a read") +
                             (ahead ? ", dated a year ahead" : ""));
                test::TempDir dir;
                const std::string user = dir.File("registry.ini");
                test::WriteText(user, initial);
                if (ahead)
                    DateAYearAhead(user);
                LetSettle(user);
                IniRegistry registry(dir.File("machine.ini"), user);
                ASSERT_EQ(registry.ReadString(kUser, kKey, "CalKitNumber"), "5");
                c.change(user);
                if (!thenWrite) {
                    EXPECT_EQ(registry.ReadString(kUser, kKey, "CalKitNumber"), kitIn(c.changed));
                    continue;
                }
                registry.WriteString(kUser, kKey, "Language", "RU");
                const std::string expected = c.changed.empty()
                                                 ? "[Software\\zl2650]\r\nLanguage=RU\r\n"
                                                 : c.changed.substr(0, c.changed.size() - 2) + "Language=RU\r\n\r\n";
                EXPECT_EQ(test::ReadText(user), expected);
                EXPECT_EQ(registry.ReadString(kUser, kKey, "CalKitNumber"), kitIn(c.changed));
            }
}

// A write of the kit number into a large file: every line of the file stays
// in its place, the kit number's own too, where only the value changes: the
// last line of its name, which a read finds; names that only begin or end
// like it stay.
TEST(IniRegistryTest, EveryLineOfALargeFileSurvivesAWrite)
{
    auto around = [](const std::string& value) {
        return "CalKitNumber=5\r\nCalKitNumberOld=3\r\nXCalKitNumber=1\r\na line without a name\r\n"
               "CalKitNumber=" + value + "\r\n=empty name\r\n";
    };
    for (const bool keysInProgramSection : {true, false})
        for (const std::string value : {"7", "123456789"}) {
            SCOPED_TRACE(std::string(keysInProgramSection ? "keys in the program's section" : "keys of their own") +
                         ", value " + value);
            test::TempDir dir;
            const std::string user = dir.File("registry.ini");
            test::WriteText(user, LargeRegistry(keysInProgramSection, around("6")));
            LetSettle(user);
            IniRegistry registry(dir.File("machine.ini"), user);
            ASSERT_EQ(registry.ReadString(kUser, kKey, "CalKitNumber"), "6");
            registry.WriteString(kUser, kKey, "CalKitNumber", value);
            EXPECT_EQ(Parting(test::ReadText(user), LargeRegistry(keysInProgramSection, around(value))), "");
            EXPECT_EQ(registry.ReadString(kUser, kKey, "CalKitNumber"), value);
            EXPECT_EQ(registry.ReadString(kUser, kKey, "XCalKitNumber"), "1");
        }
}

// The names in a folder, sorted.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Someone who may write into a shared settings folder planted a link named
// registry.ini to a private file of the user's: the program took that
// file's values, and its next kit write left every byte of it, readable by
// all, in a new file in the link's place. A link is read, as it is written
// through, only when it is ours or the folder owner's; another's reads as no
// file, and a write puts in its place a new file of the umask's mode that
// holds the one value. Planting another user's link needs root.
TEST(IniRegistryTest, ALinkSomeoneElsePutInTheSettingsFolderIsNeitherReadNorCopied)
{
    const uid_t other = ::geteuid() + 4242;
    struct Case {
        const char* name;
        mode_t folderMode;
        bool linkIsTheirs;
        bool folderIsTheirs;
        bool followed;
    } cases[] = {
        {"another's link in a shared sticky folder", 01777, true, false, false},
        {"another's link in a folder all may write", 0777, true, false, false},
        {"the folder owner's link", 01777, true, true, true},
        {"our own link", 01777, false, false, true},
    };
    const std::string secret = "[Software\\zl2650]\r\nLanguage=RU\r\nSecret=xyzzy\r\n";
    auto modeOf = [](const std::string& path) {
        struct stat st{};
        return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };
    for (const mode_t mask : {022, 077})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (mask == 022 ? ", umask 022" : ", umask 077"));
            const mode_t savedMask = ::umask(mask);
            const struct Restore {
                mode_t mask;
                ~Restore() { ::umask(mask); }
            } restore{savedMask};
            test::TempDir dir;
            const std::string folder = dir.File("settings/");
            ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
            ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
            const std::string mine = dir.File("private.ini");
            test::WriteText(mine, secret);
            ASSERT_EQ(::chmod(mine.c_str(), 0600), 0);
            const std::string user = folder + "registry.ini";
            ASSERT_EQ(::symlink(mine.c_str(), user.c_str()), 0);
            if (c.linkIsTheirs && ::lchown(user.c_str(), other, static_cast<gid_t>(-1)) != 0)
                GTEST_SKIP() << "only root plants another user's link";
            if (c.folderIsTheirs) {
                ASSERT_EQ(::chown(folder.c_str(), other, static_cast<gid_t>(-1)), 0);
            }

            IniRegistry registry(dir.File("machine.ini"), user);
            EXPECT_EQ(registry.ReadString(kUser, kKey, "Language"),
                      c.followed ? std::optional<std::string>("RU") : std::nullopt);
            EXPECT_EQ(registry.ReadString(kUser, kKey, "Secret"),
                      c.followed ? std::optional<std::string>("xyzzy") : std::nullopt);
            registry.WriteString(kUser, kKey, "CalKitNumber", "3");

            EXPECT_EQ(std::filesystem::is_symlink(user), c.followed);
            if (c.followed) {
                EXPECT_EQ(test::ReadText(mine), secret + "CalKitNumber=3\r\n");
            } else {
                EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(user)));
                EXPECT_EQ(test::ReadText(user), "[Software\\zl2650]\r\nCalKitNumber=3\r\n");
                EXPECT_EQ(modeOf(user), 0666u & ~mask);
                EXPECT_EQ(test::ReadText(mine), secret);
            }
            EXPECT_EQ(modeOf(mine), 0600u);
            EXPECT_EQ(registry.ReadString(kUser, kKey, "CalKitNumber"), "3");
            EXPECT_EQ(registry.ReadString(kUser, kKey, "Secret"),
                      c.followed ? std::optional<std::string>("xyzzy") : std::nullopt);
            EXPECT_EQ(Names(folder), std::vector<std::string>{"registry.ini"});
        }
}

// Another program at the moment a write's file takes the place of the one
// there: `act` runs before each rename of the write (counted from 1), given
// where it goes; the rename is then made, or refused as a file system
// without the exchange refuses it.
class AtTheSwap {
public:
    AtTheSwap(std::function<void(int call, const std::string& target)> act, bool exchangeOffered)
    {
        SetRewriteRenameForTests([this, act = std::move(act), exchangeOffered](const std::string& from,
                                                                               const std::string& to, unsigned flags) {
            act(++calls, to);
            if (flags != 0 && !exchangeOffered) {
                errno = EINVAL;
                return -1;
            }
            return RenameAt2(from, to, flags);
        });
    }
    ~AtTheSwap() { SetRewriteRenameForTests(nullptr); }
    AtTheSwap(const AtTheSwap&) = delete;
    AtTheSwap& operator=(const AtTheSwap&) = delete;

    int calls = 0;
};

void RenameInto(const std::string& path, const std::string& text)
{
    test::WriteText(path + ".other", text);
    ASSERT_EQ(::rename((path + ".other").c_str(), path.c_str()), 0);
}

// Another program changed registry.ini while a kit write was under way (in
// a large file it takes seconds); the write, made from what it had read,
// put the old text back. The write's file takes the place of the version it
// read and of no other: where the file system offers the exchange, the
// write learns which version it displaced and gives another program's back
// at once; elsewhere it checks just before the rename. Then it sets the one
// value in the file as it lies. Each case changes the file at the last
// moment before the write's file goes in, once; the file read had settled,
// or had just changed (then even a change in the same tick of the clock is
// seen).
TEST(IniRegistryTest, AChangeAnotherProgramMakesAtTheLastMomentOfAWriteIsKept)
{
    enum How { kInPlace, kRenamedOver, kRemoved };
    struct Case {
        const char* name;
        How how;
        std::string z; // the other program's new value
    } cases[] = {
        {"in place, the same size", kInPlace, "9"},
        {"in place, grown", kInPlace, "12345"},
        {"renamed over it", kRenamedOver, "9"},
        {"removed", kRemoved, ""},
    };
    auto text = [](const std::string& kit, const std::string& z, bool large) {
        return "[Software\\zl2650]\r\nCalKitNumber=" + kit + "\r\n\r\n[Other]\r\n" + (large ? Keys(100'000) : "") +
               "Z=" + z + "\r\n\r\n";
    };
    for (const bool exchangeOffered : {true, false})
        for (const Case& c : cases)
            for (const bool large : {false, true})
                for (const bool settled : {true, false}) {
                    SCOPED_TRACE(std::string(c.name) + (large ? ", large" : ", small") +
                                 (settled ? ", settled" : ", just changed") +
                                 (exchangeOffered ? "" : ", no exchange"));
                    test::TempDir dir;
                    const std::string user = dir.File("registry.ini");
                    test::WriteText(user, text("5", "1", large));
                    if (settled)
                        LetSettle(user);
                    IniRegistry registry(dir.File("machine.ini"), user);
                    ASSERT_EQ(registry.ReadString(kUser, kKey, "CalKitNumber"), "5");
                    AtTheSwap swap(
                        [&](int call, const std::string&) {
                            if (call > 1)
                                return;
                            const std::string changed = text("5", c.z, large);
                            if (c.how == kInPlace)
                                test::WriteText(user, changed);
                            else if (c.how == kRenamedOver)
                                RenameInto(user, changed);
                            else
                                ASSERT_EQ(::unlink(user.c_str()), 0);
                        },
                        exchangeOffered);

                    registry.WriteString(kUser, kKey, "CalKitNumber", "3");

                    EXPECT_GT(swap.calls, 1) << "the change was not met";
                    EXPECT_EQ(Parting(test::ReadText(user), c.how == kRemoved
                                                                ? "[Software\\zl2650]\r\nCalKitNumber=3\r\n"
                                                                : text("3", c.z, large)),
                              "");
                    EXPECT_EQ(registry.ReadString(kUser, "\\Other", "Z"),
                              c.how == kRemoved ? std::nullopt : std::optional<std::string>(c.z));
                    EXPECT_EQ(registry.ReadString(kUser, kKey, "CalKitNumber"), "3");
                    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"registry.ini"});
                }
}

// Another program renames a new version in at the last moment, and again
// while the write gives it back the version it displaced: the newest goes
// back in its place, and the value is set in it. The file keeps its mode.
TEST(IniRegistryTest, AVersionRenamedInWhileTheWriteGivesAnotherBackIsKept)
{
    test::TempDir dir;
    const std::string user = dir.File("registry.ini");
    auto version = [](const std::string& kit, int z) {
        return "[Software\\zl2650]\r\nCalKitNumber=" + kit + "\r\n\r\n[Other]\r\nZ=" + std::to_string(z) + "\r\n";
    };
    test::WriteText(user, version("5", 0));
    ASSERT_EQ(::chmod(user.c_str(), 0640), 0);
    IniRegistry registry(dir.File("machine.ini"), user);
    AtTheSwap swap(
        [&](int call, const std::string&) {
            if (call <= 2) {
                RenameInto(user, version("5", call));
                ASSERT_EQ(::chmod(user.c_str(), 0640), 0);
            }
        },
        true);

    registry.WriteString(kUser, kKey, "CalKitNumber", "3");

    EXPECT_EQ(test::ReadText(user), version("3", 2));
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"registry.ini"});
    struct stat st{};
    ASSERT_EQ(::stat(user.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A file that another program changes again before every attempt ends is
// not written over: after a few attempts the write is refused with its
// reason, and the other program's last text stays, with no file of the
// write's beside it.
TEST(IniRegistryTest, AWriteOverAFileThatKeepsChangingIsRefusedAndTheChangesStay)
{
    for (const bool exchangeOffered : {true, false}) {
        SCOPED_TRACE(exchangeOffered ? "exchange" : "no exchange");
        test::TempDir dir;
        const std::string user = dir.File("registry.ini");
        test::WriteText(user, "[Software\\zl2650]\r\nCalKitNumber=5\r\n\r\n[Other]\r\nZ=0\r\n");
        int changes = 0;
        std::string last;
        IniRegistry registry(dir.File("machine.ini"), user);
        // Each time the write's file is about to replace the other program's.
        AtTheSwap swap(
            [&](int, const std::string& target) {
                if (test::ReadText(target).find("CalKitNumber=3") != std::string::npos)
                    return;
                last = "[Software\\zl2650]\r\nCalKitNumber=5\r\n\r\n[Other]\r\nZ=" + std::to_string(++changes) + "\r\n";
                test::WriteText(user, last);
            },
            exchangeOffered);
        try {
            registry.WriteString(kUser, kKey, "CalKitNumber", "3");
            ADD_FAILURE() << "written over a file that kept changing";
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Cannot replace file (changed by another program while it was written): " + user);
            EXPECT_EQ(e.path(), user);
        }
        EXPECT_GT(changes, 1) << "not tried again";
        EXPECT_EQ(test::ReadText(user), last);
        EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"registry.ini"});
        EXPECT_EQ(registry.ReadString(kUser, "\\Other", "Z"), std::to_string(changes));
        EXPECT_EQ(registry.ReadString(kUser, kKey, "CalKitNumber"), "5");
    }
}

// Another program renames a new version of registry.ini into place every
// two milliseconds, each with its next edit, while the program writes its
// kit number again and again: the program's writes built on an older
// version put it back now and then. Before each rename the other program
// finds its last edit in the file, in its own version or in one the program
// built on it; once it has stopped, the program's next write sets the kit
// number on top of its last version.
TEST(IniRegistryTest, AnotherProgramRenamingItsVersionsInLosesNoEdit)
{
    test::TempDir dir;
    const std::string user = dir.File("registry.ini");
    const std::string keys = "[Other]\r\n" + Keys(2000);
    auto version = [&keys](int edit) { return keys + "Edit=" + std::to_string(edit) + "\r\n"; };
    constexpr int kVersions = 1000;
    test::WriteText(user, version(0));
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        // The other program: only system calls and its own strings.
        int lost = 0;
        for (int edit = 1; edit <= kVersions; ++edit) {
            const std::string now = test::ReadText(user);
            const size_t at = now.find("Edit=");
            if (at == std::string::npos || std::atoi(now.c_str() + at + 5) != edit - 1)
                ++lost;
            const std::string next = version(edit);
            const std::string temporary = user + ".other";
            const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || ::write(fd, next.data(), next.size()) != static_cast<ssize_t>(next.size()) ||
                ::close(fd) != 0 || ::rename(temporary.c_str(), user.c_str()) != 0)
                ::_exit(2);
            ::usleep(2000);
        }
        ::_exit(::write(report[1], &lost, sizeof lost) == sizeof lost ? 0 : 2);
    }
    ::close(report[1]);
    IniRegistry registry(dir.File("machine.ini"), user);
    int writes = 0;
    int status = 0;
    while (::waitpid(other, &status, WNOHANG) == 0) {
        try {
            registry.WriteString(kUser, kKey, "CalKitNumber", std::to_string(writes % 12));
        } catch (const FileError&) {
            // Given up against a file that kept changing: the other program's stays.
        }
        ++writes;
    }
    int lost = -1;
    EXPECT_EQ(::read(report[0], &lost, sizeof lost), static_cast<ssize_t>(sizeof lost));
    ::close(report[0]);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other program failed";
    EXPECT_EQ(lost, 0) << "of " << kVersions << " edits, while the program wrote " << writes << " times";

    registry.WriteString(kUser, kKey, "CalKitNumber", "7");
    EXPECT_EQ(registry.ReadString(kUser, "\\Other", "Edit"), std::to_string(kVersions));
    EXPECT_EQ(registry.ReadString(kUser, kKey, "CalKitNumber"), "7");
    EXPECT_EQ(test::ReadText(user).substr(0, version(kVersions).size()), version(kVersions));
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"registry.ini"});
}

// The program killed in a kit write to a large registry.ini, before the
// write's file went in, left that file beside it for good: the next kit
// write removes it. Another program that renamed new versions in while the
// write gave each displaced one back had its last version left under the
// write's temporary name, where it was taken for what a killed write
// leaves: it is kept aside as "registry.ini.kept-" and six letters or
// digits, and stays through later writes.
TEST(IniRegistryTest, WhatAKilledWriteLeftGoesAndAVersionKeptAsideStays)
{
    test::TempDir dir;
    const std::string user = dir.File("registry.ini");
    test::WriteText(user, LargeRegistry(false));
    {
        test::HeldChild killed([&](const std::function<void()>& hold) {
            SetRewriteRenameForTests([&](const std::string& from, const std::string& to, unsigned flags) {
                hold();
                return RenameAt2(from, to, flags);
            });
            IniRegistry registry(dir.File("machine.ini"), user);
            registry.WriteString(kUser, kKey, "CalKitNumber", "3");
        });
        ASSERT_TRUE(killed.Held());
        killed.Kill();
    }
    ASSERT_EQ(Names(dir.Path()).size(), 2u) << "the killed write left nothing";
    ASSERT_EQ(test::ReadText(user), LargeRegistry(false));

    auto version = [](int z) { return "[Software\\zl2650]\r\nCalKitNumber=5\r\n\r\n[Other]\r\nZ=" + std::to_string(z) + "\r\n"; };
    IniRegistry registry(dir.File("machine.ini"), user);
    std::string kept;
    {
        // Before each of the write's renames until it has given up one.
        AtTheSwap swap(
            [&](int call, const std::string&) {
                if (call <= 17)
                    RenameInto(user, version(call));
            },
            true);
        registry.WriteString(kUser, kKey, "CalKitNumber", "4");
        const std::vector<std::string> names = Names(dir.Path());
        ASSERT_EQ(names.size(), 2u);
        kept = names.front() == "registry.ini" ? names.back() : names.front();
    }
    EXPECT_EQ(kept.substr(0, 18), "registry.ini.kept-");
    EXPECT_EQ(kept.size(), 24u);
    const std::string keptText = test::ReadText(dir.File(kept));
    int keptVersion = 0;
    for (int z = 1; z <= 17; ++z)
        if (keptText == version(z))
            keptVersion = z;
    EXPECT_GT(keptVersion, 0) << "not a version of the other program: " << keptText.substr(0, 80);
    EXPECT_EQ(registry.ReadString(kUser, kKey, "CalKitNumber"), "4");
    EXPECT_NE(registry.ReadString(kUser, "\\Other", "Z").value_or(""), std::to_string(keptVersion));

    registry.WriteString(kUser, kKey, "CalKitNumber", "6");
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"registry.ini", kept}));
    EXPECT_EQ(test::ReadText(dir.File(kept)), keptText);
}

// Another copy of the program starts while a kit write gives another
// program's version back from under the write's temporary name: that
// version is no file left behind, and goes back with its edit.
TEST(IniRegistryTest, AVersionOnItsWayBackIsNotTakenForLeftBehindByAnotherStart)
{
    test::TempDir dir;
    const std::string user = dir.File("registry.ini");
    auto version = [](const std::string& kit, int z) {
        return "[Software\\zl2650]\r\nCalKitNumber=" + kit + "\r\n\r\n[Other]\r\nZ=" + std::to_string(z) + "\r\n";
    };
    test::WriteText(user, version("5", 0));
    IniRegistry registry(dir.File("machine.ini"), user);
    AtTheSwap swap(
        [&](int call, const std::string&) {
            if (call == 1)
                RenameInto(user, version("5", 1));
            else if (call == 2)
                RemoveLeftTemporaries(std::vector<std::string>{dir.Path()});
        },
        true);

    registry.WriteString(kUser, kKey, "CalKitNumber", "3");

    EXPECT_GT(swap.calls, 2);
    EXPECT_EQ(test::ReadText(user), version("3", 1));
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"registry.ini"});
}

// The refusal is told in the interface's language in the window and in
// English to a client on the bus (a kit selection writes the registry).
TEST(IniRegistryTest, TheRefusedWriteIsWordedForTheWindowAndInEnglishForTheBus)
{
    test::TempDir dir;
    const std::string user = dir.File("registry.ini");
    test::WriteText(user, "[Software\\zl2650]\r\nCalKitNumber=5\r\n");
    int calls = 0;
    IniRegistry registry(dir.File("machine.ini"), user);
    AtTheSwap swap(
        [&](int, const std::string& target) {
            if (test::ReadText(target).find("CalKitNumber=3") == std::string::npos)
                test::WriteText(user, "[Software\\zl2650]\r\nCalKitNumber=5\r\nZ=" + std::to_string(++calls) + "\r\n");
        },
        true);
    SetPlatformTextLanguage([] { return false; });
    const struct English {
        ~English() { SetPlatformTextLanguage(nullptr); }
    } english;
    try {
        registry.WriteString(kUser, kKey, "CalKitNumber", "3");
        ADD_FAILURE() << "written over a file that kept changing";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Не удаётся заменить файл (его изменила другая программа во время записи): " + user);
        EXPECT_EQ(std::string(e.English()),
                  "Cannot replace file (changed by another program while it was written): " + user);
    }
}

} // namespace
} // namespace zl
