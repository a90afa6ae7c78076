/*
 * Runs the program in a harness and changes the print options through keys, plain setters and
 * keyword texts, comparing the fields of the main form with the key checks recorded in view.
 * Presses go through the soft key table, so the handler name and tag are those of the declared
 * key. Mode flags and the clock are process-wide: they are set before the program starts and put
 * back only after it has stopped. The last test lets a rendering fail and compares the view
 * settings before and after.
 */
#include "display/ViewProperties.h"
#include "model/FastIni.h"
#include "model/ModeFlags.h"
#include "platform/FakeUiServices.h"
#include "platform/ProgramClock.h"
#include "tests/support/TestEnv.h"
#include "tests/ui/AppHarness.h"
#include "ui/PrintOutlets.h"
#include "ui/keys/SoftKeyTable.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace zl {
namespace {

// The print options of the whole program without screen or instrument: the
// keys, the keyword accessors the bus uses, and what Preset leaves.
class PrintOptionsTest : public ::testing::Test, public test::AppHarness {
protected:
    // The base is built before the member ui, so it may keep this address but not use the object
    // yet; Start runs in the body, when ui exists. The flags are saved here, before the body
    // overwrites them.
    PrintOptionsTest() : AppHarness(&ui), savedFlags_(GetModeFlags())
    {
        SetModeFlags({});
        SetProgramClock(&clock);
        Start();
    }
    ~PrintOptionsTest() override
    {
        // The program is stopped first, because it may use the clock and the flags for as long as
        // it runs.
        Stop();
        SetProgramClock(nullptr);
        SetModeFlags(savedFlags_);
    }

    TMainFrm& Frm() { return *MainFrm; }

    // Runs a key's handler as its key does.
    void Press(const char* page, const char* key)
    {
        const TSoftPageDecl* decl = FindPage(SoftKeyTable(), page);
        // A failed assertion leaves only this helper, so the calling test goes on with its next
        // line.
        ASSERT_NE(decl, nullptr) << page;
        for (const TSoftKeyDecl& k : decl->keys)
            if (k.name == key) {
                const TKeyClick click = Frm().KeyHandlers().Click(k.onClick);
                ASSERT_TRUE(click) << key << " has no handler";
                // Name and tag come from the table, so a wrong declaration shows up as a failed
                // test.
                const TKeySender sender{k.name, k.tag};
                click(&sender);
                return;
            }
        // Reached only when no key matched, since a found key returns above.
        ADD_FAILURE() << key << " is not on " << page;
    }
    // The fields and the keys agree.
    void ExpectShown(int color, bool inverted, bool time)
    {
        EXPECT_EQ(Frm().PrintColor, color);
        EXPECT_EQ(Frm().PrintInverted, inverted);
        EXPECT_EQ(Frm().PrintTime, time);
        EXPECT_EQ(view.checkedTags["bbPrintColor"], color);
        EXPECT_EQ(view.keyChecked["btPrintInverted"], inverted);
        EXPECT_EQ(view.keyChecked["btPrintTime"], time);
    }

    test::FreshHome home;
    FakeUiServices ui;

private:
    ModeFlags savedFlags_;
};

TEST_F(PrintOptionsTest, KeysChangeTheOptionsAndShowThem)
{
    // The starting values: mode 2, inverted, with time. Each later line changes one of them and
    // expects the others to stay.
    ExpectShown(2, true, true);

    Press("bbPrintColor", "btPrintGrayScale");
    ExpectShown(1, true, true);
    Press("bbPrint", "btPrintInverted");
    ExpectShown(1, false, true);
    Press("bbPrint", "btPrintTime");
    ExpectShown(1, false, false);
    Press("bbPrintColor", "btPrintColorColor");
    Press("bbPrint", "btPrintInverted");
    ExpectShown(0, true, false);

    // Run without a key (a menu item), the colour handler only re-checks.
    view.checkedTags.clear();
    // With no sender there is no tag, so mode 0 from the press above must be kept and checked
    // again.
    Frm().KeyHandlers().Click("btPrintColorClick")(nullptr);
    ExpectShown(0, true, false);

    // A refresh puts the keys back from the fields.
    view.checkedTags.clear();
    view.keyChecked.clear();
    Frm().UpdateSystemButtons();
    ExpectShown(0, true, false);
}

TEST_F(PrintOptionsTest, ImageTextsSetTheInversionByTheirFirstLetters)
{
    struct Case {
        std::string text;
        std::optional<bool> inverted; // none: unchanged
    };
    // Case does not matter. "INV" and "NORM" are the shortest texts that count: "IN" and "NOR" are
    // too short, and a text with other characters in front does not match.
    const Case cases[] = {
        {"inverse", true}, {"Inv", true},  {"INVERTED", true}, {"norm", false}, {"NORMAL", false},
        {"IN", {}},        {"", {}},       {"none", {}},       {"NOR", {}},     {"\xC3\x84INV", {}},
        {std::string(10000, 'x'), {}},
    };
    for (const Case& c : cases) {
        // Both starting states are tried, because with one alone an unchanged value could not be
        // told from one that was set to it.
        for (const bool start : {false, true}) {
            Frm().SetPrintInverted(start);
            Frm().SetPrintImageText(c.text);
            EXPECT_EQ(Frm().PrintInverted, c.inverted.value_or(start)) << c.text.substr(0, 12) << " from " << start;
            EXPECT_EQ(view.keyChecked["btPrintInverted"], Frm().PrintInverted);
            EXPECT_EQ(Frm().GetPrintImageText(), Frm().PrintInverted ? "INV" : "NORM");
        }
    }
}

TEST_F(PrintOptionsTest, ColorTextsSelectTheModeAndCheckItsKey)
{
    struct Case {
        std::string text;
        std::optional<int> color; // none: unchanged
        const char* answer;
    };
    // Longer words count by their beginning, such as "Colour" for COL, while "B", "GRA" and "grey"
    // match nothing.
    const Case cases[] = {
        {"gray", 1, "GRAY"}, {"GRAYSCALE", 1, "GRAY"}, {"bw", 2, "BW"}, {"Colour", 0, "COL"}, {"COL", 0, "COL"},
        {"B", {}, nullptr},  {"GRA", {}, nullptr},     {"", {}, nullptr}, {"grey", {}, nullptr},
    };
    for (const Case& c : cases) {
        // Every row starts from mode 2, which is what a text without a match must leave. The
        // checks are emptied after this call, so they show the tested call alone.
        Frm().SetPrintColorText("BW");
        view.checkedTags.clear();
        Frm().SetPrintColorText(c.text);
        EXPECT_EQ(Frm().PrintColor, c.color.value_or(2)) << c.text;
        EXPECT_EQ(Frm().GetPrintColorText(), c.answer ? c.answer : "BW") << c.text;
        // A keyword stores and checks even the mode that was there.
        EXPECT_EQ(view.checkedTags.contains("bbPrintColor"), c.color.has_value()) << c.text;
    }
    // A mode outside 0 to 2 is written past the setter; its text reads as BW.
    Frm().PrintColor = 7;
    EXPECT_EQ(Frm().GetPrintColorText(), "BW");
}

TEST_F(PrintOptionsTest, SettersOnlyActOnAChangeAndPresetLeavesTheOptions)
{
    view.keyChecked.clear();
    // The time is already on, so the setter must return without writing the key.
    Frm().SetPrintTime(true);
    EXPECT_FALSE(view.keyChecked.contains("btPrintTime"));
    Frm().SetPrintTime(false);
    EXPECT_FALSE(view.keyChecked["btPrintTime"]);

    // All three options are moved away from their starting values first, so a Preset that reset
    // them would be noticed.
    Frm().SetPrintColorText("GRAY");
    Frm().SetPrintInverted(false);
    Frm().Preset();
    ExpectShown(1, false, false);
}

TEST_F(PrintOptionsTest, TheWordProcessorKeyTellsThatThereIsNone)
{
    Press("bbPrint", "btPrintWithWord");
    // Stops the test here if there is no message, as the next line reads the first one.
    ASSERT_EQ(ui.messages.size(), 1u);
    const MessageBoxRequest& box = ui.messages[0];
    EXPECT_EQ(box.text, "Word not installed");
    EXPECT_EQ(box.icon, MessageIcon::Error);
    EXPECT_EQ(box.buttons, std::vector<MessageButton>{MessageButton::Yes});
}

// Outlets whose date line fails to draw, half-way through the rendering.
class FailingOutlets final : public IPrintOutlets {
public:
    // Measuring succeeds, so the rendering gets as far as drawing before it fails.
    TTextExtent MeasureText(const std::string&, const std::string&, int) override { return {40, 12}; }
    void DrawText(TBitmap&, int, int, const std::string&, const std::string&, int) override
    {
        throw std::runtime_error("no font");
    }
    void Preview(const TBitmap&, const TRect&) override { ++previews; }
    void Print(const TBitmap&) override { ++prints; }
    int previews = 0;
    int prints = 0;
};

TEST_F(PrintOptionsTest, AFailedRenderingLeavesTheScreenAsItWas)
{
    FailingOutlets outlets;
    Frm().PrintOutlets = &outlets;
    Frm().SetChannelLayout(1);
    Frm().SetChannelCount(2);
    ASSERT_EQ(Frm().ChannelCount, 2);
    // Inversion is switched on beforehand, so that a rendering which changes it has something to
    // restore.
    ViewProperties->SetInverseColor(true);
    // Writes the view properties out as text, so one comparison covers everything that SaveToIni
    // stores.
    auto settings = [] {
        TFastIni ini;
        ViewProperties->SaveToIni(ini);
        return ini.Text();
    };
    const std::string before = settings();
    // Each colour mode is tried, and the comparison is always with the one snapshot, so a leftover
    // from one mode would also show in the next.
    for (const int color : {0, 1, 2}) {
        Frm().PrintColor = color;
        EXPECT_THROW(Frm().PrintEmbedded(true), std::runtime_error);
        EXPECT_EQ(settings(), before) << color;
        EXPECT_TRUE(ViewProperties->GetInverseColor());
        // The colours shown in the window are compared separately, since the settings text is
        // taken from the properties and not from the view.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(view.channels[static_cast<size_t>(i)].color, Frm().ChannelColor(i)) << i;
    }
    EXPECT_EQ(outlets.prints, 0);
    // The outlets are local to this test, so the pointer is cleared before they go. Printing
    // without outlets is expected to throw as well.
    Frm().PrintOutlets = nullptr;
    EXPECT_THROW(Frm().PrintEmbedded(false), std::runtime_error);
}

} // namespace
} // namespace zl
