/*
 * The Russian table is checked from both ends: the texts in kSources are looked up through a
 * loaded module, and the table's own lines are read and parsed one by one. The fixture loads the
 * table before each test. The first test asks for a Cyrillic translation that keeps the blanks
 * around the text, and compares a few translations word for word. The second compares the number
 * of lines with what the module holds, so a line that the loader passed over is noticed.
 */
#include "display/LangModule.h"
#include "display/TranslationTable.h"
#include "platform/ResourceFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

namespace zl {
namespace {

// Every English text the forms and the code put through the table.
constexpr const char* kSources[] = {
    "Not Ready", "Loading", "Ready", "Connected", "Disconn", "Apply", "Cancel", "ON", "OFF", "AutoSave",
    "Exit", " Stimulus ", " Response ", " Calibration ", " Channel ", " Trace ", " Markers ", " Analysis ",
    " Display ", " System ", " Service ", "Main Menu", "Stimulus", "Response", "Calibration", "Channel",
    "Trace", "Marker", "Markers", "Analysis", "Display", "System", "Service", "Start", "Stop", "Center",
    "Span", "Sweep Mode", "Sweep Type", "Points", "Trigger", "Output Power", "Power Slope", "Freq. Offset",
    "Measurement", "Format", "Preset", "Log Mag", "Phase", "Group Delay", "SWR", "Real", "Imag",
    "Expand Phase", "Lin Mag", "Smith", "Polar", "Log / Phase", "Lin / Phase", "Real / Imag", "Smith (Log)",
    "Smith (Lin)", "Smith (Re/Im)", "Smith (R+jX)", "Smith (G+jB)", "Polar (Log)", "Polar (Lin)",
    "Polar (Re/Im)", "Out Power", "Power", "File Name", "CW Freq", "Meas Delay", "Lin Freq", "Log Freq",
    "Segment", "Power Sweep", "Segment Table", "Start / Stop", "List IFBW", "List Power", "List Delay",
    "Linearity Check", "Calculation...", "Add", "Delete", "Freq Mode", "IFBW", "Delay", "Total Points: ",
    "Segment Display", "Hold", "Single", "Continuous", "Trigger Source", "Internal", "External", "Bus",
    "Scale", "Ref Value", "Ref Position", "Divisions", "Auto Scale", "Auto Ref Value", "Electrical Delay",
    "Length", "Velocity Factor", "Unit", "Phase Offset", "Time, ns", "Metric, m", "Imperial, ft",
    "Allocate Channels", "Active Channel", "Num Of Channel", "Active Trace", "Active Trace ", "Add Trace",
    "Delete Trace", "Memory Cell", "Memorize Data Trace", "Delete Data Trace", "Delete All Data",
    "Full Screen", "Menu Bar", "Soft Button", "Channel Window", "Data Width", "Memory Width", "Grid Width",
    "Data Trace", "Memory Trace", "Font", "X Axis", "Color", "Lines", "Font Size", "Invert Color",
    "Background", "Grid", "Red", "Green", "Blue", "Set Defaults", "Oscillator Tuning Test", "IF Bandwidth",
    "Averaging", "Avg Factor", "Smoothing", "Smo Aperture", "Cal Kit", "Edit Cal Kit", "Restore Cal Kit",
    "System Z0", "Capacitance", "Inductance", "Label", "Correction", "Response (Open)", "Response (Short)",
    "Response (Thru)", "Resp. (Open)", "Resp. (Short)", "Resp. (Thru)", "Full 1-Port Calibration",
    "One Path 2-Port Calibration", "Full 1-Port Cal", "One Path 2-Port", "Load (Optional)", "Open", "Short",
    "Load", "Thru", "Isol (Optional)", "User", "Cal Kit 1", "Cal Kit 2", "Cal Kit 3", "Cal Kit 4",
    "Cal Kit 5", "Cal Kit 6", "Cal Kit 7", "Cal Kit 8", "Cal Kit 9", "Cal Kit 10", "Cal Kit 11", "Cal STD",
    "STD Type", "Auto Save", "Recall", "Save", "State", "State and Calibration", "Picture", "About",
    "Marker Type", "Properties", "Marker Properties", "Active Marker", "Active Marker ", "Add Marker",
    "Remove Marker", "Remove All Markers", "Active Only", "Reference Marker", "Edit Stimulus",
    "Stimulus Digits", "Response Digits", "Marker Couple", "Value", "Frequency", "Maximum", "Minimum",
    "Noise", "Ripple", "Slope", "Statistics", "Marker Search", "Marker Math", "Marker Functions", "Marker ->",
    "Ref Marker", "Data X Position", "Data Y Position", "Marker 1", "Marker 2", "Marker 3", "Marker 4",
    "Marker 5", "Marker 6", "Marker 7", "Marker 8", "Marker 9", "Marker 10", "Marker 11", "Marker 12",
    "Marker 13", "Marker 14", "Marker 15", "Marker Align", "Search Start", "Search Stop", "Peak", "Tracking",
    "Search Range", "Valid", "RF Filter Stats", "Passband Start", "Passband Stop", "Stopband Start",
    "Stopband Stop", "Flatness", "Flatness Start", "Flatness Stop", "Bandwidth", "Bandwidth Search",
    "Search Ref To", "Bandwidth Value", "Peak Excursion", "Peak Polarity", "Positive", "Negative", "Both",
    "Search Peak", "Search Max Peak", "Search Peak Left", "Search Peak Right", "Align", "Vertical",
    "Horizontal", "Statistic Range", "Statistic Start", "Statistic Stop", "Touchstone File",
    "Touchstoune Type", "Touchstoune Format", "2-Port (s2p)", "1-Port (s1p)", "Real-Imaginary",
    "Magnitude-Angle", "dB-Angle", "Save Trace Data", "Function", "Impedance Z", "Admittance Y",
    "Inverse 1/S", "Conjugation", "Title Label", "Print", "Embedded", "Ref Source", "Print Color",
    "Gray Scale", "Black & White", "Invert Image", "Print Date & Time", "Time Domain", "Gating", "Conversion",
    "Limit Test", "Limit Line", "Fail Sign", "Begin Stimulus", "End Stimulus", "Begin Response",
    "End Response", "Ripple Limit", "Ripple Test", "Edit Ripple Limit", "Clear Ripple Limit Table",
    "Save Ripple Limit Table", "Restore Ripple Limit Table", "Target", "Search Target", "Search Target Left",
    "Search Target Right", "Target Value", "Target Transition", "Edit Limit Line", "Clear Limit Table",
    "Save Limit Table", "Restore Limit Table", "Limit Line Offsets", "Stimulus Offset", "Response Offset",
    "Type", "Reponse Type", "Window", "Set Frequency Low Pass", "Bandpass", "Lowpass Step", "Lowpass Impulse",
    "Normal", "Custom", "Wide", "Notch", "Shape", "Bandpass ", "Impulse Width", "Kaiser Beta",
    "Print Preview", "Page Width", "Full Page", "Fixture Simulator", "Port ZConversion", "De-Embedding",
    "Embedding", "S-parmeters File", "User File", "Port1 Z0", "Port2 Z0", "RF Out", "RF Off", "30 kHz",
    "10 kHz", "3 kHz", "1 kHz", "300 Hz", "100 Hz", "30 Hz", "10 Hz", "1 Hz", "Port 1", "Port 2",
    "Multiplier", "Divider", "Offset", "Select Port", "Offset Adjust", "Adjust Value", "Contin. Adjust",
    "Adjust Period", "Adjust Immediate", "3 sec", "10 sec", "30 sec", "100 sec", "300 sec",
    "Power Meter Setup", "Power Meter", "dBm", "mW", "Sensor", "Model", "Zeroing", "GPIB Board",
    "GPIB Address", "Synthesizer", "Serial No", "Save Data", "Check Area", "Load Data",
    "Clear Memory  0x0 - 0xFFF", "Search Signal Needles", "Search Noise Needles", "Search Needles",
    "Power Calibration", "Loss Compen", "Clear Loss Table", "Export Loss Table", "Import Loss Table",
    "Receiver Calibration", "Mixer/Converter Calibration", "Source Port", "Scalar Mixer Calibration",
    "Vector Mixer Calibration", "LO Frequency", "IF Frequency", "Mixer Characterization", "Reflection",
    "Transmission", "Ext Ref", "Power Sensor", "DAC Code", "System Correction OFF", "Power Correction",
    "System Correction", "Factory Test", "System Calibration", "Verification", "R-Channel",
    "Performance Test", "About...", "Create Report", "Open Report", "Calibration in Progress...",
    "Measurement in Progress...", "Serial Number not assigned", "Error", "Warning", "On-Screen Keyboard",
    "Data Math", "Data / Mem", "Data * Mem", "Data + Mem", "Data - Mem", "Select Port (s1p)",
    "Use Databased STD", "Ref. Offset", "Reference Offset", "Ref. Frequency", "Measured Ref.", "Offset Value",
};

// Russian texts the program has always shown, kept exactly (typos included).
const struct {
    // Blanks belong to the key: "Active Trace" and "Active Trace " are separate entries with
    // different translations, so a lookup that trimmed its text would mix them up.
    const char* source;
    // Compared byte for byte, so changing even one letter in the table means changing it here too.
    const char* translation;
} kFixed[] = {
    {"Not Ready", "Не готов"},
    {" Stimulus ", " Стимул "},
    {"Preset", "Начальная установка"},
    {"Active Trace", "Активный график"},
    {"Active Trace ", "Активн. график"},
    {"Color", "Цвет"},
    {"Set Frequency Low Pass", "Устанвить гарм. ряд частот"},
};

// For an empty text or one of blanks alone the search gives npos, the largest size_t, and min
// turns that into the length: three blanks count as 3.
size_t LeadingBlanks(std::string_view s) { return std::min(s.find_first_not_of(' '), s.size()); }
// Works back from the last character that is no blank: " Stimulus " has 10 bytes and its last
// letter at index 8, so 10 - 8 - 1 = 1.
size_t TrailingBlanks(std::string_view s)
{
    size_t last = s.find_last_not_of(' ');
    // An empty text or one of blanks alone counts with its full length, as in LeadingBlanks.
    return last == std::string_view::npos ? s.size() : s.size() - last - 1;
}
// Cyrillic letters are U+0400..U+04FF: lead bytes D0..D3 in UTF-8.
bool HasCyrillic(std::string_view s)
{
    // The bytes are taken as unsigned because plain char may be signed, and D0 would then be
    // negative and miss the range. Continuation bytes lie in 80..BF, so they can't be mistaken for
    // a lead byte.
    for (unsigned char c : s)
        if (c >= 0xD0 && c <= 0xD3)
            return true;
    return false;
}

// The test framework makes a new fixture object for each test, so each one starts with its own
// freshly loaded module.
class TranslationSourcesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Named after the source language, though the entries lead to Russian texts. The reader
        // ends with SetUp, so LoadTable has to take what it needs from it before returning.
        TResourceFile table("English");
        // Set by hand because DataModuleCreate, which would decide the language, is not called.
        // That keeps the registry and the fonts out of these tests.
        lang.UseEnglish = false;
        lang.LoadTable(table);
    }
    // Used directly; the global LangModule is left alone.
    TLangModule lang;
};

TEST_F(TranslationSourcesTest, EverySourceHasARussianTranslation)
{
    // The count is written out, so adding or dropping a text in kSources means changing this
    // number as well.
    EXPECT_EQ(std::size(kSources), 443u);
    for (const char* source : kSources) {
        // The quotes make leading and trailing blanks visible in a failure message.
        SCOPED_TRACE(std::string("\"") + source + "\"");
        const std::string russian = lang.Translate(source);
        // Catches a text that comes back unchanged. The Cyrillic check after it also catches a
        // translation that differs from its source but is still in Latin letters.
        EXPECT_NE(russian, source);
        EXPECT_TRUE(HasCyrillic(russian)) << russian;
        // The string_view makes this a comparison of contents; two plain char pointers would be
        // compared by address.
        if (std::string_view(source) != "Active Trace ") { // its fixed translation has no trailing blank
            // Counting bytes is enough here, since a blank is one byte in UTF-8 and never occurs
            // inside a Cyrillic letter. " Stimulus " and " Стимул " both give 1 at either end.
            EXPECT_EQ(LeadingBlanks(russian), LeadingBlanks(source)) << russian;
            EXPECT_EQ(TrailingBlanks(russian), TrailingBlanks(source)) << russian;
        }
    }
    // The loop above accepts any Cyrillic wording; these entries must match exactly.
    for (const auto& fixed : kFixed) {
        SCOPED_TRACE(fixed.source);
        EXPECT_EQ(lang.Translate(fixed.source), fixed.translation);
    }
}

TEST_F(TranslationSourcesTest, EveryLineOfTheTableIsAnEntry)
{
    // A second reader of its own, as the one in SetUp is gone by now. It shows the raw lines,
    // which the loaded module doesn't.
    TResourceFile table("English");
    std::string line, source, translation;
    size_t entries = 0;
    while (table.ReadLine(line) > 0) {
        SCOPED_TRACE(line);
        // EXPECT lets the loop go on after a bad line, so one run reports all of them.
        EXPECT_TRUE(ParseTranslationLine(line, source, translation));
        // With a quote at both ends of the line, a blank that begins the source or ends the
        // translation stands inside the quotes and can be seen in the table.
        EXPECT_EQ(line.front(), '"');
        EXPECT_EQ(line.back(), '"');
        ++entries;
    }
    // The counts part when LoadTable skips a line that this loop has read.
    EXPECT_EQ(entries, lang.SourceTexts().size());
    // A lower bound, since the table may hold entries that kSources doesn't list.
    EXPECT_GE(entries, std::size(kSources));
}

} // namespace
} // namespace zl
