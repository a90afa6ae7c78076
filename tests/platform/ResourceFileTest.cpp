/*
 * Checks line reading over resources given as bytes or found by name in the embedded table.
 */
#include "platform/ResourceFile.h"
#include "platform/ResourceTable.h"

#include <gtest/gtest.h>

namespace zl {
namespace {

std::vector<std::string> AllLines(TResourceFile& file)
{
    std::vector<std::string> lines;
    std::string line;
    // A length of 0 can serve as the end mark because empty lines are skipped.
    while (file.ReadLine(line) > 0)
        lines.push_back(line);
    return lines;
}

TEST(ResourceFileTest, LinesSkipEveryLineEnd)
{
    // The text mixes CR LF, lone CR and lone LF, with runs of them between lines and at the end,
    // yet gives just three lines.
    auto file = TResourceFile::FromBytes("a\r\n\r\n\nbc\rd\n\n");
    EXPECT_EQ(AllLines(file), (std::vector<std::string>{"a", "bc", "d"}));
    std::string line;
    EXPECT_EQ(file.ReadLine(line), 0u);
    file.Rewind();
    EXPECT_EQ(file.ReadLine(line), 1u);
    EXPECT_EQ(line, "a");
}

TEST(ResourceFileTest, EmbeddedTableServesFilesByName)
{
    TResourceFile file("SelfTest");
    EXPECT_EQ(AllLines(file), (std::vector<std::string>{"First line", "Second line", "Third"}));

    TResourceFile missing("NoSuchResource");
    EXPECT_EQ(missing.Size(), 0u);
    std::string line = "stale";
    EXPECT_EQ(missing.ReadLine(line), 0u);
    EXPECT_TRUE(FindResource("NoSuchResource").empty());
}

} // namespace
} // namespace zl
