/*
 * Filters incoming records by a state the caller keeps between blocks, so skipping can begin
 * before one block and end inside a later one.
 */
#include "acquisition/ReplyCutter.h"

namespace zl {

void CutReplies(std::span<const uint8_t> bytes, TReplySkip& skip, TInQueue& queue)
{
    for (size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) {
        TCmdReply reply = ReplyFromBytes(bytes.subspan(at, kRecordSize));
        if (!skip.Skipping) {
            queue.push_back(reply);
            continue;
        }
        // An echo with another sequence number belongs to a different marker and is dropped like
        // the rest; records after the matching one are queued from the same block.
        if (reply.Code() == CmdCode::Resync && reply.Word1() == skip.Sequence)
            skip.Skipping = false;
    }
}

} // namespace zl
