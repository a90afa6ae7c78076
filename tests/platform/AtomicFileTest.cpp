#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>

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

} // namespace
} // namespace zl
