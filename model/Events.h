#pragma once

#include <functional>

namespace zl {

class TFObject;

// An event of a model object: one subscriber in a plain field, raised
// synchronously right after the change, and only when set.
using TNotifyEvent = std::function<void(TFObject* sender)>;
using TIntEvent = std::function<void(TFObject* sender, int value)>;

template <typename Event, typename... Args>
inline void Raise(const Event& event, Args&&... args)
{
    if (event)
        event(std::forward<Args>(args)...);
}

} // namespace zl
