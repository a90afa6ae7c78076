#pragma once

#include "platform/Clock.h"

#include <optional>
#include <string>
#include <string_view>

namespace zl {

// The system's forms of dates and times, as the user reads and types them:
// the short date, the long time, and the date and time together (the date,
// a blank, the time). A text that is not of its form reads as nothing.
class IDateTimeForms {
public:
    virtual ~IDateTimeForms() = default;
    // The date fields only.
    virtual std::string DateText(const LocalTime& t) const = 0;
    // The time fields only, to the second.
    virtual std::string TimeText(const LocalTime& t) const = 0;
    std::string DateTimeText(const LocalTime& t) const { return DateText(t) + " " + TimeText(t); }
    // A date at midnight.
    virtual std::optional<LocalTime> ParseDate(std::string_view text) const = 0;
    // A time of day; the date fields are LocalTime's own.
    virtual std::optional<LocalTime> ParseTime(std::string_view text) const = 0;
    virtual std::optional<LocalTime> ParseDateTime(std::string_view text) const = 0;
};

// "2026-12-14", "16:05:07" and "2026-12-14 16:05:07": the forms while the
// program has installed none.
class IsoDateTimeForms final : public IDateTimeForms {
public:
    std::string DateText(const LocalTime& t) const override;
    std::string TimeText(const LocalTime& t) const override;
    std::optional<LocalTime> ParseDate(std::string_view text) const override;
    std::optional<LocalTime> ParseTime(std::string_view text) const override;
    std::optional<LocalTime> ParseDateTime(std::string_view text) const override;
};

// The installed forms, or the ISO ones.
const IDateTimeForms& DateTimeForms();
// Not owned; null restores the ISO forms.
void SetDateTimeForms(const IDateTimeForms* forms);

} // namespace zl
