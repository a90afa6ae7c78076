/*
 * Runs the fixture keys through their registered handlers and checks the trace settings, the range
 * parameters and the texts that reach the fake view. A handler changes the range, the range's
 * change event starts the stimulus refresh, and the refresh writes captions and enabled states, so
 * a check on the view covers that whole path. File keys take their answers from a queue in the
 * fake dialogs, which has to be filled before the click.
 */
#include "ui/keys/FixtureKeys.h"

#include "model/FakeModelEnvironment.h"
#include "model/Range.h"
#include "platform/FakeUiServices.h"
#include "platform/Folders.h"
#include "tests/model/FixtureNetworks.h"
#include "tests/support/ScopedLanguage.h"
#include "tests/ui/keys/FakeSoftKeyView.h"
#include "traces/FakeRangeView.h"
#include "ui/keys/KeyHandlers.h"
#include "ui/keys/KeyTargets.h"
#include "ui/keys/StimulusKeys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

namespace zl {
namespace {

// The family on one channel with one trace; the range's change event runs
// the stimulus refresh, which writes the fixture keys, as in the main window.
class FixtureKeysTest : public testing::Test, public IKeyTargets {
protected:
    FixtureKeysTest()
    {
        keys.Register(handlers);
        channel.Range().OnChange = [this](TFObject*) { stimulus.UpdateStimulusButtons(); };
    }

    TRange* ActiveRange() override { return &channel.Range(); }
    TScanner* Scanner() override { return nullptr; }
    TMeasurement* ActiveTrace() override { return trace; }
    double ActiveVelocityFactor() const override { return velocity; }
    UiServices* Dialogs() override { return &ui; }

    // Handlers are found by the key's name plus a suffix, so "btPhaseOffset" becomes
    // "btPhaseOffsetGetValue"; the second pair of parentheses calls the handler found.
    double Get(const std::string& key) { return handlers.GetValue(key + "GetValue")(); }
    void Set(const std::string& key, double value) { handlers.SetValue(key + "SetValue")(value); }
    // The handler changes the local copy of value through a reference. The trace keeps its
    // setting, as a step reaches it only when the result is passed to Set.
    double Step(const std::string& key, double value, int n)
    {
        handlers.Increment(key + "Increment")(value, n);
        return value;
    }
    // The tag tells a handler shared by several keys which one was pressed: a port counted from 0
    // for the file keys, a type for the conversion keys.
    void Click(const std::string& handler, int tag = 0)
    {
        const TKeySender sender{"", tag};
        handlers.Click(handler)(&sender);
    }
    const TTraceSettings& S() const { return trace->Settings(); }
    const RangeParam& P() { return channel.Range().Params(); }

    // Members are built in this order and destroyed in reverse. The home folder and the model
    // environment therefore exist before the range is created, and the view outlives the two key
    // families that refer to it.
    test::FreshHome home;
    FakeModelEnvironment env;
    ScopedModelEnvironment scoped{&env};
    FakeRangeView channel{CreateOwned<TRange>(nullptr)};
    TMeasurement* trace = channel.AddTrace(kMeasS11, kFormatPhase);
    double velocity = 0.66;
    FakeUiServices ui;
    test::FakeSoftKeyView view;
    TKeyHandlers handlers;
    TStimulusKeys stimulus{*this, view};
    TFixtureKeys keys{*this, view};
};

TEST_F(FixtureKeysTest, TraceValueKeysReadSetAndStepTheActiveTrace)
{
    // The key works in nanoseconds and the trace in seconds, so 1.0 is stored as 1e-9.
    Set("btElectricalDelay", 1.0);
    EXPECT_DOUBLE_EQ(S().ElectricalDelay, 1e-9);
    EXPECT_DOUBLE_EQ(Get("btElectricalDelay"), 1.0);
    // Length is delay times the speed of light times the velocity factor: 1e-9 * 299792458 * 0.66
    // is about 0.198 m.
    EXPECT_DOUBLE_EQ(Get("btElectricalLength"), 1e-9 * 299792458 * 0.66);

    // The length is not stored itself but turned into a delay: 150 m at factor 0.66 gives about
    // 758 ns.
    Set("btElectricalLength", 150.0);
    EXPECT_DOUBLE_EQ(S().ElectricalDelay, 150.0 / (299792458 * 0.66));
    // A later velocity factor keeps the delay and changes the length shown.
    velocity = 0.5;
    // The stored delay is read back with the new factor, so 150 m becomes 150 / 0.66 * 0.5, about
    // 113.6 m.
    EXPECT_DOUBLE_EQ(Get("btElectricalLength"), 150.0 / 0.66 * 0.5);

    // Typed values beyond the limit are cut to it: 400 becomes 360 here, and an aperture of 50
    // becomes 20 below.
    Set("btPhaseOffset", 400.0);
    EXPECT_EQ(S().PhaseOffset, 360.0);
    Set("btSmoAperture", 50.0);
    EXPECT_EQ(S().SmoAperture, 20.0);

    // Editors refuse what is not a number; the trace keeps its values.
    for (const char* key : {"btElectricalDelay", "btElectricalLength", "btPhaseOffset", "btSmoAperture"})
        Set(key, std::numeric_limits<double>::quiet_NaN());
    // The expected delay still uses 0.66, the factor in force when the length was set, although
    // velocity is 0.5 by now.
    EXPECT_DOUBLE_EQ(S().ElectricalDelay, 150.0 / (299792458 * 0.66));
    EXPECT_EQ(S().PhaseOffset, 360.0);
    EXPECT_EQ(S().SmoAperture, 20.0);

    // The delay step grows with the value: 0.01 from 0, but 0.1 from 5. Length stops at 0 and 100
    // when stepped, though 150 could be typed above. Phase -359.5 with three steps down would be
    // -362.5 and stops at -360. The aperture step has no upper stop at 20 and gives 23; it is the
    // setter that cuts to 20.
    const struct Case {
        const char* key;
        double value;
        int n;
        double expected;
    } cases[] = {
        {"btElectricalDelay", 0.0, 1, 0.01},
        {"btElectricalDelay", 5.0, 1, 5.1},
        {"btElectricalLength", 100.0, 1, 100.0},
        {"btElectricalLength", 0.0, -1, 0.0},
        {"btElectricalLength", 0.0, 1, 0.001},
        {"btPhaseOffset", 360.0, 1, 360.0},
        {"btPhaseOffset", -359.5, -3, -360.0},
        {"btPhaseOffset", 10.5, 2, 12.5},
        {"btSmoAperture", 20.0, 3, 23.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Step(c.key, c.value, c.n), c.expected, 1e-12) << c.key << " " << c.value << " " << c.n;
}

TEST_F(FixtureKeysTest, SwitchKeysToggleTheTraceAndTheRange)
{
    Click("btSmoothingClick");
    EXPECT_TRUE(S().Smoothing);
    // With a null sender the handler has no tag to read and must return without using the pointer.
    handlers.Click("btConversionClick")(nullptr); // a menu item carries no type
    Click("btConversionClick", 1);
    // Choosing a type does not switch the conversion on; that takes the separate click below.
    EXPECT_EQ(S().ConversionType, 1);
    EXPECT_FALSE(S().ConversionOn);
    Click("btConversionOnClick");
    EXPECT_TRUE(S().ConversionOn);

    Click("btPortZConvOnClick");
    EXPECT_TRUE(P().ZConvEnabled);
    // The click handler's change event brings this text to the view, by way of the stimulus
    // refresh.
    EXPECT_EQ(view.subCaptions["btPortZConv"], "ON");
    // An impedance of 0 is raised to 0.0001, the smallest value kept.
    Set("btPort1ConvZ0", 0.0);
    EXPECT_EQ(Get("btPort1ConvZ0"), 0.0001);
    Set("btPort2ConvZ0", 75.0);
    // Ports are numbered from 1 in key names and from 0 in the arrays, so port 2 is index 1.
    EXPECT_EQ(P().ZConvValue[1], 75.0);
    EXPECT_EQ(view.subCaptions["btPort2ConvZ0"], "75 Ohm");

    // No network yet: the switch stays off.
    Click("btDeembPort1OnClick");
    Click("btEmbPort2OnClick");
    EXPECT_FALSE(P().DeembEnabled[0] || P().EmbEnabled[1]);
}

TEST_F(FixtureKeysTest, FileKeysAskForANetworkOfTheirPortAndLoadIt)
{
    const std::string folder = DataSubfolder("FixtureSim", false);
    // Removed so that the check after the click proves that the key itself makes the folder.
    std::filesystem::remove_all(folder);
    test::WriteNetwork(home.DataFolder() + "pad.s2p", {100, 1000}, test::MatchedPad(3));

    ui.fileAnswers.push_back(std::nullopt); // cancelled
    // Tag 1 is the second port, so the file lands in EmbFile[1] and its name on btEmbPort2File.
    Click("btEmbPortFileClick", 1);
    EXPECT_TRUE(P().EmbFile[1].empty());
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].folder, folder);
    // The folder is there although the dialog was cancelled, so it is created regardless of the
    // answer.
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    ASSERT_EQ(ui.fileRequests[0].filters.size(), 2u);
    EXPECT_EQ(ui.fileRequests[0].filters[0].pattern, "*.s2p");

    ui.fileAnswers.push_back(home.DataFolder() + "pad.s2p");
    Click("btEmbPortFileClick", 1);
    EXPECT_EQ(P().EmbFile[1], home.DataFolder() + "pad.s2p");
    // The range keeps the full path, while the key shows the bare file name.
    EXPECT_EQ(view.subCaptions["btEmbPort2File"], "pad.s2p");
    // Loading makes the switch available but does not turn it on; the next click does.
    EXPECT_TRUE(view.enabled["btEmbPort2On"]);
    Click("btEmbPort2OnClick");
    EXPECT_TRUE(P().EmbEnabled[1]);
    EXPECT_EQ(view.subCaptions["btEmbedding"], "ON");

    ui.fileAnswers.push_back(home.DataFolder() + "pad.s2p");
    Click("btDeembPortFileClick", 0);
    Click("btDeembPort1OnClick");
    EXPECT_TRUE(P().DeembEnabled[0]);
    EXPECT_FALSE(P().DeembEnabled[1]);
}

TEST_F(FixtureKeysTest, AFileWithoutANetworkIsReportedByNameAndTheOldNetworkStays)
{
    const std::string pad = home.DataFolder() + "pad.s2p";
    const std::string garbage = home.DataFolder() + "garbage.s2p";
    const std::string wide = home.DataFolder() + "wide.s2p";
    test::WriteNetwork(pad, {100, 1000}, test::MatchedPad(3));
    {
        // The inner block closes the stream, so the text is on disk before a key reads the file.
        std::ofstream out(garbage);
        out << "# MHz S RI R 50\nno numbers here\n";
    }
    // The second line has 19 characters of data and 700 spaces, 719 in all, which is over the
    // limit of 639. Its numbers are well formed, so the length is the only ground for refusal.
    test::WriteText(wide, "# MHz S RI R 50\n100 0 0 1 0 1 0 0 0" + std::string(700, ' ') + "\n");
    const std::string huge = home.DataFolder() + "huge.s2p";
    test::WriteText(huge, test::ReadText(pad));
    // One byte over 64 MB, since 64 << 20 is 67108864. The file begins with the valid pad network,
    // so only its size can have it refused.
    std::filesystem::resize_file(huge, (64u << 20) + 1); // sparse
    const std::string tooLong = ": Line 2 is longer than 639 characters";
    const struct {
        const char* key;
        bool english;
        // A reference is enough for file, as the strings outlive the table; told is built on the
        // spot and has to be held by value.
        const std::string& file;
        std::string told;
    } cases[] = {
        {"btDeembPortFileClick", true, garbage, "No two-port network in the file: " + garbage},
        {"btEmbPortFileClick", false, garbage, "В файле нет двухпортовой цепи: " + garbage},
        // The reader's own reason, in the interface's language.
        {"btDeembPortFileClick", true, wide, "Cannot read the Touchstone file " + wide + tooLong},
        {"btEmbPortFileClick", false, wide,
         "Невозможно прочитать файл Touchstone " + wide + ": Строка 2 длиннее 639 символов"},
        // Over the reader's bound: told as the other readers tell it.
        {"btDeembPortFileClick", true, huge, "File too large to load (larger than 64 MB): " + huge},
        {"btEmbPortFileClick", false, huge, "Файл слишком велик для загрузки (больше 64 МБ): " + huge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        test::ScopedLanguage language(c.english);
        // The third letter tells the families apart: "btEmb..." has E there and "btDeemb..." has
        // D.
        const bool embedding = c.key[2] == 'E';
        ui.fileAnswers.push_back(pad);
        Click(c.key, 0);
        // The cases share one range, so the switch may still be on from an earlier case, and as
        // the click toggles, a second one would turn it off.
        if (!(embedding ? P().EmbEnabled[0] : P().DeembEnabled[0]))
            Click(embedding ? "btEmbPort1OnClick" : "btDeembPort1OnClick");
        // Forgets the dialog of the good load, so that the count below covers the failed load
        // alone.
        ui.shown.clear();

        ui.fileAnswers.push_back(c.file);
        Click(c.key, 0);
        ASSERT_EQ(ui.shown.size(), 2u); // the file dialog, then the message
        EXPECT_EQ(ui.shown[1].kind, "error");
        EXPECT_EQ(ui.shown[1].text, c.told);
        // A refused file must leave both the old path and the switch as they were.
        EXPECT_EQ(embedding ? P().EmbFile[0] : P().DeembFile[0], pad);
        EXPECT_TRUE(embedding ? P().EmbEnabled[0] : P().DeembEnabled[0]);
    }
    EXPECT_TRUE(channel.Range().IsDeembeddingActive());
    EXPECT_TRUE(channel.Range().IsEmbeddingActive());
}

} // namespace
} // namespace zl
