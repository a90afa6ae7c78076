/*
 * Keeps one claim on the sweep in the static current_, which a hold's constructor sets and its
 * destructor clears. Callbacks queued while the claim stands are run by that destructor.
 */
#include "calibration/SweepHold.h"

#include <utility>

namespace zl {

TSweepHold* TSweepHold::current_ = nullptr;
std::vector<std::function<void()>> TSweepHold::whenFree_;

std::string SweepInUseText(SweepHolder holder, bool english)
{
    struct Names {
        const char* english;
        const char* russian; // after "занята", in the instrumental case
    };
    // Indexed by the SweepHolder value, so the rows must keep the order of that enum.
    static constexpr Names kNames[] = {
        {"a standard measurement", "измерением меры"},
        {"the power calibration", "калибровкой мощности"},
        {"the linearity check", "проверкой линейности"},
        {"the oscillator tuning test", "тестом перестройки генераторов"},
        {"the frequency offset adjustment", "подстройкой смещения частоты"},
        {"the spur search", "поиском иголок"},
    };
    const Names& names = kNames[static_cast<size_t>(holder)];
    return english ? std::string("The sweep is in use by ") + names.english
                   : std::string("Развёртка занята ") + names.russian;
}

SweepInUse::SweepInUse(SweepHolder holder)
    : BilingualError(SweepInUseText(holder, true), SweepInUseText(holder, false)), holder_(holder)
{
}

TSweepHold::TSweepHold(SweepHolder holder) : holder_(holder)
{
    // Throwing before current_ is set leaves the present hold in force: no destructor runs for the
    // refused object.
    if (current_)
        throw SweepInUse(current_->holder_);
    current_ = this;
}

TSweepHold::~TSweepHold()
{
    // Cleared before the callbacks run, so that they find the sweep free.
    current_ = nullptr;
    // Taken out first: what runs may claim the sweep again.
    std::vector<std::function<void()>> waiting = std::exchange(whenFree_, {});
    for (const std::function<void()>& then : waiting)
        try {
            // An exception leaving a destructor would end the program, and would also keep the
            // later callbacks from running.
            then();
        } catch (...) {
        }
}

std::optional<SweepHolder> TSweepHold::Holder()
{
    if (!current_)
        return std::nullopt;
    return current_->holder_;
}

bool TSweepHold::GiveUp()
{
    if (!current_)
        return false;
    // Set before the handler runs, since current_ may be null afterwards.
    current_->givenUp_ = true;
    // Taken out first: the handler may end the hold.
    if (std::function<void()> handler = std::exchange(current_->onGiveUp_, nullptr))
        handler();
    return true;
}

void TSweepHold::WhenFree(std::function<void()> then)
{
    if (current_)
        whenFree_.push_back(std::move(then));
    else
        then();
}

} // namespace zl
