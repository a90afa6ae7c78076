#pragma once

#include "platform/Errors.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace zl {

// What can hold the scanner's sweep.
enum class SweepHolder {
    StandardMeasurement,
    PowerCalibration,
    LinearityCheck,
    OscillatorTest,
    FrequencyOffsetAdjustment,
    SpurSearch,
};

// "The sweep is in use by a standard measurement", in English or Russian.
std::string SweepInUseText(SweepHolder holder, bool english);

// A procedure refused because the sweep is held; the message names the holder.
class SweepInUse : public BilingualError {
public:
    explicit SweepInUse(SweepHolder holder);
    SweepHolder Holder() const noexcept { return holder_; }

private:
    SweepHolder holder_;
};

// The one claim on the sweep at a time, from before a procedure's first
// question to after it has given the sweep back. A second claim is refused
// at once, so that no procedure ever starts inside another one's wait.
// Main thread only.
class TSweepHold {
public:
    // Throws SweepInUse while anything holds the sweep.
    explicit TSweepHold(SweepHolder holder);
    ~TSweepHold();
    TSweepHold(const TSweepHold&) = delete;
    TSweepHold& operator=(const TSweepHold&) = delete;

    // What holds the sweep now, if anything.
    static std::optional<SweepHolder> Holder();
    static bool Held() { return current_ != nullptr; }

    // Asks the holder to give up (ABORt, its client left): the wait that
    // runs ends as Esc ends it, every further wait of the holder ends at
    // once, and its give-up handler runs. False when nothing holds the sweep.
    static bool GiveUp();
    static bool GivenUp() { return current_ && current_->givenUp_; }
    // For a holder that is not inside a wait when asked to give up: runs
    // once, at once, from GiveUp, and may end the hold.
    void OnGiveUp(std::function<void()> handler) { onGiveUp_ = std::move(handler); }

    // Runs `then` once nothing holds the sweep: at once, or when the hold
    // that holds it now ends.
    static void WhenFree(std::function<void()> then);

private:
    SweepHolder holder_;
    bool givenUp_ = false;
    std::function<void()> onGiveUp_;
    static TSweepHold* current_;
    static std::vector<std::function<void()>> whenFree_;
};

} // namespace zl
