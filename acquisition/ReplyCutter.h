#pragma once

#include "acquisition/CmdRecords.h"

#include <cstdint>
#include <deque>
#include <span>

namespace zl {

using TInQueue = std::deque<TCmdReply>;

// Where the reader stands with its resynchronisation: after a resync it
// drops every reply until the echo of the current marker has come.
struct TReplySkip {
    uint16_t Sequence = 0;
    bool Skipping = false;
};

// Cuts a block read from the IN pipe into 32-byte replies (a partial record
// at the end is dropped) and queues those that are not skipped. The echo
// that ends the skipping is dropped too.
void CutReplies(std::span<const uint8_t> bytes, TReplySkip& skip, TInQueue& queue);

} // namespace zl
