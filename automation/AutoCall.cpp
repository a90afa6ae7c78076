/*
 * Gives a member access to its channel, view and range, each looked up through the one before, and
 * to its reply.
 */
#include "automation/AutoCall.h"

#include "automation/MainWindowChannels.h"
#include "calibration/SweepHold.h"
#include "traces/RangeView.h"

#include <utility>

namespace zl {

IMainWindowChannels& TCall::Channels() const { return RequireChannels(channels_); }

TRangeView& TCall::View() const { return Channels().GetView(node_.ChannelIndex); }

TRange& TCall::Range() const { return View().Range(); }

TReplyFn TCall::Defer()
{
    deferred_ = true;
    // Leaves reply_ empty, so only the first call returns the real function.
    return std::exchange(reply_, nullptr);
}

void RefuseWhileHeld()
{
    if (TSweepHold::Held())
        throw SweepInUse(*TSweepHold::Holder());
}

} // namespace zl
