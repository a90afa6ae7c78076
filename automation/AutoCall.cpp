#include "automation/AutoCall.h"

#include "automation/MainWindowChannels.h"
#include "platform/Errors.h"
#include "traces/RangeView.h"

#include <utility>

namespace zl {

IMainWindowChannels& TCall::Channels() const
{
    if (!channels_)
        throw AbortError(0, "The channel windows do not exist");
    return *channels_;
}

TRangeView& TCall::View() const { return Channels().GetView(node_.ChannelIndex); }

TRange& TCall::Range() const { return View().Range(); }

TReplyFn TCall::Defer()
{
    deferred_ = true;
    return std::exchange(reply_, nullptr);
}

} // namespace zl
