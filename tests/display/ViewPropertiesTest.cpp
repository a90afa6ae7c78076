/*
 * Pins down how view settings are clamped, inverted, announced and stored. Watched counts the
 * change events of one object, and SavedText turns its stored state into one string, so two states
 * can be compared as texts. The numeric setters clamp and raise one event when the stored value
 * changes, while StoreBackgroundColor and LoadFromIni change the state silently. Inversion acts
 * between the stored colour and the getter, so the saved colours do not depend on the switch.
 */
#include "display/ViewProperties.h"
#include "model/FastIni.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace zl {
namespace {

// Red sits in the lowest byte and blue in the third: Rgb(127, 255, 127) is 127 + 65280 + 8323072 =
// 8388479, the number checked for the first trace colour.
constexpr TColor Rgb(int r, int g, int b) { return static_cast<TColor>(r + 256 * g + 65536 * b); }

// Counts OnChange raises of one view properties object.
struct Watched {
    TViewProperties view;
    int changes = 0;
    Watched()
    {
        // The handler captures this, so a Watched has to stay where it was built; the handler of a
        // copy would still count into the first object.
        view.OnChange = [this](TFObject* sender) {
            EXPECT_EQ(sender, &view);
            ++changes;
        };
    }
};

// Serves as a fingerprint of the stored state: it shows the values as saved, before any inversion
// by the getters.
std::string SavedText(const TViewProperties& view)
{
    TFastIni ini;
    view.SaveToIni(ini);
    return ini.Text();
}

TEST(ViewPropertiesTest, DefaultsAsWrittenToAStateFile)
{
    // Trace colours and their memory twins (each channel x 0.67, truncated).
    const TColor main[8] = {Rgb(127, 255, 127), Rgb(255, 255, 127), Rgb(127, 127, 255), Rgb(255, 127, 127),
                            Rgb(127, 255, 255), Rgb(255, 127, 255), Rgb(191, 255, 127), Rgb(255, 191, 127)};
    // Truncation matters here: 255 x 0.67 = 170.85 gives 170 and 191 x 0.67 = 127.97 gives 127,
    // where rounding would give 171 and 128.
    const TColor aux[8] = {Rgb(85, 170, 85),  Rgb(170, 170, 85), Rgb(85, 85, 170),  Rgb(170, 85, 85),
                           Rgb(85, 170, 170), Rgb(170, 85, 170), Rgb(127, 170, 85), Rgb(170, 127, 85)};
    // The text is compared as a whole, so the order of sections and keys counts too, including the
    // alternation of MainColor and AuxColor for each index.
    std::string expected = "[ViewProperties]\r\n";
    for (int i = 0; i < 8; ++i) {
        expected += "MainColor" + std::to_string(i) + "=" + std::to_string(main[i]) + "\r\n";
        expected += "AuxColor" + std::to_string(i) + "=" + std::to_string(aux[i]) + "\r\n";
    }
    // Colours are written as decimal numbers: 255 is pure red, 65280 pure green, and 986895 has 15
    // in each channel, as the default background does.
    expected += "LimitColor=255\r\nLimitPassColor=65280\r\nUndegroundColor=986895\r\nGridColor=4144959\r\n"
                "XAxisColor=2630174\r\nMemoryWidth=1\r\nDataWidth=1\r\nGridWidth=1\r\nLimitWidth=1\r\n"
                "HideMenuBar=0\r\nFullScreen=0\r\nInverseColor=0\r\nUseDigitalPanel=0\r\n"
                "ValueDigits=5\r\nArgumentDigits=8\r\n\r\n"
                "[Font]\r\nSize=8\r\nColor=12632256\r\n\r\n"
                "[ButtonFont]\r\nSize=8\r\n\r\n";
    TViewProperties view;
    EXPECT_EQ(SavedText(view), expected);
    EXPECT_EQ(main[0], 8388479u);
    EXPECT_EQ(aux[0], 5614165u);
    // The font names are checked through their getters because the expected text holds no key for
    // them.
    EXPECT_EQ(view.GetFontName(), "Kavel Lucida");
    EXPECT_EQ(view.GetButtonFontName(), "Kavel Tahoma");
}

TEST(ViewPropertiesTest, InversionChangesWhatGettersShowNotWhatIsStored)
{
    Watched w;
    const std::string normal = SavedText(w.view);
    w.view.SetInverseColor(true);
    EXPECT_EQ(w.changes, 1);
    // Each channel is shown as 255 minus its stored value: 127 becomes 128 and 255 becomes 0. The
    // background goes from 15 to 240 in the same way.
    EXPECT_EQ(w.view.GetMainColor(0), Rgb(128, 0, 128));
    EXPECT_EQ(w.view.GetAuxColor(0), Rgb(170, 85, 170));
    EXPECT_EQ(w.view.GetBackgroundColor(), Rgb(240, 240, 240));
    EXPECT_EQ(w.view.GetGridColor(), Rgb(192, 192, 192));
    EXPECT_EQ(w.view.GetXAxisColor(), Rgb(225, 221, 215));
    EXPECT_EQ(w.view.GetFontColor(), Rgb(63, 63, 63));
    EXPECT_EQ(w.view.GetLimitColor(), Rgb(0, 255, 255));
    EXPECT_EQ(w.view.GetLimitPassColor(), Rgb(255, 0, 255));
    EXPECT_EQ(w.view.GetColorScheme(), "INV");

    // The stored scheme is the normal one; only the switch differs in the file.
    std::string inverted = SavedText(w.view);
    EXPECT_NE(inverted.find("InverseColor=1"), std::string::npos);
    // The 14 is the length of "InverseColor=1". Once the switch is put back, the two texts must be
    // equal, which shows that no stored colour was touched.
    inverted.replace(inverted.find("InverseColor=1"), 14, "InverseColor=0");
    EXPECT_EQ(inverted, normal);

    // A colour set while inverted is stored as passed and shown inverted.
    const TColor c = Rgb(10, 20, 30);
    w.view.SetMainColor(3, c);
    EXPECT_EQ(w.view.GetMainColor(3), Rgb(245, 235, 225));
    w.view.SetInverseColor(false);
    EXPECT_EQ(w.view.GetMainColor(3), c);
    EXPECT_EQ(w.view.GetMainColor(0), Rgb(127, 255, 127));
    EXPECT_EQ(w.view.GetColorScheme(), "NORM");
}

TEST(ViewPropertiesTest, SettersClampAndRaiseOnlyOnChange)
{
    using Setter = std::function<void(TViewProperties&, double)>;
    using Getter = std::function<double(const TViewProperties&)>;
    struct Case {
        const char* name;
        Setter set;
        Getter get;
        double input;
        double stored;
    };
    // Wraps a member setter and getter as functions on double, so that one table can hold both the
    // widths and the whole-number settings.
    auto width = [](void (TViewProperties::*set)(double), double (TViewProperties::*get)() const) {
        return std::pair<Setter, Getter>{[set](TViewProperties& v, double x) { (v.*set)(x); },
                                         [get](const TViewProperties& v) { return (v.*get)(); }};
    };
    auto count = [](void (TViewProperties::*set)(int), int (TViewProperties::*get)() const) {
        // The cast would cut a fraction before the setter sees it, so the inputs for these
        // settings are whole numbers.
        return std::pair<Setter, Getter>{[set](TViewProperties& v, double x) { (v.*set)(static_cast<int>(x)); },
                                         [get](const TViewProperties& v) { return double((v.*get)()); }};
    };
    const auto data = width(&TViewProperties::SetDataWidth, &TViewProperties::GetDataWidth);
    const auto memory = width(&TViewProperties::SetMemoryWidth, &TViewProperties::GetMemoryWidth);
    const auto grid = width(&TViewProperties::SetGridWidth, &TViewProperties::GetGridWidth);
    const auto values = count(&TViewProperties::SetValueDigits, &TViewProperties::GetValueDigits);
    const auto arguments = count(&TViewProperties::SetArgumentDigits, &TViewProperties::GetArgumentDigits);
    const auto font = count(&TViewProperties::SetFontSize, &TViewProperties::GetFontSize);
    const auto button = count(&TViewProperties::SetButtonFontSize, &TViewProperties::GetButtonFontSize);
    // The stored values show the limits: trace widths 1 to 4, value digits 3 to 8, argument digits
    // 5 to 10, font sizes 8 to 24.
    const Case cases[] = {
        {"data width low", data.first, data.second, 0.2, 1.0},
        {"data width high", data.first, data.second, 7, 4.0},
        {"data width inside", data.first, data.second, 2.5, 2.5},
        {"memory width high", memory.first, memory.second, 4.5, 4.0},
        {"grid width inside", grid.first, grid.second, 3, 3.0},
        {"value digits low", values.first, values.second, 2, 3},
        {"value digits high", values.first, values.second, 9, 8},
        {"argument digits high", arguments.first, arguments.second, 11, 10},
        {"argument digits low", arguments.first, arguments.second, 0, 5},
        {"font size high", font.first, font.second, 30, 24},
        {"font size low", font.first, font.second, 1, 8},
        {"button font size inside", button.first, button.second, 12, 12},
        {"button font size high", button.first, button.second, 100, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Watched w;
        // The event is expected only if the clamped value differs from the default. A data width
        // of 0.2 becomes 1.0, which is already stored, so no event is raised; 2 value digits
        // become 3 in place of 5, so one is.
        const double before = c.get(w.view);
        c.set(w.view, c.input);
        EXPECT_EQ(c.get(w.view), c.stored);
        EXPECT_EQ(w.changes, c.stored == before ? 0 : 1);
        c.set(w.view, c.input); // the same value again changes nothing
        EXPECT_EQ(w.changes, c.stored == before ? 0 : 1);
    }

    Watched w;
    // Values that are not finite are refused rather than clamped: infinity leaves the width at 1.0
    // and does not raise it to the upper limit of 4.
    w.view.SetDataWidth(std::numeric_limits<double>::quiet_NaN());
    w.view.SetGridWidth(std::numeric_limits<double>::infinity());
    EXPECT_EQ(w.view.GetDataWidth(), 1.0);
    EXPECT_EQ(w.view.GetGridWidth(), 1.0);
    w.view.SetMainColor(2, w.view.GetMainColor(2)); // same colour
    w.view.SetHideMenuBar(false);
    // Trace colours have the indices 0 to 7; an index past the end is ignored without an event.
    w.view.SetMainColor(8, 0); // no such index
    // Unlike the other colour setters used here, this one changes the stored colour but raises
    // nothing, which is why the count is still zero below.
    w.view.StoreBackgroundColor(Rgb(1, 2, 3));
    EXPECT_EQ(w.changes, 0);
    EXPECT_EQ(w.view.GetBackgroundColor(), Rgb(1, 2, 3));
    w.view.SetFullScreen(true);
    w.view.SetUseDigitalPanel(true);
    w.view.SetLimitColor(Rgb(200, 0, 0));
    EXPECT_EQ(w.changes, 3);
    // Several settings go back to their defaults in this call, yet it raises a single event: the
    // count goes from 3 to 4.
    w.view.SetDefaults();
    EXPECT_EQ(w.changes, 4);
    EXPECT_FALSE(w.view.GetFullScreen());
    EXPECT_EQ(w.view.GetBackgroundColor(), Rgb(15, 15, 15));
}

TEST(ViewPropertiesTest, ColorSchemeKeywords)
{
    struct Case {
        const char* text;
        bool before;
        bool after;
    };
    // Letter case is ignored and longer words are accepted, but the keyword must stand at the
    // start and be complete: "NOR" and "IN" are too short and "xINV" starts wrongly. Those rows
    // begin in the state that a mistaken match would flip.
    const Case cases[] = {
        {"normal", true, false}, {"inverse", false, true}, {"INV", false, true},   {"Norm", true, false},
        {"NOR", true, true},     {"", true, true},         {"IN", false, false}, {"xINV", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TViewProperties view;
        view.SetInverseColor(c.before);
        view.SetColorScheme(c.text);
        EXPECT_EQ(view.GetInverseColor(), c.after);
    }
}

TEST(ViewPropertiesTest, LoadingRestoresWhatWasSavedWithoutAnEvent)
{
    TViewProperties source;
    source.SetMainColor(5, Rgb(1, 2, 3));
    source.SetAuxColor(7, kSystemColorFlag | 15); // a system colour survives as a negative number
    source.SetGridColor(Rgb(40, 50, 60));
    source.StoreBackgroundColor(Rgb(9, 9, 9));
    source.SetDataWidth(2.5);
    source.SetFontSize(14);
    source.SetFontColor(Rgb(200, 100, 0));
    source.SetButtonFontSize(10);
    source.SetInverseColor(true);
    source.SetHideMenuBar(true);
    source.SetValueDigits(7);
    source.SetArgumentDigits(6);
    TFastIni ini;
    source.SaveToIni(ini);
    // The flag is the top bit of the 32-bit colour, so flag plus 15 read as a signed number is
    // -2147483648 + 15 = -2147483633.
    EXPECT_NE(ini.Text().find("AuxColor7=-2147483633"), std::string::npos);

    Watched w;
    w.view.SetFullScreen(true); // loading replaces every setting
    // Setting full screen has just raised an event of its own, so the count is cleared to see only
    // what loading does.
    w.changes = 0;
    w.view.LoadFromIni(ini);
    EXPECT_EQ(w.changes, 0);
    EXPECT_EQ(SavedText(w.view), ini.Text());
    EXPECT_FALSE(w.view.GetFullScreen());

    // An empty store gives the defaults, silently.
    w.view.LoadFromIni(TFastIni());
    EXPECT_EQ(w.changes, 0);
    // The view still held the settings of the previous load, so this also shows that an absent key
    // falls back to its default and does not keep the old value.
    EXPECT_EQ(SavedText(w.view), SavedText(TViewProperties()));
}

TEST(ViewPropertiesTest, LoadedNumbersKeepTheSettersRanges)
{
    TFastIni ini;
    // The numbers lie outside the limits on both sides, so loading has to clamp as the setters do:
    // 12 becomes 4, 99 digits become 10, and size 300 becomes 24. The unreadable GridWidth ends at
    // 1, which is both the default and the lower limit.
    ini.SetText("[ViewProperties]\r\nDataWidth=0\r\nMemoryWidth=12\r\nGridWidth=abc\r\nLimitWidth=-3\r\n"
                "ValueDigits=0\r\nArgumentDigits=99\r\n[Font]\r\nSize=1\r\n[ButtonFont]\r\nSize=300\r\n");
    TViewProperties view;
    view.LoadFromIni(ini);
    EXPECT_EQ(view.GetDataWidth(), 1.0);
    EXPECT_EQ(view.GetMemoryWidth(), 4.0);
    EXPECT_EQ(view.GetGridWidth(), 1.0);
    EXPECT_EQ(view.GetLimitWidth(), 1.0);
    EXPECT_EQ(view.GetValueDigits(), 3);
    EXPECT_EQ(view.GetArgumentDigits(), 10);
    EXPECT_EQ(view.GetFontSize(), 8);
    EXPECT_EQ(view.GetButtonFontSize(), 24);
}

} // namespace
} // namespace zl
