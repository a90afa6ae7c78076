#pragma once

#include "platform/DateTimeForms.h"

#include <QLocale>
#include <QString>

namespace zl {

// The forms of a Qt locale, the system's by default: its short date with
// the year in four digits (a stored date keeps its century; Windows' own
// short dates carry four), and its long time without the time zone.
class QtDateTimeForms final : public IDateTimeForms {
public:
    explicit QtDateTimeForms(const QLocale& locale = QLocale::system());

    std::string DateText(const LocalTime& t) const override;
    std::string TimeText(const LocalTime& t) const override;
    std::optional<LocalTime> ParseDate(std::string_view text) const override;
    std::optional<LocalTime> ParseTime(std::string_view text) const override;
    std::optional<LocalTime> ParseDateTime(std::string_view text) const override;

private:
    QLocale locale_;
    QString dateFormat_, timeFormat_;
};

} // namespace zl
