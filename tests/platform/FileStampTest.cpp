#include "platform/FileStamp.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <sys/stat.h>

namespace zl {
namespace {

// Where a file's stamp cannot tell one version from the next, its bytes
// must: any difference, in any chunk of a large file, or in its length,
// tells another version, and what is not a regular file (a FIFO never
// blocks it) holds no version at all.
TEST(FileStampTest, FileHoldsBytesTellsTheBytesApartFromAnyOther)
{
    std::string large(3 * (size_t{1} << 20) + 17, 'k');
    for (size_t i = 0; i < large.size(); i += 4096)
        large[i] = static_cast<char>('a' + i % 23);
    std::string lastByte = large;
    lastByte.back() = 'z';
    std::string firstOfSecondChunk = large;
    firstOfSecondChunk[size_t{1} << 20] ^= 1;
    struct Case {
        const char* name;
        std::optional<std::string> file; // none: a FIFO
        std::string bytes;
        bool holds;
    } cases[] = {
        {"the same small text", "[a]\r\nx=1\r\n", "[a]\r\nx=1\r\n", true},
        {"both empty", "", "", true},
        {"the same large text", large, large, true},
        {"one byte apart in the middle", "[a]\r\nx=1\r\n", "[a]\r\nx=2\r\n", false},
        {"the last byte of a large text apart", lastByte, large, false},
        {"a large text apart at a chunk's first byte", firstOfSecondChunk, large, false},
        {"the file shorter", "[a]\r\nx=1", "[a]\r\nx=1\r\n", false},
        {"the file longer", large + "\r\n", large, false},
        {"the file empty", "", "x", false},
        {"a FIFO", std::nullopt, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string path = dir.File("registry.ini");
        if (c.file) {
            test::WriteText(path, *c.file);
        } else {
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        }
        EXPECT_EQ(FileHoldsBytes(path, c.bytes), c.holds);
    }
    test::TempDir dir;
    EXPECT_FALSE(FileHoldsBytes(dir.File("missing.ini"), ""));
    EXPECT_FALSE(FileHoldsBytes(dir.Path(), ""));
}

} // namespace
} // namespace zl
