#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "tests/support/HeldChild.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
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

// What stands at a name, told apart from anything put in its place.
struct Node {
    mode_t kind = 0;
    ino_t inode = 0;
    dev_t device = 0; // a device node's numbers
    bool operator==(const Node&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Node& node)
{
    return out << "kind " << Octal(node.kind >> 12) << ", inode " << node.inode << ", device " << node.device;
}

std::optional<Node> NodeAt(const std::string& path)
{
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    return Node{st.st_mode & S_IFMT, st.st_ino, st.st_rdev};
}

// The test's own null device, in its own folder; only root may make one.
bool MakeNullDevice(const std::string& path)
{
    return ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
}

bool MakeSocket(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::copy(path.begin(), path.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}

// A save through a link to /dev/null (as root) turned the device into a
// plain file; one to a FIFO replaced the FIFO. Only a regular file is
// replaced: anything else at the end of the links is refused with the
// reader's words for it, and it, the links and both folders stay as they
// were, whether the bytes come whole or in pieces.
TEST(AtomicFileTest, AnythingButARegularFileAtTheEndIsRefusedAndLeftAsItIs)
{
    struct Kind {
        const char* name;
        std::function<bool(const std::string& path)> make;
    } kinds[] = {
        {"a character device", MakeNullDevice},
        {"a FIFO", [](const std::string& path) { return ::mkfifo(path.c_str(), 0666) == 0; }},
        {"a socket", MakeSocket},
        {"an empty folder", [](const std::string& path) { return ::mkdir(path.c_str(), 0755) == 0; }},
        {"a folder with a file",
         [](const std::string& path) {
             return ::mkdir(path.c_str(), 0755) == 0 && (test::WriteText(path + "/inside", "x"), true);
         }},
    };
    struct Way {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links; // link below the root, what it holds
    } ways[] = {
        {"at the name", {}},
        {"at the end of a link", {{"a/x.cfg", "../b/node"}}},
        {"at the end of two links", {{"a/x.cfg", "@a/hop"}, {"a/hop", "../b/node"}}},
    };
    std::vector<std::string> notMade;
    for (const Kind& kind : kinds) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(kind.name) + ", " + way.name);
            test::TempDir dir;
            const std::string root = dir.Path();
            std::filesystem::create_directories(root + "a");
            std::filesystem::create_directories(root + "b");
            const std::string node = root + (way.links.empty() ? "a/x.cfg" : "b/node");
            const std::string path = root + "a/x.cfg";
            if (!kind.make(node)) {
                notMade.push_back(kind.name);
                continue;
            }
            for (const auto& [link, text] : way.links) {
                const std::string target = text[0] == '@' ? root + text.substr(1) : text;
                ASSERT_EQ(::symlink(target.c_str(), (root + link).c_str()), 0);
            }
            const std::optional<Node> before = NodeAt(node);
            const std::set<std::string> a = Listing(root + "a"), b = Listing(root + "b");

            try {
                WriteFileAtomic(path, "new");
                ADD_FAILURE() << "written";
            } catch (const FileError& e) {
                EXPECT_EQ(std::string(e.what()), "Not a file: " + path);
            }
            EXPECT_THROW(AtomicFileWriter{path}, FileError);

            EXPECT_EQ(NodeAt(node), before);
            for (const auto& [link, text] : way.links)
                EXPECT_EQ(LinkText(root + link), text[0] == '@' ? root + text.substr(1) : text);
            EXPECT_EQ(Listing(root + "a"), a);
            EXPECT_EQ(Listing(root + "b"), b);
        }
    }

    // One put in the place of the file while the bytes are written stays
    // too: the rename asks again.
    test::TempDir dir;
    const std::string path = dir.File("x.cfg");
    test::WriteText(path, "old");
    {
        AtomicFileWriter file(path);
        file.Write("new");
        ASSERT_EQ(::unlink(path.c_str()), 0);
        ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
        EXPECT_THROW(file.Commit(), FileError);
    }
    EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(path)));
    EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"x.cfg"});

    if (!notMade.empty())
        GTEST_SKIP() << "only root makes a device node: " << notMade.size() << " cases not run";
}

// A temporary name eight characters longer than the file's made names of
// 248 to 255 bytes "too long" to save, over a file as for a new one. A name
// the file system takes is saved, in whatever characters, and one it does
// not take is refused with the system's reason; no temporary file stays.
TEST(AtomicFileTest, ANameTheFileSystemTakesIsSavedWhateverItsLength)
{
    auto repeated = [](const std::string& piece, size_t count, const std::string& end) {
        std::string name;
        for (size_t i = 0; i < count; ++i)
            name += piece;
        return name + end;
    };
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"247 bytes", std::string(243, 'a') + ".cfg"},
        {"248 bytes", std::string(244, 'b') + ".cfg"},
        {"251 bytes", std::string(247, 'c') + ".cfg"},
        {"255 bytes", std::string(251, 'd') + ".cfg"},
        {"255 bytes in two-byte characters", repeated("\xC3\xA9", 125, "x.cfg")},
        {"255 bytes in three-byte characters", repeated("\xE2\x82\xAC", 85, "")},
        {"255 bytes in four-byte characters", repeated("\xF0\x9D\x84\x9E", 62, "x.cfg") + "ab"},
        {"eight characters", "abcd.cfg"},
        {"one character", "z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LE(c.file.size(), 255u);
        test::TempDir dir;
        const std::string path = dir.File(c.file);
        WriteFileAtomic(path, "first");
        EXPECT_EQ(test::ReadText(path), "first");
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        {
            AtomicFileWriter file(path);
            file.Write("second, ");
            file.Write("in pieces");
            file.Commit();
        }
        EXPECT_EQ(test::ReadText(path), "second, in pieces");
        EXPECT_EQ(ModeOf(path), "0640");
        ASSERT_EQ(::symlink(c.file.c_str(), dir.File("link").c_str()), 0);
        WriteFileAtomic(dir.File("link"), "through a link");
        EXPECT_EQ(test::ReadText(path), "through a link");
        EXPECT_EQ(LinkText(dir.File("link")), c.file);
        EXPECT_EQ(Listing(dir.Path()), (std::set<std::string>{c.file, "link"}));
    }

    // A name of 256 bytes read "Cannot replace file" in two-byte characters
    // (its temporary name was short enough to be written) and "Cannot
    // create file" in one-byte ones.
    const struct {
        const char* name;
        std::string file;
    } tooLong[] = {
        {"256 bytes", std::string(252, 'e') + ".cfg"},
        {"256 bytes in two-byte characters", repeated("\xD0\xB6", 126, ".cfg")},
        {"256 bytes in three-byte characters", repeated("\xE2\x82\xAC", 84, ".cfg")},
        {"300 bytes in two-byte characters", repeated("\xD0\xB6", 150, "")},
    };
    for (const auto& c : tooLong) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string path = dir.File(c.file);
        try {
            WriteFileAtomic(path, "x");
            ADD_FAILURE() << "a name too long was taken";
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot create file (File name too long): " + path);
        }
        EXPECT_EQ(EntriesIn(dir.Path()), 0u);
    }
}

// A save over a file of another user (the program's user in its group)
// made it the program user's. It keeps its owner, as it keeps its group,
// where the program may give it away; where it may not, the file is
// written all the same, with its mode. Giving a file away needs root.
TEST(AtomicFileTest, AFileOfAnotherUserKeepsItsOwnerWhereTheProgramMayGiveItAway)
{
    const uid_t otherUser = ::geteuid() + 4242;
    const gid_t otherGroup = ::getegid() + 4242;
    for (const bool mayGiveAway : {true, false}) {
        for (const bool throughLink : {false, true}) {
            SCOPED_TRACE(std::string(mayGiveAway ? "may give files away" : "may not give files away") +
                         (throughLink ? ", through a link" : ""));
            test::TempDir dir;
            std::filesystem::create_directories(dir.File("theirs"));
            const std::string file = dir.File("theirs/state.cfg");
            const std::string path = throughLink ? dir.File("state.cfg") : file;
            test::WriteText(file, "old");
            ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
            if (::chown(file.c_str(), otherUser, otherGroup) != 0)
                GTEST_SKIP() << "only root gives a file to another user";
            if (throughLink) {
                ASSERT_EQ(::symlink(file.c_str(), path.c_str()), 0);
            }

            {
                std::optional<test::OwnersHold> held;
                if (!mayGiveAway)
                    held.emplace();
                WriteFileAtomic(path, "new");
            }

            struct stat st{};
            ASSERT_EQ(::stat(file.c_str(), &st), 0);
            EXPECT_EQ(test::ReadText(file), "new");
            EXPECT_EQ(ModeOf(file), "0664");
            EXPECT_EQ(st.st_uid, mayGiveAway ? otherUser : ::geteuid());
            EXPECT_EQ(st.st_gid, mayGiveAway ? otherGroup : ::getegid());
            if (throughLink) {
                EXPECT_EQ(LinkText(path), file);
            }
            EXPECT_EQ(Listing(dir.File("theirs")), std::set<std::string>{"state.cfg"});
        }
    }
}

// A file the program may write, in a folder that takes no new file (mode
// 555), was refused as "Cannot create file (Permission denied): <the
// file>", for a file that is there. It is refused still, since only a file
// made beside it and renamed over it is replaced whole or not at all, but
// the message names the folder that stands in the way. Run as every user
// runs: root passes over folder modes.
TEST(AtomicFileTest, AFileInAFolderThatTakesNoNewFileIsRefusedNamingTheFolder)
{
    struct Case {
        const char* name;
        bool fileThere;
        bool throughLink;
    } cases[] = {{"a file that is there", true, false},
                 {"a file that is there, through a link", true, true},
                 {"a new file", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        std::filesystem::create_directories(dir.File("closed"));
        const std::string file = dir.File("closed/state.cfg");
        const std::string path = c.throughLink ? dir.File("state.cfg") : file;
        if (c.fileThere) {
            test::WriteText(file, "old");
            ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
        }
        if (c.throughLink) {
            ASSERT_EQ(::symlink("closed/state.cfg", path.c_str()), 0);
        }
        ASSERT_EQ(::chmod(dir.File("closed").c_str(), 0555), 0);
        const std::set<std::string> top = Listing(dir.Path()), closed = Listing(dir.File("closed"));
        {
            const test::FileModesHold held;
            try {
                WriteFileAtomic(path, "new");
                ADD_FAILURE() << "written";
            } catch (const FileError& e) {
                EXPECT_EQ(std::string(e.what()),
                          "Cannot create a file in the folder (Permission denied): " + dir.File("closed"));
            }
        }
        EXPECT_EQ(test::ReadText(file), c.fileThere ? "old" : "");
        EXPECT_EQ(Listing(dir.Path()), top);
        EXPECT_EQ(Listing(dir.File("closed")), closed);
        ASSERT_EQ(::chmod(dir.File("closed").c_str(), 0755), 0);
    }
}

// Where a save leaves no file (a kit equal to the built-in one), the old
// file went whatever it was: one the user made read-only, a link (its file
// staying), anything else with the name. Only a regular file the program
// may write goes; a link stays a link and its file stays; a file it may
// not write, and anything that is not a file, stay and say why.
TEST(AtomicFileTest, AFileLeftWithoutContentIsRemovedByTheWritersRules)
{
    struct Case {
        const char* name;
        std::function<bool(const std::string& path, const std::string& elsewhere)> make;
        bool held;                   // run without the right to pass over file modes
        const char* refusal;         // what it says when it stays, or nothing
        std::optional<bool> removed; // nothing: as a write in place would go
    } cases[] = {
        {"a file", [](const std::string& path, const std::string&) { return test::WriteText(path, "x"), true; },
         false, nullptr, true},
        {"a read-only file",
         [](const std::string& path, const std::string&) {
             test::WriteText(path, "x");
             return ::chmod(path.c_str(), 0444) == 0;
         },
         true, "Cannot delete file (Permission denied)", false},
        {"a read-only file, with the process's own rights",
         [](const std::string& path, const std::string&) {
             test::WriteText(path, "x");
             return ::chmod(path.c_str(), 0444) == 0;
         },
         false, "Cannot delete file (Permission denied)", std::nullopt},
        {"a link",
         [](const std::string& path, const std::string& elsewhere) {
             test::WriteText(elsewhere, "x");
             return ::symlink(elsewhere.c_str(), path.c_str()) == 0;
         },
         false, nullptr, false},
        {"a link that leads nowhere",
         [](const std::string& path, const std::string& elsewhere) {
             return ::symlink(elsewhere.c_str(), path.c_str()) == 0;
         },
         false, nullptr, false},
        {"a FIFO", [](const std::string& path, const std::string&) { return ::mkfifo(path.c_str(), 0666) == 0; },
         false, "Not a file", false},
        {"a device", [](const std::string& path, const std::string&) { return MakeNullDevice(path); }, false,
         "Not a file", false},
        {"a folder", [](const std::string& path, const std::string&) { return ::mkdir(path.c_str(), 0755) == 0; },
         false, "Not a file", false},
    };
    std::vector<std::string> notMade;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        std::filesystem::create_directories(dir.File("kit"));
        std::filesystem::create_directories(dir.File("elsewhere"));
        const std::string path = dir.File("kit/CalKit01.dat");
        const std::string elsewhere = dir.File("elsewhere/mine.dat");
        if (!c.make(path, elsewhere)) {
            notMade.push_back(c.name);
            continue;
        }
        const std::optional<Node> before = NodeAt(path);
        const std::string linkText = LinkText(path);
        const std::set<std::string> others = Listing(dir.File("elsewhere"));
        bool removed = false;
        {
            std::optional<test::FileModesHold> held;
            if (c.held)
                held.emplace();
            removed = c.removed ? *c.removed : WritableInPlace(path);
            try {
                RemoveWrittenFile(path);
                EXPECT_TRUE(removed || !c.refusal) << "removed without a word";
            } catch (const FileError& e) {
                EXPECT_FALSE(removed) << e.what();
                EXPECT_EQ(std::string(e.what()), std::string(c.refusal ? c.refusal : "nothing") + ": " + path);
            }
        }
        if (removed) {
            EXPECT_FALSE(NodeAt(path));
        } else {
            EXPECT_EQ(NodeAt(path), before);
            EXPECT_EQ(LinkText(path), linkText);
        }
        EXPECT_EQ(Listing(dir.File("elsewhere")), others);
        if (!others.empty()) {
            EXPECT_EQ(test::ReadText(elsewhere), "x");
        }
    }
    // Nothing there is no error.
    test::TempDir dir;
    EXPECT_NO_THROW(RemoveWrittenFile(dir.File("none")));

    if (!notMade.empty())
        GTEST_SKIP() << "only root makes a device node: " << notMade.size() << " cases not run";
}

// A file that other programs edit too, rewritten from what was read, where
// another program puts its own in place at the last moment: where there was
// none, the one created meanwhile is not replaced but edited in turn, with
// the exchange or without it. A version that needs no change is left as it
// is, not written again.
TEST(AtomicFileTest, ARewriteEditsTheVersionThatLiesThereAtTheLastMoment)
{
    auto appendMine = [](std::string_view bytes) -> std::optional<ByteSplice> {
        if (bytes.find("mine") != std::string_view::npos)
            return std::nullopt;
        return ByteSplice{bytes.size(), bytes.size(), "mine\n"};
    };
    for (const bool exchangeOffered : {true, false}) {
        SCOPED_TRACE(exchangeOffered ? "exchange" : "no exchange");
        test::TempDir dir;
        const std::string path = dir.File("shared.ini");
        int calls = 0;
        SetRewriteRenameForTests([&](const std::string& from, const std::string& to, unsigned flags) {
            if (++calls == 1) {
                test::WriteText(path + ".theirs", "theirs\n");
                ::rename((path + ".theirs").c_str(), path.c_str());
            }
            if (flags != 0 && !exchangeOffered) {
                errno = EINVAL;
                return -1;
            }
            return RenameAt2(from, to, flags);
        });
        const struct Unset {
            ~Unset() { SetRewriteRenameForTests(nullptr); }
        } unset;

        EXPECT_TRUE(RewriteFile(path, 1 << 20, 3, appendMine));
        EXPECT_GT(calls, 1) << "the other program's file was not met";
        EXPECT_EQ(test::ReadText(path), "theirs\nmine\n");
        EXPECT_EQ(EntriesIn(dir.Path()), 1u);

        struct stat before{};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        calls = 0;
        EXPECT_TRUE(RewriteFile(path, 1 << 20, 3, appendMine));
        struct stat after{};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(EntriesIn(dir.Path()), 1u);
    }
}

// What stands in `folder` now and did not in `before`.
std::set<std::string> Added(const std::string& folder, const std::set<std::string>& before)
{
    std::set<std::string> added;
    for (const std::string& name : Listing(folder))
        if (!before.count(name))
            added.insert(name);
    return added;
}

// A name of the same form as `name`, its last six characters others.
std::string SameForm(const std::string& name)
{
    const std::string tail = name.substr(name.size() - 6) == "Qq7Qq7" ? "Rr8Rr8" : "Qq7Qq7";
    return name.substr(0, name.size() - 6) + tail;
}

// The program killed with SIGKILL while it saved a large file left the
// save's temporary file beside the file for good. The next write of that
// file removes it. A temporary file another running copy of the program is
// still writing stays, and so does what only looks like a left temporary
// file: a link or a folder of its name's form, another program's temporary
// file named after the file.
TEST(AtomicFileTest, ATemporaryFileAKilledWriteLeftGoesWithTheNextWriteOfThatFile)
{
    namespace fs = std::filesystem;
    const std::string large(size_t{8} << 20, 'k');
    const struct {
        const char* name;
        std::string file;
        bool throughLink;
    } cases[] = {
        {"a file", "state.cfg", false},
        {"through a link", "state.cfg", true},
        {"a name of 255 bytes", std::string(251, 'n') + ".cfg", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        fs::create_directories(dir.File("kept"));
        fs::create_directories(dir.File("elsewhere"));
        const std::string folder = c.throughLink ? dir.File("kept") : dir.Path();
        const std::string file = folder + "/" + c.file;
        const std::string path = dir.File(c.file);
        test::WriteText(file, "old");
        if (c.throughLink) {
            ASSERT_EQ(::symlink(("kept/" + c.file).c_str(), path.c_str()), 0);
        }
        std::set<std::string> before = Listing(folder);

        test::HeldChild killed([&](const std::function<void()>& hold) {
            AtomicFileWriter writer(path);
            writer.Write(large);
            hold();
            writer.Commit();
        });
        ASSERT_TRUE(killed.Held());
        killed.Kill();
        const std::set<std::string> left = Added(folder, before);
        ASSERT_EQ(left.size(), 1u) << "the killed write left no temporary file";
        const std::string litter = *left.begin();
        EXPECT_EQ(fs::file_size(folder + "/" + litter), large.size());

        test::HeldChild running([&](const std::function<void()>& hold) {
            AtomicFileWriter writer(path);
            writer.Write("from the running copy");
            hold();
            writer.Commit();
        });
        ASSERT_TRUE(running.Held());
        before.insert(litter);
        std::set<std::string> stays = Added(folder, before);
        ASSERT_EQ(stays.size(), 1u);
        const std::string writing = *stays.begin();

        const std::string theirs = dir.File("elsewhere/theirs");
        test::WriteText(theirs, "theirs");
        const std::string link = SameForm(litter);
        ASSERT_EQ(::symlink(theirs.c_str(), (folder + "/" + link).c_str()), 0);
        const std::string folderOfTheForm = SameForm(link);
        fs::create_directories(folder + "/" + folderOfTheForm);
        stays.insert({link, folderOfTheForm});
        if (c.file.size() < 200) {
            const std::string another = "." + c.file + ".Ss9Ss9";
            stays.insert(another);
            test::WriteText(folder + "/" + another, "another program's");
        }

        WriteFileAtomic(path, "new");

        EXPECT_EQ(test::ReadText(file), "new");
        before.erase(litter);
        std::set<std::string> expected = before;
        expected.insert(stays.begin(), stays.end());
        EXPECT_EQ(Listing(folder), expected);
        EXPECT_EQ(test::ReadText(theirs), "theirs");
        EXPECT_TRUE(running.Finish());
        EXPECT_EQ(test::ReadText(file), "from the running copy");
        expected.erase(writing);
        EXPECT_EQ(Listing(folder), expected);
    }
}

} // namespace
} // namespace zl
