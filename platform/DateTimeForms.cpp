/*
 * Writes and reads dates and times in fixed-width ISO form, and holds the pointer through which
 * the program installs other forms. Parsing runs on a shared cursor: each field reader checks its
 * digits and separator and moves the cursor past both, and the date reader hands it on to the time
 * reader. The last field is read with '\0' as its separator, which demands that the text end
 * there. A failed parse returns nothing, so half-filled fields stay inside.
 */
#include "platform/DateTimeForms.h"

#include <atomic>
#include <charconv>
#include <chrono>

namespace zl {

namespace {

// Atomic, so one thread may install forms while another asks for them.
std::atomic<const IDateTimeForms*> g_forms{nullptr};

// Pads on the left but never cuts: 7 at width 2 gives "07", while a year of 12345 keeps five
// digits and would not read back.
std::string Digits(int value, int width)
{
    std::string digits = std::to_string(value);
    digits.insert(0, digits.size() < static_cast<size_t>(width) ? width - digits.size() : 0, '0');
    return digits;
}

// Exactly `width` digits at `at`, then `separator` unless it is '\0' (the end).
bool ReadField(std::string_view text, size_t& at, int width, char separator, int& value)
{
    if (text.size() < at + static_cast<size_t>(width))
        return false;
    const char* begin = text.data() + at;
    // from_chars takes a minus sign and stops quietly at a non-digit, so each character is checked
    // before it runs.
    for (int i = 0; i < width; ++i)
        if (begin[i] < '0' || begin[i] > '9')
            return false;
    std::from_chars(begin, begin + width, value);
    at += static_cast<size_t>(width);
    if (separator == '\0')
        return at == text.size();
    if (at >= text.size() || text[at] != separator)
        return false;
    ++at;
    return true;
}

bool ReadDateFields(std::string_view text, size_t& at, char last, LocalTime& t)
{
    if (!ReadField(text, at, 4, '-', t.year) || !ReadField(text, at, 2, '-', t.month) ||
        !ReadField(text, at, 2, last, t.day))
        return false;
    using namespace std::chrono;
    // ok() knows month lengths and leap years: 2023-02-29 has three well-formed fields and is
    // refused here.
    return year_month_day(year(t.year), month(static_cast<unsigned>(t.month)), day(static_cast<unsigned>(t.day)))
        .ok();
}

bool ReadTimeFields(std::string_view text, size_t& at, LocalTime& t)
{
    return ReadField(text, at, 2, ':', t.hour) && ReadField(text, at, 2, ':', t.minute) &&
           ReadField(text, at, 2, '\0', t.second) && t.hour < 24 && t.minute < 60 && t.second < 60;
}

} // namespace

std::string IsoDateTimeForms::DateText(const LocalTime& t) const
{
    return Digits(t.year, 4) + '-' + Digits(t.month, 2) + '-' + Digits(t.day, 2);
}

std::string IsoDateTimeForms::TimeText(const LocalTime& t) const
{
    return Digits(t.hour, 2) + ':' + Digits(t.minute, 2) + ':' + Digits(t.second, 2);
}

std::optional<LocalTime> IsoDateTimeForms::ParseDate(std::string_view text) const
{
    LocalTime t;
    size_t at = 0;
    if (!ReadDateFields(text, at, '\0', t))
        return std::nullopt;
    return t;
}

std::optional<LocalTime> IsoDateTimeForms::ParseTime(std::string_view text) const
{
    LocalTime t;
    size_t at = 0;
    if (!ReadTimeFields(text, at, t))
        return std::nullopt;
    return t;
}

std::optional<LocalTime> IsoDateTimeForms::ParseDateTime(std::string_view text) const
{
    LocalTime t;
    size_t at = 0;
    // The day field consumes the blank, so in "2026-12-14 16:05:07" the time starts at index 11.
    if (!ReadDateFields(text, at, ' ', t) || !ReadTimeFields(text, at, t))
        return std::nullopt;
    return t;
}

const IDateTimeForms& DateTimeForms()
{
    static const IsoDateTimeForms iso;
    const IDateTimeForms* forms = g_forms.load();
    return forms ? *forms : iso;
}

void SetDateTimeForms(const IDateTimeForms* forms) { g_forms.store(forms); }

} // namespace zl
