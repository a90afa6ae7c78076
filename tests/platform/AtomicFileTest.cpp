#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zl {
namespace {

size_t EntriesIn(const std::string& folder)
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

TEST(AtomicFileTest, ReplacesWholeFileAndLeavesNoTemporaries)
{
    test::TempDir dir;
    std::string path = dir.File("a.cfg");
    WriteFileAtomic(path, "first version, longer text\r\n");
    WriteFileAtomic(path, "second");
    EXPECT_EQ(ReadFileBytes(path), "second");
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

TEST(AtomicFileTest, FailedWriteKeepsOldStateAndNamesThePath)
{
    test::TempDir dir;
    // A non-empty folder at the target cannot be replaced by a file.
    std::string target = dir.File("busy");
    std::filesystem::create_directories(target + "/inner");
    try {
        WriteFileAtomic(target, "data");
        FAIL() << "expected FileError";
    } catch (const FileError& e) {
        EXPECT_EQ(e.path(), target);
        EXPECT_NE(std::string(e.what()).find(target), std::string::npos);
    }
    EXPECT_TRUE(std::filesystem::is_directory(target + "/inner"));
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);

    EXPECT_THROW(WriteFileAtomic(dir.File("missing/folder/x.cfg"), "data"), FileError);
}

TEST(AtomicFileTest, ReadAndRemove)
{
    test::TempDir dir;
    EXPECT_THROW(ReadFileBytes(dir.File("none")), FileError);
    EXPECT_NO_THROW(RemoveFile(dir.File("none")));
    std::string binary("a\0b\r\n", 5);
    WriteFileAtomic(dir.File("bin"), binary);
    EXPECT_EQ(ReadFileBytes(dir.File("bin")), binary);
    RemoveFile(dir.File("bin"));
    EXPECT_FALSE(std::filesystem::exists(dir.File("bin")));
}

// A file made piece by piece, in pieces smaller and larger than the writer's
// buffer, comes out whole; a writer dropped before Commit leaves the old
// file as it was and no temporary file.
TEST(AtomicFileTest, AFileWrittenInPiecesIsWholeAndADroppedWriterChangesNothing)
{
    test::TempDir dir;
    const std::string path = dir.File("a.cfg");
    std::string expected;
    {
        AtomicFileWriter file(path);
        for (size_t i = 0; i < 200; ++i) {
            const std::string piece(i * i * 37 % 70000 + (i == 100 ? size_t{3} << 20 : 0),
                                    static_cast<char>('a' + i % 26));
            file.Write(piece);
            expected += piece;
        }
        file.Commit();
    }
    EXPECT_EQ(ReadFileBytes(path), expected);
    {
        AtomicFileWriter file(path);
        file.Write("never committed");
    }
    EXPECT_EQ(ReadFileBytes(path), expected);
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

std::string Octal(unsigned mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", mode);
    return text;
}

std::set<std::string> Listing(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The permission bits in octal, "none" without a file.
std::string ModeOf(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? Octal(st.st_mode & 07777) : "none";
}

std::string LinkText(const std::string& path)
{
    std::error_code error;
    return std::filesystem::read_symlink(path, error).string();
}

// Whether this process could open the file for writing where it stands.
bool WritableInPlace(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
}

struct UmaskHold {
    explicit UmaskHold(mode_t mask) : saved(::umask(mask)) {}
    ~UmaskHold() { ::umask(saved); }
    mode_t saved;
};

TEST(AtomicFileTest, ANewFileTakesTheUsualModeOfTheUmask)
{
    test::TempDir dir;
    for (const mode_t mask : {022, 077, 002, 027}) {
        SCOPED_TRACE(Octal(mask));
        const UmaskHold hold(mask);
        const std::string path = dir.File("new" + std::to_string(mask));
        WriteFileAtomic(path, "x");
        EXPECT_EQ(ModeOf(path), Octal(0666u & ~mask));
    }
}

// A private file saved over stayed readable by everyone.
TEST(AtomicFileTest, AnExistingFileKeepsItsPermissionBitsAndGroup)
{
    test::TempDir dir;
    const UmaskHold hold(022);
    const std::string path = dir.File("registry.ini");
    for (const unsigned mode : {0600u, 0640u, 0604u, 0660u, 0700u, 0666u}) {
        SCOPED_TRACE(Octal(mode));
        WriteFileAtomic(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        WriteFileAtomic(path, "new " + std::to_string(mode));
        EXPECT_EQ(ModeOf(path), Octal(mode));
        EXPECT_EQ(ReadFileBytes(path), "new " + std::to_string(mode));
        AtomicFileWriter pieces(path);
        pieces.Write("in pieces");
        pieces.Commit();
        EXPECT_EQ(ModeOf(path), Octal(mode));
    }

    // A group other than the one new files get: root may give any, others
    // one of their own.
    std::optional<gid_t> other;
    if (::geteuid() == 0) {
        other = ::getegid() + 4242;
    } else {
        std::vector<gid_t> groups(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
        groups.resize(static_cast<size_t>(std::max(::getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
        for (const gid_t g : groups)
            if (g != ::getegid())
                other = g;
    }
    if (other && ::chown(path.c_str(), static_cast<uid_t>(-1), *other) == 0) {
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        WriteFileAtomic(path, "group kept");
        struct stat st{};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_gid, *other);
        EXPECT_EQ(ModeOf(path), "0640");
    }
}

// A save over a link left a plain file in its place and the file it named
// as it was. Each link is followed to the end, a relative one from its own
// folder; the file at the end is written beside itself with its mode, and
// every link stays.
TEST(AtomicFileTest, ALinkIsWrittenThroughToTheFileAtItsEndAndStays)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links; // link below the root, what it holds
        std::string target;                                     // below the root
        bool targetExists;
    } cases[] = {
        {"absolute", {{"a/x.cfg", "@b/x.cfg"}}, "b/x.cfg", true},
        {"relative", {{"a/x.cfg", "../b/x.cfg"}}, "b/x.cfg", true},
        {"chain, each relative to its own folder",
         {{"a/x.cfg", "../b/hop.cfg"}, {"b/hop.cfg", "c/x.cfg"}},
         "b/c/x.cfg",
         true},
        {"chain through the same folder", {{"a/x.cfg", "y.cfg"}, {"a/y.cfg", "@b/x.cfg"}}, "b/x.cfg", true},
        {"dangling, its folder there", {{"a/x.cfg", "../b/new.cfg"}}, "b/new.cfg", false},
    };
    const UmaskHold hold(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string root = dir.Path();
        for (const char* folder : {"a", "b", "b/c"})
            std::filesystem::create_directories(root + folder);
        if (c.targetExists) {
            test::WriteText(root + c.target, "old");
            ASSERT_EQ(::chmod((root + c.target).c_str(), 0640), 0);
        }
        for (const auto& [link, text] : c.links)
            ASSERT_EQ(::symlink((text[0] == '@' ? root + text.substr(1) : text).c_str(), (root + link).c_str()), 0);
        std::vector<std::string> linkTexts;
        for (const auto& link : c.links)
            linkTexts.push_back(LinkText(root + link.first));
        const std::set<std::string> a = Listing(root + "a"), b = Listing(root + "b"), bc = Listing(root + "b/c");

        WriteFileAtomic(root + "a/x.cfg", "new");

        for (size_t i = 0; i < c.links.size(); ++i)
            EXPECT_EQ(LinkText(root + c.links[i].first), linkTexts[i]) << c.links[i].first;
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(root + c.target)));
        EXPECT_EQ(test::ReadText(root + c.target), "new");
        EXPECT_EQ(ModeOf(root + c.target), c.targetExists ? "0640" : "0644");
        std::set<std::string> made = c.target.rfind("b/c/", 0) == 0 ? bc : b;
        if (!c.targetExists)
            made.insert(c.target.substr(c.target.rfind('/') + 1));
        EXPECT_EQ(Listing(root + "a"), a);
        EXPECT_EQ(Listing(root + (c.target.rfind("b/c/", 0) == 0 ? "b/c" : "b")), made);
    }
}

// Someone who may write into a shared folder could plant a link there and
// aim the user's next save at a file of the user's. A link is followed only
// where the kernel follows one in such a folder: ours, or the folder
// owner's; another is replaced as before. Planting another user's link
// needs root.
TEST(AtomicFileTest, ALinkSomeoneElsePutInTheFolderIsReplacedNotFollowed)
{
    const uid_t other = ::geteuid() + 4242;
    struct Case {
        const char* name;
        bool folderIsTheirs;
        bool followed;
    } cases[] = {{"in our folder", false, false}, {"in their own folder", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        std::filesystem::create_directories(dir.File("shared"));
        const std::string victim = dir.File("victim.txt");
        const std::string path = dir.File("shared/temp.png");
        test::WriteText(victim, "keep me");
        ASSERT_EQ(::symlink(victim.c_str(), path.c_str()), 0);
        if (::lchown(path.c_str(), other, static_cast<gid_t>(-1)) != 0)
            GTEST_SKIP() << "only root plants another user's link";
        if (c.folderIsTheirs) {
            ASSERT_EQ(::chown(dir.File("shared").c_str(), other, static_cast<gid_t>(-1)), 0);
        }

        WriteFileAtomic(path, "picture");

        EXPECT_EQ(std::filesystem::is_symlink(path), c.followed);
        EXPECT_EQ(test::ReadText(victim), c.followed ? "picture" : "keep me");
        EXPECT_EQ(test::ReadText(path), "picture");
        EXPECT_EQ(Listing(dir.File("shared")), std::set<std::string>{"temp.png"});
    }
}

// Run without the right to pass over file modes (as a user, or as root in
// tests), a file of mode 444 was replaced, since a rename asks only the
// folder. A file that could not be written in place is now refused with the
// writer's message, and stays as it was; one that could (root's, as root)
// is written and keeps its mode.
TEST(AtomicFileTest, AFileThatCannotBeWrittenInPlaceIsNotReplaced)
{
    struct Case {
        const char* name;
        unsigned mode;
        bool throughLink;
    } cases[] = {{"444", 0444, false}, {"400", 0400, false}, {"555", 0555, false}, {"444 through a link", 0444, true}};
    for (const bool mayOverride : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (mayOverride ? ", with the process's own rights" : ", held"));
            test::TempDir dir;
            std::filesystem::create_directories(dir.File("kept"));
            const std::string file = dir.File("kept/state.cfg");
            const std::string path = c.throughLink ? dir.File("state.cfg") : file;
            test::WriteText(file, "old");
            ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
            if (c.throughLink) {
                ASSERT_EQ(::symlink("kept/state.cfg", path.c_str()), 0);
            }
            const std::set<std::string> top = Listing(dir.Path()), kept = Listing(dir.File("kept"));

            std::optional<test::FileModesHold> held;
            if (!mayOverride)
                held.emplace();
            const bool inPlace = WritableInPlace(file);
            if (!mayOverride) {
                ASSERT_FALSE(inPlace) << "the test needs a process that meets file modes";
            }
            try {
                WriteFileAtomic(path, "new");
                EXPECT_TRUE(inPlace) << "written though a write in place fails";
            } catch (const FileError& e) {
                EXPECT_FALSE(inPlace) << e.what();
                EXPECT_EQ(std::string(e.what()), "Cannot write file (Permission denied): " + path);
            }
            if (!inPlace) {
                EXPECT_THROW(AtomicFileWriter{path}, FileError);
            }
            held.reset();

            EXPECT_EQ(test::ReadText(file), inPlace ? "new" : "old");
            EXPECT_EQ(ModeOf(file), Octal(c.mode));
            if (c.throughLink) {
                EXPECT_EQ(LinkText(path), "kept/state.cfg");
            }
            EXPECT_EQ(Listing(dir.Path()), top);
            EXPECT_EQ(Listing(dir.File("kept")), kept);
        }
    }
}

// Whatever stops a write, the old file stays and no temporary file is left
// beside it, nor beside the file a link names.
TEST(AtomicFileTest, AFailedWriteLeavesNoTemporaryFile)
{
    struct SizeLimit {
        SizeLimit()
        {
            ::getrlimit(RLIMIT_FSIZE, &saved);
            oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = saved;
            small.rlim_cur = 4096;
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
        ~SizeLimit()
        {
            ::setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, oldHandler);
        }
        rlimit saved{};
        void (*oldHandler)(int) = nullptr;
    };
    const std::string large(size_t{3} << 20, 'x');
    struct Case {
        const char* name;
        bool throughLink;
        std::function<void(const std::string& path)> fail;
    } cases[] = {
        {"the bytes do not fit", false,
         [&](const std::string& path) {
             const SizeLimit limit;
             WriteFileAtomic(path, large);
         }},
        {"the bytes do not fit, through a link", true,
         [&](const std::string& path) {
             const SizeLimit limit;
             WriteFileAtomic(path, large);
         }},
        {"a piece does not fit", true,
         [&](const std::string& path) {
             const SizeLimit limit;
             AtomicFileWriter file(path);
             file.Write(large);
             file.Commit();
         }},
        {"not writable", true,
         [&](const std::string& path) {
             ::chmod(std::filesystem::canonical(path).c_str(), 0444);
             const test::FileModesHold held;
             WriteFileAtomic(path, "new");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        std::filesystem::create_directories(dir.File("kept"));
        const std::string file = dir.File("kept/a.cfg");
        const std::string path = c.throughLink ? dir.File("a.cfg") : file;
        test::WriteText(file, "old");
        if (c.throughLink) {
            ASSERT_EQ(::symlink(file.c_str(), path.c_str()), 0);
        }
        const std::set<std::string> top = Listing(dir.Path()), kept = Listing(dir.File("kept"));
        EXPECT_THROW(c.fail(path), FileError);
        EXPECT_EQ(test::ReadText(file), "old");
        EXPECT_EQ(Listing(dir.Path()), top);
        EXPECT_EQ(Listing(dir.File("kept")), kept);
    }

    // Links that lead nowhere a file can be made: nothing is made.
    struct Dead {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;
    } dead[] = {{"its folder missing", {{"a.cfg", "missing/a.cfg"}}},
                {"a loop", {{"a.cfg", "b.cfg"}, {"b.cfg", "a.cfg"}}}};
    for (const Dead& d : dead) {
        SCOPED_TRACE(d.name);
        test::TempDir dir;
        for (const auto& [link, text] : d.links)
            ASSERT_EQ(::symlink(text.c_str(), dir.File(link).c_str()), 0);
        const std::set<std::string> top = Listing(dir.Path());
        EXPECT_THROW(WriteFileAtomic(dir.File("a.cfg"), "new"), FileError);
        EXPECT_EQ(Listing(dir.Path()), top);
        EXPECT_EQ(LinkText(dir.File("a.cfg")), d.links[0].second);
    }
}

} // namespace
} // namespace zl
