/*
 * Writes dates and times to an INI store, checks the stored text, then loads that text into a
 * second store and reads the values back. The same steps run with no forms installed and with
 * those of two locales, and each round also checks that unreadable text gives the caller's
 * default.
 */
#include "model/FastIni.h"
#include "platform/qt/QtDateTimeForms.h"

#include <gtest/gtest.h>

#include <optional>

namespace zl {
namespace {

// The store's dates and times in the forms installed: none (the ISO
// forms), or those of a locale.
TEST(IniDateTimeTest, DatesAndTimesRoundTripInTheSystemsForms)
{
    const LocalTime when{2026, 12, 14, 16, 5, 7, 0};
    const LocalTime fallback{1999, 1, 2, 3, 4, 5, 0};
    const struct {
        const char* name;
        std::optional<QLocale> locale;
        std::string date, time, dateTime;
    } cases[] = {
        {"none installed", std::nullopt, "2026-12-14", "16:05:07", "2026-12-14 16:05:07"},
        {"en_US", QLocale(QLocale::English, QLocale::UnitedStates), "12/14/2026", "4:05:07 PM",
         "12/14/2026 4:05:07 PM"},
        {"de_DE", QLocale(QLocale::German, QLocale::Germany), "14.12.2026", "16:05:07", "14.12.2026 16:05:07"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<QtDateTimeForms> forms;
        if (c.locale)
            forms.emplace(*c.locale);
        // The installed forms are a local of this round, so the pointer is replaced in the next
        // round and cleared after the loop.
        SetDateTimeForms(forms ? &*forms : nullptr);

        TFastIni ini;
        ini.WriteDate("D", "date", when);
        ini.WriteTime("D", "time", when);
        ini.WriteDateTime("D", "both", when);
        EXPECT_EQ(ini.ReadString("D", "date", ""), c.date);
        EXPECT_EQ(ini.ReadString("D", "time", ""), c.time);
        EXPECT_EQ(ini.ReadString("D", "both", ""), c.dateTime);
        // A fresh store fed only with the text shows that the values survive in written form.
        TFastIni back;
        back.SetText(ini.Text());
        // A date read alone gets the time 00:00:00, and a time read alone gets the date
        // 2000-01-01.
        EXPECT_EQ(back.ReadDate("D", "date", fallback), (LocalTime{2026, 12, 14}));
        EXPECT_EQ(back.ReadTime("D", "time", fallback), (LocalTime{2000, 1, 1, 16, 5, 7}));
        EXPECT_EQ(back.ReadDateTime("D", "both", fallback), when);

        // Empty, missing, or not of the form: the default.
        for (const char* text : {"", "soon", "2026-02-31", "31.02.2026", "2/31/2026", "25:00:00", "16:61:00",
                                 "2026-12-14 25:00:00", "14.12.2026 25:00:00", "12/14/2026 25:00:00 PM"}) {
            SCOPED_TRACE(text);
            TFastIni odd;
            odd.WriteString("D", "v", text);
            // An hour of 25 spoils the whole value: ReadDate too gives the default for 2026-12-14
            // 25:00:00, though the date in it exists.
            EXPECT_EQ(odd.ReadDate("D", "v", fallback), fallback);
            EXPECT_EQ(odd.ReadTime("D", "v", fallback), fallback);
            EXPECT_EQ(odd.ReadDateTime("D", "v", fallback), fallback);
        }
        EXPECT_EQ(ini.ReadDateTime("D", "missing", fallback), fallback);
        // A date is no time, and a time no date.
        EXPECT_EQ(back.ReadTime("D", "date", fallback), fallback);
        EXPECT_EQ(back.ReadDate("D", "time", fallback), fallback);
    }
    SetDateTimeForms(nullptr);
}

} // namespace
} // namespace zl
