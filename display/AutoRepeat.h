#pragma once

namespace zl {

// The auto-repeat of a held scroll button: one step on the press, the next
// after kFirstDelayMs, then one every kRepeatMs, and from the 16th repeat
// (2.5 s after the press) steps of 10. Leaving the button pauses the repeat
// and starts the count again.
class TAutoRepeat {
public:
    static constexpr int kFirstDelayMs = 1000;
    static constexpr int kRepeatMs = 100;

    int RepeatCount = 0; // timer ticks since the press

    void Press() { RepeatCount = 0; }

    // One timer tick: the signed number of steps to take now (0: none).
    int Tick(bool mouseOverButton, int direction)
    {
        int rate = 0;
        if (mouseOverButton && direction != 0)
            rate = direction * (RepeatCount > 14 ? 10 : 1);
        else
            RepeatCount = 0;
        ++RepeatCount;
        return rate;
    }
};

} // namespace zl
