#include "acquisition/ReplyCutter.h"

#include "RecordCodes.h"

#include <gtest/gtest.h>

#include <vector>

namespace zl {
namespace {

using test::Codes;

std::vector<uint8_t> Bytes(std::initializer_list<TCmdReply> replies)
{
    std::vector<uint8_t> out;
    for (const TCmdReply& r : replies)
        out.insert(out.end(), r.Bytes.begin(), r.Bytes.end());
    return out;
}

TEST(ReplyCutterTest, CutsWholeRecordsAndDropsAPartialOne)
{
    std::vector<uint8_t> bytes = Bytes({MakeReply(3)});
    bytes.resize(40, 0xAA); // 8 bytes of a record that never completes
    TReplySkip skip;
    TInQueue queue;
    CutReplies(bytes, skip, queue);
    EXPECT_EQ(Codes(queue), std::vector<uint16_t>{3});

    queue.clear();
    CutReplies(std::vector<uint8_t>(31, 0), skip, queue);
    EXPECT_TRUE(queue.empty());
}

TEST(ReplyCutterTest, SkipsUntilTheEchoOfTheCurrentMarker)
{
    TReplySkip skip{5, true};
    TInQueue queue;
    // Stale replies and the echo of an older marker are dropped; so is the echo itself.
    CutReplies(Bytes({MakeReply(0), MakeResyncEcho(4), MakeReply(1), MakeResyncEcho(5), MakeReply(2), MakeReply(0xFFFF)}),
               skip, queue);
    EXPECT_FALSE(skip.Skipping);
    EXPECT_EQ(Codes(queue), (std::vector<uint16_t>{2, 0xFFFF}));

    // Without an echo nothing passes, across reads.
    TReplySkip waiting{9, true};
    TInQueue none;
    CutReplies(Bytes({MakeReply(0), MakeReply(1)}), waiting, none);
    CutReplies(Bytes({MakeResyncEcho(8)}), waiting, none);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(waiting.Skipping);
}

} // namespace
} // namespace zl
