/*
 * Writes and reads local dates and times in the forms of a Qt locale. The constructor derives one
 * date pattern and one time pattern, and the text and parse methods share them; a date with its
 * time is the two joined by one space. Text that does not fit its pattern gives no value.
 */
#include "platform/qt/QtDateTimeForms.h"

#include <QDateTime>
#include <QRegularExpression>

namespace zl {

namespace {

QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QDate ToQDate(const LocalTime& t) { return QDate(t.year, t.month, t.day); }
QTime ToQTime(const LocalTime& t) { return QTime(t.hour, t.minute, t.second); }

void SetDate(LocalTime& t, const QDate& d)
{
    t.year = d.year();
    t.month = d.month();
    t.day = d.day();
}

void SetTime(LocalTime& t, const QTime& time)
{
    t.hour = time.hour();
    t.minute = time.minute();
    t.second = time.second();
    t.millisecond = time.msec();
}

} // namespace

QtDateTimeForms::QtDateTimeForms(const QLocale& locale) : locale_(locale)
{
    dateFormat_ = locale.dateFormat(QLocale::ShortFormat);
    // Only a lone yy grows: d/M/yy becomes d/M/yyyy, while a yyyy already there stays, since each
    // pair in it has another y beside it.
    dateFormat_.replace(QRegularExpression(QStringLiteral("(?<!y)yy(?!y)")), QStringLiteral("yyyy"));
    timeFormat_ = locale.timeFormat(QLocale::LongFormat);
    // Drops the zone letters with the spaces around them: "h:mm:ss AP t" becomes "h:mm:ss AP".
    timeFormat_.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b\\s*")));
    timeFormat_ = timeFormat_.trimmed();
}

std::string QtDateTimeForms::DateText(const LocalTime& t) const
{
    return locale_.toString(ToQDate(t), dateFormat_).toStdString();
}

std::string QtDateTimeForms::TimeText(const LocalTime& t) const
{
    return locale_.toString(ToQTime(t), timeFormat_).toStdString();
}

std::optional<LocalTime> QtDateTimeForms::ParseDate(std::string_view text) const
{
    const QDate d = locale_.toDate(Q(text), dateFormat_);
    if (!d.isValid())
        return std::nullopt;
    // Only the date fields are set; the time keeps LocalTime's defaults.
    LocalTime t;
    SetDate(t, d);
    return t;
}

std::optional<LocalTime> QtDateTimeForms::ParseTime(std::string_view text) const
{
    const QTime time = locale_.toTime(Q(text), timeFormat_);
    if (!time.isValid())
        return std::nullopt;
    // Here the date keeps them.
    LocalTime t;
    SetTime(t, time);
    return t;
}

std::optional<LocalTime> QtDateTimeForms::ParseDateTime(std::string_view text) const
{
    const QDateTime dt = locale_.toDateTime(Q(text), dateFormat_ + QLatin1Char(' ') + timeFormat_);
    if (!dt.isValid())
        return std::nullopt;
    LocalTime t;
    SetDate(t, dt.date());
    SetTime(t, dt.time());
    return t;
}

} // namespace zl
