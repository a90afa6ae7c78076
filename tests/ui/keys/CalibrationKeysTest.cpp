/*
 * Tests the soft key handlers of calibration and calibration kits against a fake view and fake
 * user dialogs. A press looks its handler up by name and runs it on the calibrator or the kits;
 * their change events then run the refreshes, which write captions, check marks, enabled states
 * and panels into the view, where the tests read them. Writing a calibrator field directly raises
 * no event, so such tests call NotifyChange themselves. Mode flags are shared state, and tests
 * that change them save them first and put them back.
 */
#include "ui/keys/CalKitKeys.h"
#include "ui/keys/CalibrationKeys.h"

#include "calibration/CalibratorModule.h"
#include "model/ModeFlags.h"
#include "platform/FakeUiServices.h"
#include "platform/NumberText.h"
#include "tests/calibration/CalFixture.h"
#include "tests/support/ScopedLanguage.h"
#include "tests/ui/keys/FakeSoftKeyView.h"
#include "ui/keys/KeyHandlers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace zl {
namespace {

// Both calibration families on a calibrator and kits whose change events
// run the refreshes, as the main window subscribes them.
class CalibrationKeysTest : public test::CalFixture {
protected:
    CalibrationKeysTest()
    {
        // The global points at this fixture's calibrator for the length of one test; the
        // destructor clears it before the member goes away.
        CalibratorModule = &calibrator;
        calibrator.DataModuleCreate();
        calibration.Register(handlers);
        kitKeys.Register(handlers);
        calibrator.OnChange = [this](TFObject*) { calibration.UpdateCalibrationButtons(); };
        module.OnChange = [this](TFObject*) { kitKeys.UpdateCalKitButtons(); };
        // Nothing has changed yet, so no event has run: these two calls give the view its first
        // state.
        calibration.UpdateCalibrationButtons();
        kitKeys.UpdateCalKitButtons();
    }
    ~CalibrationKeysTest() override
    {
        // `module` comes from the base class and outlives this class's members, so its event must
        // not keep a function that captures `this` and uses `kitKeys`.
        module.OnChange = nullptr;
        CalibratorModule = nullptr;
    }

    void Press(const std::string& handler, int tag = 0)
    {
        // The tag tells the keys of a group apart when they share one handler: btCalKitClick with
        // tag 2 picks the kit at index 2.
        const TKeySender sender{"", tag};
        handlers.Click(handler)(&sender);
    }
    // Measures a standard into `target` through the error box or, `alike`,
    // as the demo instrument reads every reflection standard.
    void MeasureInto(TCalibr& target, int type, bool alike = false)
    {
        // The Thru is measured and stored under port 1, the reflection standards under port 0.
        const int port = type == CalStdType::Thru ? 1 : 0;
        FOwned<TRange> sweep = Sweep();
        Measure(*sweep, type, port);
        if (alike && type != CalStdType::Thru)
            for (int i = 0; i < sweep->PointCount(); ++i)
                sweep->SetPointSParam(0, i, std::polar(0.998, -0.01 * sweep->Point(i)->Frequency));
        target.StoreStandard(type, port, 46000.0, *sweep);
        target.SetStandardMeasured(type, port, true);
        // Storing and marking are done first, so the refresh this starts already sees the standard
        // as measured.
        calibrator.NotifyChange();
    }
    void MeasureUser(int type) { MeasureInto(calibrator.GetUserCalibration(), type); }

    TCalibratorModule calibrator;
    test::FakeSoftKeyView view;
    FakeUiServices ui;
    // Members are built in the order written: `view` and `uiPointer` must stand before the two key
    // families that are constructed from them.
    UiServices* uiPointer = &ui;
    TKeyHandlers handlers;
    TCalibrationKeys calibration{view, uiPointer};
    TCalKitKeys kitKeys{view, uiPointer};
};

TEST_F(CalibrationKeysTest, StandardKeysAreCheckedAndApplyWaitsForWhatItsMethodNeeds)
{
    // The steps add up, since no standard is forgotten between them. An open response can be
    // applied from the second step, the full one-port once Short joins Open and Load, and the
    // one-path two-port after the Thru. The maps name just the keys of interest in that step. The
    // factory keys stay off throughout, because these standards go into the user calibration.
    struct Step {
        int measure;
        std::map<std::string, bool> checked;
        std::map<std::string, bool> enabled;
    } steps[] = {
        {CalStdType::Load,
         {{"btRespLoadO", true}, {"btRespOpen1", false}, {"btRespLoad1", true}, {"btRespLoad2", true}},
         // The optional Load alone allows Cancel, not Apply.
         {{"btRespOpen1Apply", false}, {"btRespOpen1Cancel", true}, {"btRespF1Apply", false}}},
        {CalStdType::Open,
         {{"btRespOpen1", true}, {"btRespOpen2", true}, {"btRespOpen3", true}, {"btRespShort2", false}},
         {{"btRespOpen1Apply", true}, {"btRespF1Apply", false}, {"btRespF1Cancel", true}, {"btRespThru1Cancel", false}}},
        {CalStdType::Short,
         {{"btRespShort1", true}, {"btRespShort2", true}},
         {{"btRespShort1Apply", true}, {"btRespF1Apply", true}, {"btRespERApply", false}}},
        {CalStdType::Thru,
         {{"btRespThru1", true}, {"btRespThru2", true}, {"btRespThruF", false}},
         {{"btRespThru1Apply", true}, {"btRespERApply", true}, {"btFactoryCalApply", false},
          {"btFactoryCalCancel", false}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.measure);
        MeasureUser(step.measure);
        for (const auto& [key, on] : step.checked)
            EXPECT_EQ(view.checked[key], on) << key;
        for (const auto& [key, on] : step.enabled)
            EXPECT_EQ(view.enabled[key], on) << key;
    }

    // Apply computes the method's terms; Cancel later forgets the standards
    // of every user page at once and leaves the correction in force.
    Press("btRespF1ApplyClick");
    EXPECT_EQ(calibrator.CalibrationInfoText(0), "F1");
    EXPECT_TRUE(ui.shown.empty());
    // Measures once more after Apply, so that Cancel surely has a standard to forget.
    MeasureUser(CalStdType::Open);
    Press("btCalCancelClick");
    for (const char* key : {"btRespOpen1", "btRespOpen2", "btRespOpen3", "btRespThru1", "btRespLoadS"})
        EXPECT_FALSE(view.checked[key]) << key;
    EXPECT_FALSE(view.enabled["btRespOpen1Cancel"]);
    EXPECT_EQ(calibrator.CalibrationInfoText(0), "F1");
}

// Standards that cannot be told apart: Apply says why and where, the
// calibration in use stays with its tag, and the standards stay checked to
// be measured again.
TEST_F(CalibrationKeysTest, ApplyRefusesStandardsThatCannotBeToldApartAndKeepsTheCalibrationInUse)
{
    // Saved here because each case sets its own mode; restored after the loop.
    const ModeFlags saved = GetModeFlags();
    namespace T = CalStdType;
    struct Case {
        const char* what;
        const char* mode;
        // Chooses the set that is measured into and checked: the factory calibration or the
        // user's.
        bool factory;
        const char* apply;
        std::vector<int> standards;
        const char* applyKey;
        std::vector<const char*> keys;
    } cases[] = {
        {"full one-port", "", false, "btRespF1ApplyClick", {T::Short, T::Open, T::Load}, "btRespF1Apply",
         {"btRespShort2", "btRespOpen2", "btRespLoad1"}},
        {"one-path two-port", "", false, "btRespERApplyClick", {T::Short, T::Open, T::Load, T::Thru},
         "btRespERApply", {"btRespShort3", "btRespOpen3", "btRespLoad2", "btRespThru2"}},
        {"factory calibration", "-FactoryMode", true, "btFactoryCalApplyClick",
         {T::Short, T::Open, T::Load, T::Thru}, "btFactoryCalApply",
         {"btRespShortF", "btRespOpenF", "btRespLoadF", "btRespThruF"}},
        {"system calibration", "-EnableService", true, "btFactoryCalApplyClick",
         {T::Short, T::Open, T::Load, T::Thru}, "btFactoryCalApply",
         {"btRespShortF", "btRespOpenF", "btRespLoadF", "btRespThruF"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetModeFlags(ParseModeFlags({c.mode}));
        // Both sets are emptied so that a case does not inherit standards or error terms from the
        // one before.
        calibrator.ClearUserCalibration();
        calibrator.ClearFactoryCalibration();
        TCalibr& set = c.factory ? calibrator.GetFactoryCalibration() : calibrator.GetUserCalibration();
        // The calibration in use: a response, or a system calibration from good standards.
        if (c.factory) {
            for (int type : c.standards)
                MeasureInto(set, type);
            Press("btFactoryCalApplyClick");
            ASSERT_EQ(set.GetMethodTag(0), "OP");
        } else {
            MeasureUser(T::Open);
            Press("btRespOpenApplyClick");
            ASSERT_EQ(calibrator.CalibrationInfoText(0), "RO");
        }
        // A copy of the methods and the address of the error terms: if Apply had replaced the
        // terms, even with equal numbers, the address would differ.
        const std::array<uint8_t, 2> methods = set.Method;
        const TCalRange* inUse = set.ErrorTerms.get();
        // Drops earlier messages, so the count of one below belongs to the refused Apply.
        ui.shown.clear();

        // Measures the same standards again over the good ones; the calibration computed from the
        // good ones remains in force meanwhile.
        for (int type : c.standards)
            MeasureInto(set, type, true);
        Press(c.apply);
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].kind, "error");
        EXPECT_EQ(ui.shown[0].text, "Calibration not applied: the standards cannot be told apart at 100 MHz.");
        EXPECT_EQ(set.Method, methods);
        EXPECT_EQ(set.ErrorTerms.get(), inUse);
        for (const char* key : c.keys)
            EXPECT_TRUE(view.checked[key]) << key;
        // Apply stays enabled, as the standards still count as measured; a user can repeat one and
        // press it again.
        EXPECT_TRUE(view.enabled[c.applyKey]);
    }
    SetModeFlags(saved);
    ui.shown.clear();

    // A response solves nothing between standards: one read as the demo reads it is taken.
    for (const auto& [type, apply, tag] : {std::tuple{T::Open, "btRespOpenApplyClick", "RO"},
                                           std::tuple{T::Short, "btRespShortApplyClick", "RS"}}) {
        SCOPED_TRACE(tag);
        MeasureInto(calibrator.GetUserCalibration(), type, true);
        Press(apply);
        EXPECT_EQ(calibrator.CalibrationInfoText(0), tag);
    }
    // The Thru response is reported under index 1, matching the port it was stored for, while the
    // Open and Short responses appear under 0.
    MeasureInto(calibrator.GetUserCalibration(), T::Thru, true);
    Press("btRespThruApplyClick");
    EXPECT_EQ(calibrator.CalibrationInfoText(1), "RT");
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(CalibrationKeysTest, CorrectionSwitchesShowTheirValueLineAndCell)
{
    EXPECT_EQ(view.subCaptions["btUserCorrection"], "ON");
    EXPECT_FALSE(view.panels["bCorrectionOff"]);
    Press("btUserCorrectionClick");
    EXPECT_TRUE(calibrator.UserCorrectionOff());
    EXPECT_EQ(view.subCaptions["btUserCorrection"], "OFF");
    EXPECT_TRUE(view.panels["bCorrectionOff"]);
    EXPECT_EQ(view.labels["lbCorrectionOff"], "Correction Off");

    // The handler's name has no number, but the value line is shown on btSystemCorrection1. The
    // second press brings the correction back and hides the panel.
    Press("btSystemCorrectionClick");
    EXPECT_EQ(view.subCaptions["btSystemCorrection1"], "OFF");
    EXPECT_TRUE(view.panels["bSystemCorrectionOff"]);
    Press("btSystemCorrectionClick");
    EXPECT_FALSE(view.panels["bSystemCorrectionOff"]);
    EXPECT_FALSE(view.panels["bEEPROM"]);
    // A serial number of zero is still shown with its eight digits.
    EXPECT_EQ(view.subCaptions["btSerial"], "00000000");
    EXPECT_EQ(view.labels["lbSerial"], "No 00000000");
}

TEST_F(CalibrationKeysTest, MemoryCellShowsTheRunningOperationToServiceUsers)
{
    const ModeFlags saved = GetModeFlags();
    struct Case {
        bool english;
        uint8_t operation;
        int progress;
        // Codes without a known operation, 3 and 255 here, give an empty text in both languages,
        // although the panel itself is shown.
        const char* text;
    } cases[] = {{true, TCalibratorModule::kEepromRead, 0, "Load EEPROM 0%"},
                 {true, TCalibratorModule::kEepromWrite, 42, "Write EEPROM 42%"},
                 {true, TCalibratorModule::kEepromCheck, 98, "Check EEPROM 98%"},
                 {true, 3, 50, ""},
                 {false, TCalibratorModule::kEepromRead, 7, "Чтен. EEPROM 7%"},
                 {false, TCalibratorModule::kEepromWrite, 45, "Запись EEPROM 45%"},
                 {false, TCalibratorModule::kEepromCheck, 100, "Тест EEPROM 100%"},
                 {false, 255, 50, ""}};
    for (const char* mode : {"-EnableService", "-FactoryMode"}) {
        SetModeFlags(ParseModeFlags({mode}));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.operation) + (c.english ? " English" : " Russian"));
            // Set before NotifyChange, because the refresh composes the text in the language then
            // in force.
            const test::ScopedLanguage language(c.english);
            // A marker that no case expects: without it, an empty label could be one the refresh
            // never wrote.
            view.labels["lbEEPROM"] = "(untouched)";
            calibrator.EepromBusy = true;
            calibrator.EepromOperation = c.operation;
            calibrator.EepromProgress = c.progress;
            calibrator.NotifyChange();
            EXPECT_TRUE(view.panels["bEEPROM"]);
            EXPECT_EQ(view.labels["lbEEPROM"], c.text);
        }
        // Ending the operation has to hide the panel, which also gives the next mode a clean
        // start.
        calibrator.EepromBusy = false;
        calibrator.NotifyChange();
        EXPECT_FALSE(view.panels["bEEPROM"]);
    }
    // A user never sees it.
    SetModeFlags(ParseModeFlags({}));
    calibrator.EepromBusy = true;
    calibrator.NotifyChange();
    EXPECT_FALSE(view.panels["bEEPROM"]);
    calibrator.EepromBusy = false;
    SetModeFlags(saved);
}

TEST_F(CalibrationKeysTest, PowerCalibrationKeysFollowTheWaitingTable)
{
    calibrator.NotifyChange();
    EXPECT_FALSE(view.checked["btPowerCalibration"]);
    EXPECT_FALSE(view.enabled["btPowerApply"]);
    EXPECT_FALSE(view.enabled["btPowerCancel"]);
    // A table that is not empty counts as waiting to be applied; its contents play no part in
    // these keys.
    calibrator.NewPowerTable.resize(2);
    calibrator.NotifyChange();
    EXPECT_TRUE(view.checked["btPowerCalibration"]);
    EXPECT_TRUE(view.enabled["btPowerApply"]);
    EXPECT_TRUE(view.enabled["btPowerCancel"]);
    // Discarding refreshes the keys by itself, so no NotifyChange is needed here.
    calibrator.DiscardPowerCalibration();
    EXPECT_FALSE(view.checked["btPowerCalibration"]);
    EXPECT_FALSE(view.enabled["btPowerApply"]);
}

TEST_F(CalibrationKeysTest, SerialNumberKeyStoresTheNumberRoundedDown)
{
    // The fraction is cut, so 1234.9 is stored as 1234 and shown padded to eight digits. A value
    // that is no number leaves the stored one alone, and a negative one becomes zero.
    handlers.SetValue("btSerialSetValue")(1234.9);
    EXPECT_EQ(view.subCaptions["btSerial"], "00001234");
    EXPECT_EQ(handlers.GetValue("btSerialGetValue")(), 1234.0);
    handlers.SetValue("btSerialSetValue")(std::nan(""));
    EXPECT_EQ(calibrator.SerialNumber(), 1234u);
    handlers.SetValue("btSerialSetValue")(-5.0);
    EXPECT_EQ(view.labels["lbSerial"], "No 00000000");
}

TEST_F(CalibrationKeysTest, KitKeysShowTheKitsAndEditTheShownStandardInScaledUnits)
{
    // The page's title shows a checked kit key by its short value line.
    for (const std::string key : {"btCalKit1", "btCalKit3", "btCalKit11"}) {
        // "btCalKit" has eight characters, so the rest of the key is the kit's number. Keys count
        // from 1 and kits from 0: btCalKit11 shows the kit at index 10.
        const std::string& name = Kit(std::stoi(key.substr(8)) - 1).Name;
        EXPECT_EQ(view.subCaptions[key], name) << key;
        EXPECT_EQ(view.shortSubCaptions[key], name) << key;
    }
    Press("btCalKitClick", 2);
    EXPECT_EQ(module.Kits->CurrentKitIndex, 2);
    EXPECT_EQ(view.checkedAt["bbCalKits"], 2);
    EXPECT_EQ(view.subCaptions["btCalKit"], Kit(2).Name);
    EXPECT_EQ(view.titles["bbF1Cal"], Kit(2).Name);
    EXPECT_EQ(view.titles["bbFactoryCal"], Kit(2).Name);
    EXPECT_EQ(view.log.back(), "return bbCalKits");
    // Choosing a kit is no edit, so there is nothing to restore yet.
    EXPECT_FALSE(view.enabled["btRestoreKit"]);

    Press("btStdTypeClick", 1); // Open
    EXPECT_EQ(view.checkedAt["bbStdType"], 1);
    const struct {
        const char* key;
        // `entered` is in the unit the key shows: 40 for C0 means 40 times 1e-15, or 4e-14, while
        // an offset loss of 10 is in units of 1e9 and an offset delay of 25.5 in units of 1e-12.
        double entered;
        double stored;
        const char* shown;
    } cases[] = {
        {"btStdC0", 40, 4e-14, "40"},
        {"btOffsetLoss", 10, 1e10, "10 GOhm/s"},
        {"btOffsetDelay", 25.5, 25.5e-12, "25.5 ps"},
        {"btStdL3", -2, -2e-42, "-2"},
    };
    // A reference to the Open of the chosen kit, so the reads below see the edits and later the
    // restored values.
    TCalStd& open = Std(2, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        handlers.SetValue(std::string(c.key) + "SetValue")(c.entered);
        EXPECT_EQ(view.subCaptions[c.key], c.shown);
        // Scaling down and back up can change the last bits, so the comparison allows for
        // rounding.
        EXPECT_DOUBLE_EQ(handlers.GetValue(std::string(c.key) + "GetValue")(), c.entered);
    }
    EXPECT_DOUBLE_EQ(open.GetC(0), 4e-14);
    EXPECT_DOUBLE_EQ(open.GetOffset(2), 1e10);
    EXPECT_TRUE(view.enabled["btRestoreKit"]);

    // A name with a line break would write keys into the kit file.
    handlers.SetText("btKitNameSetText")("My kit\nName=x");
    EXPECT_EQ(Kit(2).Name, "My kit Name=x");
    EXPECT_EQ(view.subCaptions["btKitName"], "My kit Name=x");
    // The kit at index 2 belongs to the third key, so renaming it must reach that key as well.
    EXPECT_EQ(view.shortSubCaptions["btCalKit3"], "My kit Name=x");

    Press("btRestoreKitClick");
    EXPECT_FALSE(view.enabled["btRestoreKit"]);
    // The expected text is built from the restored value, in the key's unit of 1e-15, so the test
    // does not depend on what the kit's default is.
    EXPECT_EQ(view.subCaptions["btStdC0"], FormatFloatGeneral(open.GetC(0) / 1e-15, 6));

    handlers.SetValue("btSystemZ0SetValue")(1000);
    // The entry is limited: 1000 comes back as 250.
    EXPECT_EQ(view.subCaptions["btSystemZ0"], "250 Ohm");
}

TEST_F(CalibrationKeysTest, TouchstoneFileOfTheShownStandard)
{
    // The Thru takes two-port data only.
    Press("btStdTypeClick", 3);
    Press("btTouchstoneStdClick");
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    ASSERT_EQ(ui.fileRequests[0].filters.size(), 2u);
    EXPECT_EQ(ui.fileRequests[0].filters[0].pattern, "*.s2p");

    // Files that hold no one-port network are told and change nothing.
    Press("btStdTypeClick", 0);
    const std::string broken = files.File("broken.s1p");
    // The explicit length of 13 is needed because the bytes contain a zero, where a plain C string
    // would end.
    const std::string bytes = files.File("bytes.s1p");
    test::WriteText(broken, "# MHz S RI R 50\nnot numbers at all\n");
    test::WriteText(bytes, std::string("\x89\x01\xff\n\0\x7f# MHz\n\x12", 13));
    // Answers the file dialog with `file` and expects an error naming it, while the key goes on
    // showing `shownKey`: "-" for a standard without a file, otherwise the name of the file in
    // use.
    auto refuse = [&](const std::string& file, const char* shownKey) {
        SCOPED_TRACE(file);
        const size_t told = ui.shown.size();
        ui.fileAnswers.push_back(file);
        Press("btTouchstoneStdClick");
        ASSERT_EQ(ui.shown.size(), told + 2); // the file dialog, then the message
        EXPECT_EQ(ui.shown.back().kind, "error");
        EXPECT_NE(ui.shown.back().text.find(file), std::string::npos);
        EXPECT_EQ(view.subCaptions["btTouchstoneStd"], shownKey);
    };
    refuse(broken, "-");
    // Request 0 was the Thru's, so this is the first one made for a reflection standard, which
    // offers one-port files first.
    EXPECT_EQ(ui.fileRequests[1].filters[0].pattern, "*.s1p");
    EXPECT_TRUE(Std(0, 0).TouchstoneFile().empty());
    // Without data there is nothing to switch to: the press leaves the model in use and its keys
    // enabled.
    Press("btDatabaseStdClick");
    EXPECT_FALSE(Std(0, 0).UseDatabaseStd());
    EXPECT_TRUE(view.enabled["btCapacitance"]);

    // A good file: the data-based standard has no model to edit.
    const TCalStd& s = UseData(0, 0, "short.s1p", "# MHz S RI R 50\n100 -1 0\n1300 -1 0\n");
    const std::string good = s.TouchstoneFile();
    EXPECT_TRUE(view.checked["btDatabaseStd"]);
    EXPECT_EQ(view.subCaptions["btTouchstoneStd"], "short.s1p");
    EXPECT_FALSE(view.enabled["btCapacitance"]);
    EXPECT_FALSE(view.enabled["btOffsetZ0"]);

    // Over it, the standard keeps its file, its data and their use.
    for (const std::string& file : {broken, bytes})
        refuse(file, "short.s1p");
    // A line too long for the reader is told with the reader's reason.
    const std::string wide = files.File("wide.s1p");
    // The second line is 8 characters and 700 blanks, 708 in all and so over the limit of 639. The
    // blanks change no number, which leaves the length as the reason for the refusal.
    test::WriteText(wide, "# MHz S RI R 50\n100 -1 0" + std::string(700, ' ') + "\n");
    refuse(wide, "short.s1p");
    EXPECT_EQ(ui.shown.back().text,
              "Cannot read the Touchstone file " + wide + ": Line 2 is longer than 639 characters");
    {
        const test::ScopedLanguage russian(false);
        refuse(wide, "short.s1p");
        EXPECT_EQ(ui.shown.back().text,
                  "Невозможно прочитать файл Touchstone " + wide + ": Строка 2 длиннее 639 символов");
    }
    // Each refusal tells its reason, as the fixture simulator's keys do.
    const std::string huge = files.File("huge.s1p");
    test::WriteText(huge, "# MHz S RI R 50\n100 -1 0\n1300 -1 0\n");
    // One byte more than 64 MB. The file starts with valid lines, so its size is what gets it
    // refused.
    std::filesystem::resize_file(huge, (64u << 20) + 1); // sparse
    const struct {
        bool english;
        // Refers to the path strings above, which live until the end of the test.
        const std::string& file;
        std::string told;
    } reasons[] = {
        {true, broken, "No one-port network in the file: " + broken},
        {false, broken, "В файле нет однопортовой цепи: " + broken},
        {true, bytes, "No one-port network in the file: " + bytes},
        {true, huge, "File too large to load (larger than 64 MB): " + huge},
        {false, huge, "Файл слишком велик для загрузки (больше 64 МБ): " + huge},
    };
    for (const auto& c : reasons) {
        SCOPED_TRACE(c.told);
        const test::ScopedLanguage language(c.english);
        refuse(c.file, "short.s1p");
        EXPECT_EQ(ui.shown.back().text, c.told);
    }
    // After the refusals the standard still has the path, the two frequencies and the switch from
    // the good file; a reader that cleared them before parsing would fail here.
    EXPECT_EQ(s.TouchstoneFile(), good);
    EXPECT_EQ(s.Network().Frequencies, (std::vector<double>{100, 1300}));
    EXPECT_TRUE(s.UseDatabaseStd());
    EXPECT_TRUE(view.checked["btDatabaseStd"]);

    // The Thru reads any other file as a two-port network.
    Press("btStdTypeClick", 3);
    const std::string garbage = files.File("garbage.s2p");
    test::WriteText(garbage, "# MHz S RI R 50\nno numbers here\n");
    // The Thru has no file of its own, so its key shows "-" although the Short has one loaded.
    refuse(garbage, "-");
    EXPECT_EQ(ui.shown.back().text, "No two-port network in the file: " + garbage);
    Press("btStdTypeClick", 0);
    // Switches the data off and on again: the loaded file survives the change, so the second press
    // can return to it without asking for a file.
    Press("btDatabaseStdClick");
    EXPECT_FALSE(view.checked["btDatabaseStd"]);
    Press("btDatabaseStdClick");
    EXPECT_TRUE(view.checked["btDatabaseStd"]);
}

} // namespace
} // namespace zl
