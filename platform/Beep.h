#pragma once

namespace zl {

// Where a beep goes: the GUI installs one that sounds; tests install one that records.
class IBeeper {
public:
    virtual ~IBeeper() = default;
    virtual void Beep(int hz, int ms) = 0;
};

// The installed beeper, or none (silence). Not owned.
void SetBeeper(IBeeper* beeper);
void Beep(int hz, int ms);

// The missed-points signal of every channel: 880 Hz for 100 ms; the count is ignored.
void PlayBeep(int missedCount);

} // namespace zl
