/*
 * Builds the whole soft-key menu as data: a vector of pages, each with a name, title, parent and
 * list of keys. Small builders create the keys, chained calls add details, and one function for
 * each branch of the main menu or pair of branches appends its pages. Everything is joined by
 * strings: a link names its page, a page names its parent, and a key names the callbacks that
 * handler classes register elsewhere. Nothing here checks those names. SoftKeyTable builds the
 * table on first use and FindPage searches it or another list of pages.
 */
#include "ui/keys/SoftKeyTable.h"

namespace zl {

namespace {

using B = TBreakType;
using Keys = std::vector<TSoftKeyDecl>;

// The base of the other key builders. It leaves the kind, Tag and remaining fields at their
// declared defaults, so a builder or chained call sets only what differs. Without onClick the key
// has no click callback.
TSoftKeyDecl Key(std::string name, std::string caption, std::string onClick = {})
{
    TSoftKeyDecl k;
    k.name = std::move(name);
    k.caption = std::move(caption);
    k.onClick = std::move(onClick);
    return k;
}

// A link gets no click callback; opening the page is its whole action. The page string must equal
// the name given to Page(), as the target is not looked up here.
TSoftKeyDecl Link(std::string name, std::string caption, std::string page)
{
    return Key(std::move(name), std::move(caption)).Opens(std::move(page));
}

// The Tag is the value the key stands for. Several keys can share one click handler, which tells
// them apart by the Tag of the sender, and code can mark the current choice by Tag. Renumbering
// Tags therefore changes what the keys do, while reordering the keys does not.
TSoftKeyDecl Radio(std::string name, std::string caption, int tag, std::string onClick)
{
    TSoftKeyDecl k = Key(std::move(name), std::move(caption), std::move(onClick));
    k.kind = TKeyKind::Radio;
    k.tag = tag;
    return k;
}

// A value key with explicitly named callbacks; an empty name is no callback.
TSoftKeyDecl Value(std::string name, std::string caption, std::string get, std::string set, std::string step)
{
    // This five-string form is for keys that share callbacks with another key or have none. A step
    // name left empty still allows a value to be read and set through the other two.
    TSoftKeyDecl k = Key(std::move(name), std::move(caption));
    k.kind = TKeyKind::Numeric;
    k.onGetValue = std::move(get);
    k.onSetValue = std::move(set);
    k.onIncrement = std::move(step);
    return k;
}

// A value key whose callbacks carry its own name: btXGetValue, btXSetValue
// and, when it steps, btXIncrement.
TSoftKeyDecl Value(const std::string& name, std::string caption, bool steps = true)
{
    // "btStart" yields btStartGetValue, btStartSetValue and btStartIncrement; with steps false the
    // last is empty. The name is copied, not moved, because the same call also needs it for the
    // suffixes. The third argument is a bool: a string literal there would convert to true and
    // silently choose this overload, so named callbacks need all five strings.
    return Value(name, std::move(caption), name + "GetValue", name + "SetValue", steps ? name + "Increment" : "");
}

// A text key hands over its entry through onSetText and has no getter or step, unlike the value
// keys.
TSoftKeyDecl TextKey(std::string name, std::string caption, std::string onSetText)
{
    TSoftKeyDecl k = Key(std::move(name), std::move(caption));
    k.kind = TKeyKind::Text;
    k.onSetText = std::move(onSetText);
    return k;
}

// Radio keys "1" .. "n" named prefix1 .. prefixN with Tags first .. first + n - 1.
Keys Numbered(const std::string& prefix, int n, int firstTag, const std::string& onClick)
{
    // Captions and names count from 1 while Tags count from firstTag. Numbered("btActiveChannel",
    // 4, 0, ...) gives btActiveChannel1 .. 4 with Tags 0 .. 3; with firstTag 1 the Tag equals the
    // caption. An n of 0 gives an empty list.
    Keys keys;
    for (int i = 1; i <= n; ++i)
        keys.push_back(Radio(prefix + std::to_string(i), std::to_string(i), firstTag + i - 1, onClick));
    return keys;
}

// A page choosing a marker: "Ref Marker" (Tag 15) first, then "Marker 1" ..
// "Marker 15" (Tags 0 .. 14). Keys named prefix + "R", prefix + "1" ...;
// no prefix leaves them unnamed.
Keys MarkerChoice(const std::string& prefix, const std::string& onClick)
{
    // Returns an empty name for an empty prefix; otherwise the suffix alone would become the name,
    // and "R" or "1" would repeat on several pages.
    auto name = [&](const std::string& suffix) { return prefix.empty() ? std::string() : prefix + suffix; };
    // The reference marker leads the list although its Tag is the highest. Handlers must go by
    // Tag, not by position: position 0 is Tag 15 and position 1 is Tag 0.
    Keys keys{Radio(name("R"), "Ref Marker", 15, onClick).Break(B::btBottom)};
    for (int i = 1; i <= 15; ++i) {
        TSoftKeyDecl k = Radio(name(std::to_string(i)), "Marker " + std::to_string(i), i - 1, onClick);
        // Completes the separation begun by btBottom on the reference key, so the break lies
        // between it and "Marker 1".
        if (i == 1)
            k.Break(B::btTop);
        keys.push_back(k);
    }
    return keys;
}

// titleSub is the second line of the title and comes last so that most calls can omit it. The
// strings and keys are taken by value and moved, so temporaries from the calls are not copied
// again.
TSoftPageDecl Page(std::string name, std::string title, std::string parent, Keys keys, std::string titleSub = {})
{
    TSoftPageDecl page;
    page.name = std::move(name);
    page.title = std::move(title);
    page.parent = std::move(parent);
    page.keys = std::move(keys);
    page.titleSubCaption = std::move(titleSub);
    return page;
}

// Adds the show and hide callbacks to a finished page. It takes the page by value and returns it,
// so it can wrap a Page() call inside push_back.
TSoftPageDecl WithEvents(TSoftPageDecl page, std::string onShow, std::string onHide)
{
    page.onShow = std::move(onShow);
    page.onHide = std::move(onHide);
    return page;
}

// The stimulus branch: sweep limits, type, power, segments, trigger and frequency offset. The
// function only appends, so pages added earlier stay in place.
void AddStimulusPages(std::vector<TSoftPageDecl>& p)
{
    // The sub-captions are starting texts that agree with each other: from 300 kHz to 1.3 GHz the
    // center is (0.3 + 1300) / 2 = 650.15 MHz and the span 1300 - 0.3 = 1299.7 MHz. A break
    // between two keys is declared on both sides: btBottom on the upper one, btTop on the lower
    // one, and btBoth on a key that stands alone between two breaks.
    p.push_back(Page("bbStimulus", "Stimulus", "bbMain",
                     {
                         Value("btStart", "Start").Sub("300 kHz").Editor(true, false),
                         Value("btStop", "Stop").Sub("1,3 GHz").Editor(true, false),
                         Value("btCenter", "Center").Sub("650,15 MHz").Editor(false, false),
                         Value("btSpan", "Span").Sub("1,2997 GHz").Editor(true, false).Break(B::btBottom),
                         Value("btPoints", "Points").Sub("401").Editor(true, false).Break(B::btBoth),
                         Link("btSweepMode", "Sweep Type", "bbSweepMode").Break(B::btBoth),
                         Link("btPower", "Power", "bbPower").Break(B::btBoth),
                         Link("btEditSegm", "Segment Table", "bbSegmEdit").Break(B::btBoth),
                         Value("btMeasDelay", "Meas Delay").Sub("0 ms").Editor(true, false).Break(B::btBoth),
                         Link("btTrigger", "Trigger", "bbTrigger").Break(B::btBoth),
                         Link("btFrequencyOffset", "Freq. Offset", "bbFreqOffset").Break(B::btTop),
                     }));
    // The Tags jump from 1 to 4. They are values for btSweepModeClick and not positions, so
    // closing the gap would select other sweep types.
    p.push_back(Page("bbSweepMode", "Sweep Type", "bbStimulus",
                     {
                         Radio("btLin", "Lin Freq", 0, "btSweepModeClick"),
                         Radio("btLog", "Log Freq", 1, "btSweepModeClick"),
                         Radio("btSeg", "Segment", 4, "btSweepModeClick"),
                         Radio("btPowerSweep", "Power Sweep", 5, "btSweepModeClick"),
                     }));
    // The three numeric keys step through callbacks named after themselves. RF Out is a plain key
    // with its state in the sub-caption, so its handler has to toggle and the text has to be
    // refreshed afterwards.
    p.push_back(Page("bbPower", "Power", "bbStimulus",
                     {
                         Value("btOutputPower", "Output Power").Sub("0 dBm").Editor(true, false),
                         Value("btPowerSlope", "Power Slope").Sub("0.0 dB/MHz").Editor(true, false).Break(B::btBottom),
                         Value("btFixedFreq", "CW Freq").Sub("100 MHz").Editor(true, false).Break(B::btBoth),
                         Key("btRFOut", "RF Out", "btRFOutClick").Sub("ON").Break(B::btTop),
                     }));
    // This page has callbacks for being shown and hidden, as a grid outside the key column goes
    // with it. The keys share Tags 8 to 12 in groups, so a Tag does not identify a key here; each
    // has its own click handler.
    p.push_back(WithEvents(Page("bbSegmEdit", "Segment Table", "bbStimulus",
                                {
                                    Key("btSegmAdd", "Add", "btSegmAddClick").Tag(12),
                                    Key("btSegmDelete", "Delete", "btSegmDeleteClick").Tag(12).Break(B::btBottom),
                                    Key("btSegmMode", "Freq Mode", "btSegmModeClick").Tag(8).Sub("Start / Stop").Break(B::btTop),
                                    Key("btListIFBW", "List IFBW", "btListIFBWClick").Tag(9),
                                    Key("btListPower", "List Power", "btListPowerClick").Tag(10),
                                    Key("btListDelay", "List Delay", "btListDelayClick").Tag(11).Break(B::btBottom),
                                    Key("btSegmSave", "Save", "btSegmSaveClick").Tag(11).Break(B::btTop),
                                    Key("btSegmLoad", "Recall", "btSegmLoadClick").Tag(11),
                                }),
                           "bbSegmEditShow", "bbSegmEditHide"));
    // The three modes form one choice through btTriggerModeClick. Trigger Source is a link on the
    // same page, and its Tag 3 lies outside the mode values 0 .. 2.
    p.push_back(Page("bbTrigger", "Trigger", "bbStimulus",
                     {
                         Radio("btHold", "Hold", 0, "btTriggerModeClick"),
                         Radio("btSingle", "Single", 1, "btTriggerModeClick"),
                         Radio("btContinuous", "Continuous", 2, "btTriggerModeClick").Break(B::btBottom),
                         Link("btTriggerSource", "Trigger Source", "bbTriggerSource").Tag(3).Break(B::btTop),
                     }));
    // External starts disabled but keeps its place and Tag 1, so Bus remains 2 for the shared
    // handler.
    p.push_back(Page("bbTriggerSource", "Trigger Source", "bbTrigger",
                     {
                         Radio("btInternal", "Internal", 0, "btTriggerSourceClick"),
                         Radio("btExternal", "External", 1, "btTriggerSourceClick").Disabled(),
                         Radio("btBus", "Bus", 2, "btTriggerSourceClick"),
                     }));
    // Both ports have a page of their own, created in the loop below. The links must therefore use
    // the names that the loop composes: bbFreqOffsetPort1 and bbFreqOffsetPort2.
    p.push_back(Page("bbFreqOffset", "Freq. Offset", "bbStimulus",
                     {
                         Key("btFOMStatus", "Freq. Offset", "btFOMStatusClick").Sub("OFF").Break(B::btBottom),
                         Link("btFOMPort1", "Port 1", "bbFreqOffsetPort1").Break(B::btTop),
                         Link("btFOMPort2", "Port 2", "bbFreqOffsetPort2").Break(B::btBottom),
                         Link("btFOMAdjust", "Offset Adjust", "bbFOMAdjust").Break(B::btTop),
                     }));
    // Every value key of the frequency-offset pages takes big values.
    const bool big = true;
    // The loop variable is a std::string so that + joins text; with plain char pointers the
    // expressions below would not compile. The digit goes into page names, key names, callbacks
    // and the title.
    for (const std::string n : {"1", "2"}) {
        // For port 1 the multiplier reads through btFOMMult1GetValue and writes through
        // btFOMMult1SetValue, while multiplier and divider of both ports step through the one
        // btFOMMultIncrement. That is why the callbacks are written out. Start and Stop have no
        // callbacks and are disabled: they only show text, which other code must supply through
        // the sub-caption.
        p.push_back(Page("bbFreqOffsetPort" + n, "Freq. Offset", "bbFreqOffset",
                         {
                             Value("btFOMMult" + n, "Multiplier", "btFOMMult" + n + "GetValue",
                                   "btFOMMult" + n + "SetValue", "btFOMMultIncrement")
                                 .Sub("1")
                                 .Editor(true, false, big),
                             Value("btFOMDiv" + n, "Divider", "btFOMDiv" + n + "GetValue", "btFOMDiv" + n + "SetValue",
                                   "btFOMMultIncrement")
                                 .Sub("1")
                                 .Editor(true, false, big),
                             Value("btFOMOffset" + n, "Offset", "btFOMOffset" + n + "GetValue",
                                   "btFOMOffset" + n + "SetValue", "btFOMOffsetIncrement")
                                 .Sub("0 Hz")
                                 .Editor(true, false, big)
                                 .Break(B::btBottom),
                             Value("btFOMStart" + n, "Start", "", "", "")
                                 .Sub("300 kHz")
                                 .Editor(true, false, big)
                                 .Disabled()
                                 .Break(B::btTop),
                             Value("btFOMStop" + n, "Stop", "", "", "").Sub("1.3 GHz").Editor(true, false, big).Disabled(),
                         },
                         "Port " + n));
    }
    // Adjust Value takes big values like the keys of the port pages. The period link has the
    // suffix "Link" so that its name stays apart from the btFOMAdjPeriod... keys on the page it
    // opens.
    p.push_back(Page("bbFOMAdjust", "Offset Adjust", "bbFreqOffset",
                     {
                         Key("btFOMAdjustON", "Offset Adjust", "btFOMAdjustONClick").Sub("OFF"),
                         Key("btFOMAdjPort", "Select Port", "btFOMAdjPortClick").Sub("1"),
                         Value("btFOMAdjValue", "Adjust Value").Sub("0 Hz").Editor(true, false, true).Break(B::btBottom),
                         Key("btFOMAutoAdjust", "Contin. Adjust", "btFOMAutoAdjustClick").Sub("OFF").Break(B::btTop),
                         Link("btFOMAdjPeriodLink", "Adjust Period", "bbFOMAdjustPeriod").Break(B::btBottom),
                         Key("btFOMAdjImmediate", "Adjust Immediate", "btFOMAdjImmediateClick").Break(B::btTop),
                     }));
    // Built in a loop because name, caption and callback all derive from the number of seconds.
    Keys periods;
    // Counts the periods in list order: 3 s is Tag 0 and 300 s is Tag 4. A period inserted in the
    // middle shifts the Tags after it.
    int tag = 0;
    for (const char* seconds : {"3", "10", "30", "100", "300"}) {
        // Starting from a std::string makes the additions string joins. "30" gives the key
        // btFOMAdjPeriod30s, the caption "30 sec" and the callback btFOMAdjPeriod30sClick.
        const std::string name = std::string("btFOMAdjPeriod") + seconds + "s";
        // Unlike most radio groups, each period has its own click callback, so a new entry in the
        // list also needs a new registered handler.
        periods.push_back(Radio(name, std::string(seconds) + " sec", tag++, name + "Click"));
    }
    p.push_back(Page("bbFOMAdjustPeriod", "Adjust Period", "bbFOMAdjust", periods));
}

// The response branch: what a trace measures, its format, bandwidth and smoothing. The Scale page
// is added here too, although it hangs directly under the main menu.
void AddResponsePages(std::vector<TSoftPageDecl>& p)
{
    // Measurement, Format and IF Bandwidth open choice pages; averaging and smoothing each pair a
    // switch with a numeric key. Switch and number have separate callbacks, so setting a factor
    // does not by itself go through the switch's handler.
    p.push_back(Page("bbResponse", "Response", "bbMain",
                     {
                         Link("btSource", "Measurement", "bbMeasMode"),
                         Link("btFormat", "Format", "bbFormat"),
                         Link("btIFBW", "IF Bandwidth", "bbIFBW").Break(B::btBottom),
                         Key("btAverEnabled", "Averaging", "btAverEnabledClick").Break(B::btTop),
                         Value("btAverFactor", "Avg Factor").Sub("1").Editor(true, true).Break(B::btBottom),
                         Key("btSmoothing", "Smoothing", "btSmoothingClick").Break(B::btTop),
                         Value("btSmoAperture", "Smo Aperture").Sub("1 %").Editor(false, false),
                     }));
    // The order on screen differs from the Tags: "Abs. R" is 6 but stands before "Power Meter"
    // with 4, and 5 does not occur. New entries need a Tag that btMeasModeClick knows, wherever
    // they are placed.
    p.push_back(Page("bbMeasMode", "Measurement", "bbResponse",
                     {
                         Radio("btS11", "S11", 0, "btMeasModeClick"),
                         Radio("btS21", "S21", 1, "btMeasModeClick"),
                         Radio("btAbsS11", "Abs. A", 2, "btMeasModeClick"),
                         Radio("btAbsS21", "Abs. B", 3, "btMeasModeClick"),
                         Radio("btRefChannel", "Abs. R", 6, "btMeasModeClick"),
                         Radio("btPowerMeasure", "Power Meter", 4, "btMeasModeClick"),
                     }));
    // One handler serves the format keys of three pages. Their Tags form a single range without
    // repeats: 0 .. 7 on the Format page, 8 .. 12 on Smith and 13 .. 15 on Polar.
    const std::string format = "btTraceFormatClick";
    // Smith and Polar are radio keys so that they can show as chosen, yet they open a page instead
    // of setting a format. Their Tag -1 lies outside the format values, and the empty callback
    // leaves the choice to the page behind.
    p.push_back(Page("bbFormat", "Format", "bbResponse",
                     {
                         Radio("btLogMag", "Log Mag", 0, format),
                         Radio("btSWR", "SWR", 4, format),
                         Radio("btPhase", "Phase", 1, format),
                         Radio("btExpPhase", "Expand Phase", 2, format),
                         Radio("btGDelay", "Group Delay", 3, format),
                         Radio("btLinMag", "Lin Mag", 7, format),
                         Radio("btReal", "Real", 5, format),
                         Radio("btImag", "Imag", 6, format),
                         Radio("btSmith", "Smith", -1, "").Opens("bbSmith"),
                         Radio("btPolar", "Polar", -1, "").Opens("bbPolar"),
                     }));
    // Short supplies a text that names the chart, since a caption such as "Log / Phase" also
    // occurs on the Polar page and would be ambiguous away from its own page. Log comes first on
    // screen but is Tag 9, after Lin with 8.
    p.push_back(Page("bbSmith", "Smith", "bbFormat",
                     {
                         Radio("btSmithLog", "Log / Phase", 9, format).Short("Smith (Log)"),
                         Radio("btSmithLin", "Lin / Phase", 8, format).Short("Smith (Lin)"),
                         Radio("btSmithCpx", "Real / Imag", 10, format).Short("Smith (Re/Im)"),
                         Radio("btSmithRiX", "R + jX", 11, format).Short("Smith (R+jX)"),
                         Radio("btSmithGjB", "G + jB", 12, format).Short("Smith (G+jB)"),
                     }));
    // Continues the format values after the Smith ones. As there, the logarithmic key is listed
    // first but has the higher Tag: 14 against 13.
    p.push_back(Page("bbPolar", "Polar", "bbFormat",
                     {
                         Radio("btPolarLog", "Log / Phase", 14, format).Short("Polar (Log)"),
                         Radio("btPolarLin", "Lin / Phase", 13, format).Short("Polar (Lin)"),
                         Radio("btPloarCpx", "Real / Imag", 15, format).Short("Polar (Re/Im)"),
                     }));
    // Holds the varying parts of the bandwidth keys; the rest is the same for each row and is
    // added in the loop.
    const struct {
        const char* name;
        // Becomes the Tag, so the handler receives the bandwidth in Hz directly: the "3 kHz" key
        // carries 3000. No index table has to be kept in step, and rows can be added or moved
        // freely.
        int hz;
        // Written by hand and not derived from hz, so the two must be changed together.
        const char* caption;
    } bandwidths[] = {{"bt30kHz", 30000, "30 kHz"}, {"bt10kHz", 10000, "10 kHz"}, {"bt3kHz", 3000, "3 kHz"},
                      {"bt1kHz", 1000, "1 kHz"},    {"bt300Hz", 300, "300 Hz"},    {"bt100Hz", 100, "100 Hz"},
                      {"bt30Hz", 30, "30 Hz"},      {"bt10Hz", 10, "10 Hz"}};
    Keys ifbw;
    // The range-for takes the size from the array, so a new row needs no other change here.
    for (const auto& b : bandwidths)
        ifbw.push_back(Radio(b.name, b.caption, b.hz, "btIFBWClick"));
    p.push_back(Page("bbIFBW", "IF Bandwidth", "bbResponse", ifbw));
    // The first four keys and several others in the menu pass false: they name no step callback.
    // The electrical delay, length, velocity factor and phase offset do step, so a handler is
    // looked for under their Increment names.
    p.push_back(Page("bbScale", "Scale", "bbMain",
                     {
                         Value("btScaleDiv", "Scale", false).Sub("10 dB").Editor(true, false),
                         Value("btRefValue", "Ref Value", false).Sub("0 dB").Editor(true, false),
                         Value("btRefPosition", "Ref Position", false).Sub("5").Editor(true, false),
                         Value("btDivisions", "Divisions", false).Sub("10").Editor(false, false).Break(B::btBottom),
                         Key("btAutoScale", "Auto Scale", "btAutoScaleClick").Break(B::btTop),
                         Key("btAutoRef", "Auto Ref Value", "btAutoRefClick").Break(B::btBottom),
                         Value("btElectricalDelay", "Electrical Delay").Sub("0").Editor(true, false).Break(B::btTop),
                         Value("btElectricalLength", "Length").Sub("0").Editor(true, false),
                         Value("btVelocityFactor", "Velocity Factor").Sub("0").Editor(true, false).Break(B::btBottom),
                         Value("btPhaseOffset", "Phase Offset").Sub("0").Editor(true, false).Break(B::btTop),
                     }));
}

// The calibration branch: the user calibrations, then choosing and editing the kit of standards.
// The factory calibration is a separate page of the service branch.
void AddCalibrationPages(std::vector<TSoftPageDecl>& p)
{
    // The calibrations are listed from the simplest, one standard, to the one that takes four.
    // Each link leads to a page with its standards and an Apply and Cancel pair; the links
    // themselves start no measurement.
    p.push_back(Page("bbCalibration", "Calibration", "bbMain",
                     {
                         Key("btUserCorrection", "Correction", "btUserCorrectionClick").Sub("ON").Break(B::btBottom),
                         Link("btRespOpen", "Response (Open)", "bbRespOpen").Break(B::btTop),
                         Link("btRespShort", "Response (Short)", "bbRespShort"),
                         Link("btRespThru", "Response (Thru)", "bbRespThru"),
                         Link("btF1Cal", "Full 1-Port Calibration", "bbF1Cal"),
                         Link("btERCal", "One Path 2-Port Calibration", "bbERCal").Break(B::btBottom),
                         Link("btCalKit", "Cal Kit", "bbCalKits").Break(B::btTop),
                         Link("btEditKit", "Edit Cal Kit", "bbEditCalKit"),
                         Key("btRestoreKit", "Restore Cal Kit", "btRestoreKitClick").Break(B::btBottom),
                         Value("btSystemZ0", "System Z0", false).Sub("50 Ohm").Editor(true, false).Break(B::btTop),
                     }));
    // The five user calibration pages share the callbacks for measuring a standard and for Cancel,
    // while each has its own Apply. Key names still differ by page, as btRespOpen1, 2 and 3 do for
    // "Open", so that each key can be addressed by name.
    p.push_back(Page("bbRespOpen", "Resp. (Open)", "bbCalibration",
                     {
                         Key("btRespOpen1", "Open", "btRespOpenClick"),
                         Key("btRespLoadO", "Load (Optional)", "btRespLoad1Click").Break(B::btBottom),
                         Key("btRespOpen1Apply", "Apply", "btRespOpenApplyClick").Break(B::btTop),
                         Key("btRespOpen1Cancel", "Cancel", "btCalCancelClick"),
                     },
                     "User"));
    // The same pattern with a short. The optional load has its own key name, btRespLoadS, but uses
    // the load callback of the other pages, so the handler cannot assume which page it was pressed
    // on.
    p.push_back(Page("bbRespShort", "Resp. (Short)", "bbCalibration",
                     {
                         Key("btRespShort1", "Short", "btRespShortClick"),
                         Key("btRespLoadS", "Load (Optional)", "btRespLoad1Click").Break(B::btBottom),
                         Key("btRespShort1Apply", "Apply", "btRespShortApplyClick").Break(B::btTop),
                         Key("btRespShort1Cancel", "Cancel", "btCalCancelClick"),
                     },
                     "User"));
    // Only the thru is measured here. The break separates measuring from Apply and Cancel, as on
    // the other calibration pages.
    p.push_back(Page("bbRespThru", "Resp. (Thru)", "bbCalibration",
                     {
                         Key("btRespThru1", "Thru", "btRespThruClick").Break(B::btBottom),
                         Key("btRespThru1Apply", "Apply", "btRespThruApplyClick").Break(B::btTop),
                         Key("btRespThru1Cancel", "Cancel", "btCalCancelClick"),
                     },
                     "User"));
    // Open, short and load are the three standards of a full one-port calibration, so the load is
    // not marked optional here. The measuring callbacks are those of the response pages; only
    // btRespF1ApplyClick is particular to this page.
    p.push_back(Page("bbF1Cal", "Full 1-Port Cal", "bbCalibration",
                     {
                         Key("btRespOpen2", "Open", "btRespOpenClick"),
                         Key("btRespShort2", "Short", "btRespShortClick"),
                         Key("btRespLoad1", "Load", "btRespLoad1Click").Break(B::btBottom),
                         Key("btRespF1Apply", "Apply", "btRespF1ApplyClick").Break(B::btTop),
                         Key("btRespF1Cancel", "Cancel", "btCalCancelClick"),
                     },
                     "User"));
    // Adds the thru to the three one-port standards. With four standards this page offers the
    // longest set of user measurements, and again only its Apply callback is its own.
    p.push_back(Page("bbERCal", "One Path 2-Port", "bbCalibration",
                     {
                         Key("btRespOpen3", "Open", "btRespOpenClick"),
                         Key("btRespShort3", "Short", "btRespShortClick"),
                         Key("btRespLoad2", "Load", "btRespLoad1Click"),
                         Key("btRespThru2", "Thru", "btRespThruClick").Break(B::btBottom),
                         Key("btRespERApply", "Apply", "btRespERApplyClick").Break(B::btTop),
                         Key("btRespERCancel", "Cancel", "btCalCancelClick"),
                     },
                     "User"));
    // The number of kits is fixed here at 11, with captions from 1 and Tags from 0: "Cal Kit 11"
    // has Tag 10. The captions are generic, so real kit labels have to be put on the keys by other
    // code.
    Keys kits;
    for (int i = 1; i <= 11; ++i)
        kits.push_back(Radio("btCalKit" + std::to_string(i), "Cal Kit " + std::to_string(i), i - 1, "btCalKitClick"));
    p.push_back(Page("bbCalKits", "Cal Kit", "bbCalibration", kits));
    // The label is entered as text, the offsets as numbers, and the type and the coefficients on
    // pages of their own. The numeric keys do not step. The sub-caption of the label is only a
    // starting text, to be replaced by the name of the kit being edited.
    p.push_back(Page("bbEditCalKit", "Edit Cal Kit", "bbCalibration",
                     {
                         TextKey("btKitName", "Label", "btKitNameSetText").Sub("Не опред. 50 Ом"),
                         Link("btStdType", "STD Type", "bbStdType").Break(B::btBottom),
                         Link("btCapacitance", "Capacitance", "bbCapacitance").Break(B::btTop),
                         Link("btInductance", "Inductance", "bbInductance").Break(B::btBottom),
                         Value("btOffsetDelay", "Offset Delay", false).Sub("0").Editor(true, false).Break(B::btTop),
                         Value("btOffsetZ0", "Offset Z0", false).Sub("0").Editor(true, false),
                         Value("btOffsetLoss", "Offset Loss", false).Sub("0").Editor(true, false).Break(B::btBottom),
                         Key("btDatabaseStd", "Use Databased STD", "btDatabaseStdClick").Break(B::btTop),
                         Key("btTouchstoneStd", "Touchstone File", "btTouchstoneStdClick").Sub("-"),
                     }));
    // The four types share one handler, and their Tags 0 .. 3 are the values it receives. The
    // break-free list shows that they are alternatives of a single choice.
    p.push_back(Page("bbStdType", "STD Type", "bbEditCalKit",
                     {
                         Radio("btStdShort", "Short", 0, "btStdTypeClick"),
                         Radio("btStdOpen", "Open", 1, "btStdTypeClick"),
                         Radio("btStdLoad", "Load", 2, "btStdTypeClick"),
                         Radio("btStdThru", "Thru", 3, "btStdTypeClick"),
                     }));
    // The captions carry the power of ten, so the key shows a plain number: 50 on C0 reads as
    // 50e-15 F. The units follow the usual fringing polynomial C0 + C1*f + C2*f^2 + C3*f^3, each
    // coefficient losing one more Hz.
    const char* capacitance[] = {"C0 [e-15 F]", "C1 [e-27 F/Hz]", "C2 [e-36 F/Hz^2]", "C3 [e-45 F/Hz^3]"};
    // The same for the short: L0 + L1*f + L2*f^2 + L3*f^3, with other powers of ten than the
    // capacitances have. The index in the array must equal the digit in the caption, because it
    // also goes into the key name.
    const char* inductance[] = {"L0 [e-12 H]", "L1 [e-24 H/Hz]", "L2 [e-33 H/Hz^2]", "L3 [e-42 H/Hz^3]"};
    Keys c, l;
    // Both lists have four entries and are filled in one pass. i = 2 makes btStdC2 and btStdL2
    // with callbacks such as btStdC2GetValue and btStdC2SetValue; no step callback is named.
    for (int i = 0; i < 4; ++i) {
        c.push_back(Value("btStdC" + std::to_string(i), capacitance[i], false).Sub("0").Editor(true, false));
        l.push_back(Value("btStdL" + std::to_string(i), inductance[i], false).Sub("0").Editor(true, false));
    }
    p.push_back(Page("bbCapacitance", "Capacitance", "bbEditCalKit", c));
    p.push_back(Page("bbInductance", "Inductance", "bbEditCalKit", l));
}

// The channel and trace branches. Both rely on Numbered for their pick lists, where the Tag is
// either an index from 0 or a count from 1.
void AddChannelAndTracePages(std::vector<TSoftPageDecl>& p)
{
    // These links have no name, so code that addresses keys by name cannot reach them to change a
    // caption or disable them. Give one a name before using it that way.
    p.push_back(Page("bbChannel", "Channel", "bbMain",
                     {
                         Link("", "Active Channel", "bbActiveChannel").Tag(0),
                         Link("", "Num Of Channel", "bbChannelCount").Tag(1),
                         Link("", "Allocate Channels", "bbChannelLayout").Tag(2),
                     }));
    // Here the Tag is a channel index, 0 .. 3 for the captions 1 .. 4.
    p.push_back(Page("bbActiveChannel", "Active Channel", "bbChannel",
                     Numbered("btActiveChannel", 4, 0, "btActiveChannelClick")));
    // Here the Tag is the number of channels itself, 1 .. 4, hence firstTag 1. Using the index
    // convention of the page above would select one channel too few.
    p.push_back(Page("bbChannelCount", "Num Of Channel", "bbChannel",
                     Numbered("btChannelCount", 4, 1, "btChannelCountClick")));
    // The keys show pictures and the channel count, which two pairs share:
    // assistive tools read each layout by its name and arrangement.
    const struct {
        // The spoken name must tell apart the two layouts with 2 channels and the two with 3,
        // since their visible text is equal.
        const char* name;
        // Says where each channel lies, which a sighted user takes from the picture.
        const char* arrangement;
    } spoken[] = {
        {"1 channel", "Channel 1 fills the graph area"},
        {"2 channels, one above the other", "Channel 1 in the top half, channel 2 in the bottom half"},
        {"2 channels, side by side", "Channel 1 in the left half, channel 2 in the right half"},
        {"3 channels, one above two", "Channel 1 across the top half, channels 2 and 3 side by side below it"},
        {"3 channels, one beside two",
         "Channel 1 down the left half, channels 2 and 3 one above the other at its right"},
        {"4 channels, two by two", "Channels 1 and 2 in the top half, channels 3 and 4 in the bottom half"},
    };
    Keys layouts;
    // The index joins three things: the row in spoken, the Tag and the name btChannelLayout1 .. 6.
    // The rows must stay in layout order, and the bound 6 must match their number, or the reading
    // goes past the array.
    for (int i = 0; i < 6; ++i) {
        // Integer division turns the index into the channel count: 0 gives 3 / 2 = 1, 1 and 2 give
        // 2, 3 and 4 give 3, and 5 gives 8 / 2 = 4. The visible texts are thus x1, x2, x2, x3, x3,
        // x4.
        const std::string count = "x" + std::to_string((i + 3) / 2);
        // The caption stays empty and the count goes into the sub-caption. Short repeats it,
        // because an empty caption would otherwise leave nothing to show where the short text is
        // used.
        layouts.push_back(Radio("btChannelLayout" + std::to_string(i + 1), "", i, "btChannelLayoutClick")
                              .Sub(count)
                              .Short(count)
                              .Accessible(spoken[i].name, spoken[i].arrangement));
    }
    p.push_back(Page("bbChannelLayout", "Allocate Channels", "bbChannel", layouts));

    // The four deleting and memorizing radio keys all have Tag 2 but separate callbacks, so the
    // Tag does not pick the action here. Active Trace, Memory Cell and Data Math lead to the
    // choice pages below.
    p.push_back(Page("bbTrace", "Trace", "bbMain",
                     {
                         Link("btActiveTrace", "Active Trace ", "bbActiveTrace").Break(B::btBottom),
                         Radio("btAddTrace", "Add Trace", 1, "btAddTraceClick").Break(B::btTop),
                         Radio("btDeleteTrace", "Delete Trace", 2, "btDeleteTraceClick").Break(B::btBottom),
                         Link("btActiveMemory", "Memory Cell", "bbMemorySlot").Break(B::btTop),
                         Radio("btMemorizeData", "Memorize Data Trace", 2, "btMemorizeDataClick").Break(B::btBottom),
                         Link("btTraceMath", "Data Math", "bbTraceMath").Sub("OFF").Break(B::btBoth),
                         Radio("btRemoveData", "Delete Data Trace", 2, "btRemoveDataClick").Break(B::btTop),
                         Radio("btRemoveAllData", "Delete All Data", 2, "btRemoveAllDataClick"),
                     }));
    // Trace indexes 0 .. 7 for the captions 1 .. 8. The limit of eight is written here and again
    // for the memory cells below.
    p.push_back(Page("bbActiveTrace", "Active Trace", "bbTrace", Numbered("btActiveTrace", 8, 0, "btActiveTraceClick")));
    // The page is called bbMemorySlot but its keys btMemoryTrace1 .. 8; code that addresses the
    // keys must use the latter.
    p.push_back(Page("bbMemorySlot", "Memory Cell", "bbTrace", Numbered("btMemoryTrace", 8, 0, "btMemoryTraceClick")));
    // OFF is a member of the same radio group with Tag 4, so switching the math off goes through
    // the same handler as choosing an operation.
    p.push_back(Page("bbTraceMath", "Data Math", "bbTrace",
                     {
                         Radio("btDataDivMem", "Data / Mem", 0, "btDataMathClick"),
                         Radio("btDataMulMem", "Data * Mem", 1, "btDataMathClick"),
                         Radio("btDataSubMem", "Data - Mem", 2, "btDataMathClick"),
                         Radio("btDataAddMem", "Data + Mem", 3, "btDataMathClick"),
                         Radio("btMathOFF", "OFF", 4, "btDataMathClick"),
                     }));
}

// The marker branch, the largest group of pages here: choosing and searching markers, statistics
// between markers, and display properties. Several tables repeat the list of 15 markers plus the
// reference marker, always with Tag 15 for the reference.
void AddMarkerPages(std::vector<TSoftPageDecl>& p)
{
    // Tags 1 and 3 are shared by several keys, so neither can tell which key was pressed; the
    // separate callbacks do that. The Reference Marker key switches a state shown in its
    // sub-caption.
    p.push_back(Page("bbMarkers", "Markers", "bbMain",
                     {
                         Key("btMarkerAdd", "Add Marker", "btMarkerAddClick"),
                         Key("btMarkerDelete", "Remove Marker", "btMarkerDeleteClick").Tag(3),
                         Key("btMarkerDelAll", "Remove All Markers", "btMarkerDelAllClick").Tag(3),
                         Key("btReferenceMarker", "Reference Marker", "btReferenceMarkerClick").Tag(3).Sub("OFF").Break(B::btBottom),
                         Link("btActiveMarker", "Active Marker ", "bbActiveMarker").Tag(1).Break(B::btTop),
                         Key("btEditStimulus", "Edit Stimulus", "btEditStimulusClick").Break(B::btBottom),
                         Link("btMarkerSearch", "Marker Search", "bbMarkerSearch").Tag(1).Break(B::btTop),
                         Link("btMarkerMath", "Marker Math", "bbMarkerMath").Tag(1),
                         Link("btMarkerFunctions", "Marker Functions", "bbMarkerFunctions").Tag(1).Break(B::btBottom),
                         Link("btMarkerProperties", "Properties", "bbMarkerProperties").Tag(1).Break(B::btTop),
                     }));
    // Built by hand because MarkerChoice would give regular names and "Marker n" captions, while
    // this page has mixed names and bare numbers. The Tags follow the same scheme, so "Ref Marker"
    // is 15 here too.
    Keys active{Radio("KavSpeedButton36", "Ref Marker", 15, "btActivateMarkerClick").Break(B::btBottom)};
    // The position in this list decides the marker, not the number in the name: KavSpeedButton35
    // stands for marker 9 and KavSpeedButton32 for marker 10. Sorting the names would put them on
    // the wrong markers.
    const char* names[] = {"btActivateMarker1", "btActivateMarker2", "btActivateMarker3", "btActivateMarker4",
                           "btActivateMarker5", "btActivateMarker6", "btActivateMarker7", "btActivateMarker8",
                           "KavSpeedButton35",  "KavSpeedButton32",  "KavSpeedButton31",  "KavSpeedButton30",
                           "KavSpeedButton29",  "KavSpeedButton37",  "KavSpeedButton38"};
    // Position i gives the caption i + 1 and the Tag i, so names[8] becomes key "9" with Tag 8.
    // The bound must equal the length of the list above.
    for (int i = 0; i < 15; ++i)
        active.push_back(Radio(names[i], std::to_string(i + 1), i, "btActivateMarkerClick"));
    p.push_back(Page("bbActiveMarker", "Active Marker", "bbMarkers", active));

    // One search handler serves three pages. The keys that call it carry the Tags 0 and 1 here, 2
    // .. 5 on the peak page and 6 .. 8 on the target page, without overlap.
    const std::string search = "btMarkerMaxClick";
    // Peak and Target have no callback and only open their pages, so their Tags 2 and 5 do not
    // reach the search handler, where the same numbers mean searches on the peak page. Search Stop
    // names its callbacks in full because it steps through the one of Search Start.
    p.push_back(Page("bbMarkerSearch", "Marker Search", "bbMarkers",
                     {
                         Radio("btMarkerMax", "Maximum", 0, search).NoExport(),
                         Radio("btMarkerMin", "Minimum", 1, search).NoExport(),
                         Radio("btMarkerPeak", "Peak", 2, "").Opens("bbSearchPeak").NoExport(),
                         Radio("btMarkerTarget", "Target", 5, "").Opens("bbTargetSearch").NoExport().Break(B::btBottom),
                         Key("btMarkerTracking", "Tracking", "btMarkerTrackingClick").Tag(3).Sub("OFF").Break(B::btBoth),
                         Key("btSearchRangeOn", "Search Range", "btSearchRangeOnClick").Tag(3).Sub("OFF").NoExport().Break(B::btTop),
                         Value("btSearchStart", "Search Start").Tag(3).Sub("300 kHz").Editor(false, false),
                         Value("btSearchStop", "Search Stop", "btSearchStopGetValue", "btSearchStopSetValue",
                               "btSearchStartIncrement")
                             .Tag(3)
                             .Sub("1.3 GHz")
                             .Editor(false, false),
                     }));
    // The first four keys run a search at once through the shared handler. Excursion and polarity
    // below the break only set what counts as a peak, and have callbacks and a page of their own.
    p.push_back(Page("bbSearchPeak", "Search Peak", "bbMarkerSearch",
                     {
                         Radio("btNearPeak", "Search Peak", 2, search).NoExport(),
                         Radio("btMaxPeak", "Search Max Peak", 3, search).NoExport(),
                         Radio("btLeftPeak", "Search Peak Left", 4, search).NoExport(),
                         Radio("btRightPeak", "Search Peak Right", 5, search).NoExport().Break(B::btBottom),
                         Value("btPeakExcursion", "Peak Excursion", false).Sub("3 dB").Break(B::btTop),
                         Link("btPeakPolarity", "Peak Polarity", "bbPeakPolarity"),
                     }));
    // Polarity is a setting and not a search, so it has its own handler and its Tags may start
    // again at 0.
    p.push_back(Page("bbPeakPolarity", "Peak Polarity", "bbSearchPeak",
                     {
                         Radio("btPeakPolPositive", "Positive", 0, "btPeakPolClick"),
                         Radio("btPeakPolNegative", "Negative", 1, "btPeakPolClick"),
                         Radio("btPeakPolBoth", "Both", 2, "btPeakPolClick"),
                     }));
    // Laid out like the peak page: searches above the break, their conditions below it. The value
    // is the level to look for, and the transition page restricts the direction of crossing.
    p.push_back(Page("bbTargetSearch", "Search Target", "bbMarkerSearch",
                     {
                         Radio("btNearTarget", "Search Target", 6, search).NoExport(),
                         Radio("btLeftTarget", "Search Target Left", 7, search).NoExport(),
                         Radio("btRightTarget", "Search Target Right", 8, search).NoExport().Break(B::btBottom),
                         Value("btTargetValue", "Target Value", false).Sub("0 dB").Break(B::btTop),
                         Link("btTargetTransition", "Target Transition", "bbTargetTrasition"),
                     }));
    // The page name is an identifier that also stands in the link on the target page; both must be
    // spelled alike. The three keys share a handler named after the first of them, so
    // btTargetTransPositiveClick handles all directions by Tag.
    p.push_back(Page("bbTargetTrasition", "Target Transition", "bbTargetSearch",
                     {
                         Radio("btTargetTransPositive", "Positive", 0, "btTargetTransPositiveClick"),
                         Radio("btTargetTransNegative", "Negative", 1, "btTargetTransPositiveClick"),
                         Radio("btTargetTransBoth", "Both", 2, "btTargetTransPositiveClick"),
                     }));

    // Only links: each analysis has a page with its own switch. All four carry Tag 4, so the Tag
    // cannot distinguish them.
    p.push_back(Page("bbMarkerMath", "Marker Math", "bbMarkers",
                     {
                         Link("btStatistics", "Statistics", "bbStatistics").Tag(4),
                         Link("btBandwidthSearch", "Bandwidth Search", "bbBandwidthSearch").Tag(4),
                         Link("btFlatness", "Flatness", "bbFlatness").Tag(4),
                         Link("btRFFilterStats", "RF Filter Stats", "bbRFFilterStats").Tag(4),
                     }));
    // Start and Stop open marker lists instead of taking numbers: the range is bounded by two
    // markers. The range has its own switch, separate from the one for the statistics.
    p.push_back(Page("bbStatistics", "Statistics", "bbMarkerMath",
                     {
                         Key("btStatisticsON", "Statistics", "btStatisticsONClick").Sub("OFF").Break(B::btBottom),
                         Key("btStatRangeON", "Statistic Range", "btStatRangeONClick").Sub("OFF").Break(B::btTop),
                         Link("btStatStart", "Statistic Start", "bbStatStart"),
                         Link("btStatStop", "Statistic Stop", "bbStatStop"),
                     }));
    // Gives btStatStartMarkerR with Tag 15 and btStatStartMarker1 .. 15 with Tags 0 .. 14.
    p.push_back(Page("bbStatStart", "Statistic Start", "bbStatistics", MarkerChoice("btStatStartMarker", "btStatStartMarkerClick")));
    // The same list with its own prefix and handler, so a Tag alone never has to say whether it is
    // the start or the stop marker.
    p.push_back(Page("bbStatStop", "Statistic Stop", "bbStatistics", MarkerChoice("btStatStopMarker", "btStatStopMarkerClick")));
    // Type and reference are plain keys whose sub-caption shows the current choice, so each press
    // must change it in the handler; there is no page of alternatives. Only the bandwidth value is
    // entered as a number, 3 dB being the starting text.
    p.push_back(Page("bbBandwidthSearch", "Bandwidth Search", "bbMarkerMath",
                     {
                         Key("btBandwidthSearchON", "Bandwidth Search", "btBandwidthSearchONClick").Sub("OFF"),
                         Key("btBandwidthType", "Type", "btBandwidthTypeClick").Sub("Bandpass"),
                         Key("btBandwidthRef", "Search Ref To", "btBandwidthRefClick").Sub("Marker"),
                         Value("btBWValue", "Bandwidth Value", false).Sub("3 dB"),
                     }));
    // Flatness is bounded by two markers like the statistics, but has no separate switch for the
    // range.
    p.push_back(Page("bbFlatness", "Flatness", "bbMarkerMath",
                     {
                         Key("btFlatnessON", "Flatness", "btFlatnessONClick").Sub("OFF").Break(B::btBottom),
                         Link("btFlatnessStart", "Flatness Start", "bbFlatnessStart").Break(B::btTop),
                         Link("btFlatnessStop", "Flatness Stop", "bbFlatnessStop"),
                     }));
    // The handler's name does not follow from the prefix here: the keys are btFlatnessStartMkr1
    // and so on, while the callback is btFlatnessStartClick. MarkerChoice therefore takes both.
    p.push_back(Page("bbFlatnessStart", "Flatness Start", "bbFlatness", MarkerChoice("btFlatnessStartMkr", "btFlatnessStartClick")));
    p.push_back(Page("bbFlatnessStop", "Flatness Stop", "bbFlatness", MarkerChoice("btFlatnessStopMkr", "btFlatnessStopClick")));
    // Passband and stopband each have a start and a stop marker, so four lists are needed. The
    // breaks keep each pair together.
    p.push_back(Page("bbRFFilterStats", "RF Filter Stats", "bbMarkerMath",
                     {
                         Key("btRFFilterStatsON", "RF Filter Stats", "btRFFilterStatsONClick").Sub("OFF").Break(B::btBottom),
                         Link("btRFPassbandStart", "Passband Start", "bbPassbandStart").Break(B::btTop),
                         Link("btRFPassbandStop", "Passband Stop", "bbPassbandStop").Break(B::btBottom),
                         Link("btRFStopbandStart", "Stopband Start", "bbStopbandStart").Break(B::btTop),
                         Link("btRFStopbandStop", "Stopband Stop", "bbStopbandStop"),
                     }));
    // The empty prefix leaves the 16 keys of this page and of the three below unnamed. Their
    // handlers can go by Tag, but code cannot address one of these keys by name.
    p.push_back(Page("bbPassbandStart", "Passband Start", "bbRFFilterStats", MarkerChoice("", "btPassbandStartClick")));
    p.push_back(Page("bbPassbandStop", "Passband Stop", "bbRFFilterStats", MarkerChoice("", "btPassbandStopClick")));
    p.push_back(Page("bbStopbandStart", "Stopband Start", "bbRFFilterStats", MarkerChoice("", "btStopbandStartClick")));
    p.push_back(Page("bbStopbandStop", "Stopband Stop", "bbRFFilterStats", MarkerChoice("", "btStopbandStopClick")));

    // The keys share the caption "Marker ->" and differ in the sub-caption, which names the
    // target. Here the sub-caption is thus a fixed part of the label, and overwriting it with a
    // state would make the keys alike. Each has its own callback, although the first four are
    // numbered as a radio group.
    p.push_back(Page("bbMarkerFunctions", "Marker Functions", "bbMarkers",
                     {
                         Radio("btMarker2Start", "Marker ->", 0, "btMarker2StartClick").Sub("Start"),
                         Radio("btMarker2Stop", "Marker ->", 1, "btMarker2StopClick").Sub("Stop"),
                         Radio("btMarker2Center", "Marker ->", 2, "btMarker2CenterClick").Sub("Center"),
                         Radio("btMarker2Reference", "Marker ->", 3, "btMarker2ReferenceClick").Sub("Ref Value"),
                         Key("btMarker2RefMarker", "Marker ->", "btMarker2RefMarkerClick").Tag(3).Sub("Ref Marker"),
                     }));
    // Active Only is the one key here declared as checked from the start, so its handler must
    // agree with that initial state. The data position is given in percent, and both coordinates
    // step through callbacks of their own.
    p.push_back(Page("bbMarkerProperties", "Marker Properties", "bbMarkers",
                     {
                         Value("btStimulusPrecision", "Stimulus Digits").Sub("3"),
                         Value("btResponsePrecision", "Response Digits").Sub("3").Break(B::btBottom),
                         Key("btMarkerCouple", "Marker Couple", "btMarkerCoupleClick").Break(B::btTop),
                         Key("btActiveOnly", "Active Only", "btActiveOnlyClick").Tag(3).Checked().Break(B::btBottom),
                         Link("btMarkerAlign", "Align", "bbMarkerAlign").Break(B::btTop),
                         Value("btMarkerListXPos", "Data X Position").Sub("0 %"),
                         Value("btMarkerListYPos", "Data Y Position").Sub("0 %"),
                     }));
    // OFF takes part as Tag 2, so one handler both chooses an alignment and switches it off.
    p.push_back(Page("bbMarkerAlign", "Marker Align", "bbMarkerProperties",
                     {
                         Radio("btMarkerVertAlign", "Vertical", 0, "btMarkerAlignClick"),
                         Radio("btMarkerHorzAlign", "Horizontal", 1, "btMarkerAlignClick"),
                         Radio("btMarkerAlignOFF", "OFF", 2, "btMarkerAlignClick"),
                     }));
}

// The analysis branch: time domain, gating, fixture simulation, conversion and the limit tests.
// Most of these pages begin with a switch whose sub-caption starts as OFF.
void AddAnalysisPages(std::vector<TSoftPageDecl>& p)
{
    // The velocity factor appears a second time in the menu. Its name ends in 2 to keep key names
    // distinct, and its callbacks are written out so that both keys use the same value; the short
    // form would ask for btVelocityFactor2GetValue.
    p.push_back(Page("bbAnalysis", "Analysis", "bbMain",
                     {
                         Link("btTime", "Time Domain", "bbTimeDomain"),
                         Link("btGating", "Gating", "bbGating"),
                         Link("btTimeDomainUnit", "Unit", "bbTimeDomainUnit"),
                         Value("btVelocityFactor2", "Velocity Factor", "btVelocityFactorGetValue",
                               "btVelocityFactorSetValue", "btVelocityFactorIncrement")
                             .Sub("0")
                             .Break(B::btBottom),
                         Link("btFixtureSim", "Fixture Simulator", "bbFixtureSim").Break(B::btTop),
                         Link("btConversion", "Conversion", "bbConversion").Break(B::btBottom),
                         Link("btLimitTest", "Limit Test", "bbLimitTest").Break(B::btTop),
                         Link("btRippleTest", "Ripple Limit", "bbRippleLimitTest"),
                     }));
    // The starting texts agree: from -100 ns to 100 ns the center is 0 ns and the span 200 ns.
    // Start, Stop, Center and Span are four separate callbacks for one range, so after a change of
    // one the others need refreshing too.
    p.push_back(Page("bbTimeDomain", "Time Domain", "bbAnalysis",
                     {
                         Key("btTimeDomainOn", "Time Domain", "btTimeDomainOnClick").Sub("OFF").Break(B::btBottom),
                         Value("btTDStart", "Start").Sub("-100 ns").Editor(true, false).Break(B::btTop),
                         Value("btTDStop", "Stop").Sub("100 ns").Editor(true, false),
                         Value("btTDCenter", "Center").Sub("0 ns").Editor(true, false),
                         Value("btTDSpan", "Span").Sub("200 ns").Editor(true, false).Break(B::btBottom),
                         Link("btResponseType", "Reponse Type", "bbResponseType").Break(B::btTop),
                         Link("btTransformWindow", "Window", "bbKaiserWindow").Break(B::btBottom),
                         Key("btFreqLowPass", "Set Frequency Low Pass", "btFreqLowPassClick").Break(B::btTop),
                     }));
    // The key names here carry no meaning and do not run in sequence; the Tags 0 .. 2 are what the
    // handler sees. Only the step response has a short text, for places where "Lowpass Step" is
    // replaced.
    p.push_back(Page("bbResponseType", "Reponse Type", "bbTimeDomain",
                     {
                         Radio("KavSpeedButton2", "Bandpass", 0, "btResponseTypeClick"),
                         Radio("KavSpeedButton27", "Lowpass Impulse", 1, "btResponseTypeClick"),
                         Radio("KavSpeedButton28", "Lowpass Step", 2, "btResponseTypeClick").Short("Step Resp."),
                     }));
    // The three presets and Custom form one choice. The two numeric keys below the break carry
    // Tags 10 and 11, outside the radio values 0 .. 3, so marking a window by Tag cannot hit them.
    p.push_back(Page("bbKaiserWindow", "Window", "bbTimeDomain",
                     {
                         Radio("btWindowMin", "Minimum", 0, "btKaiserWindowClick"),
                         Radio("btWindowNorm", "Normal", 1, "btKaiserWindowClick"),
                         Radio("btWindowMax", "Maximum", 2, "btKaiserWindowClick"),
                         Radio("KavSpeedButton19", "Custom", 3, "btKaiserWindowClick").Break(B::btBottom),
                         Value("btKaiserBeta", "Kaiser Beta", false).Tag(10).Sub("0").Editor(true, false).Break(B::btTop),
                         Value("btImpulseWidth", "Impulse Width", false).Tag(11).Sub("100 ns").Editor(true, false),
                     }));
    // Repeats the range keys of the time-domain page with a btGating prefix. The callbacks differ
    // accordingly, so the gate and the displayed range are set separately.
    p.push_back(Page("bbGating", "Gating", "bbAnalysis",
                     {
                         Key("btGatingOn", "Gating", "btGatingOnClick").Sub("OFF").Break(B::btBottom),
                         Value("btGatingStart", "Start").Sub("-100 ns").Editor(true, false).Break(B::btTop),
                         Value("btGatingStop", "Stop").Sub("100 ns").Editor(true, false),
                         Value("btGatingCenter", "Center").Sub("0 ns").Editor(true, false),
                         Value("btGatingSpan", "Span").Sub("200 ns").Editor(true, false).Break(B::btBottom),
                         Link("btGatingType", "Type", "bbGatingType").Break(B::btTop),
                         Link("btGatingShape", "Shape", "bbGatingShape"),
                     }));
    // Bandpass keeps what lies within the gate and notch removes it; the choice applies to the
    // range set on the parent page.
    p.push_back(Page("bbGatingType", "Type", "bbGating",
                     {
                         Radio("btGatingBP", "Bandpass ", 0, "btGatingTypeClick"),
                         Radio("btGatingNotch", "Notch", 1, "btGatingTypeClick"),
                     }));
    // Four shapes instead of the three window presets of the time domain, so the Tags of the two
    // lists must not be exchanged: 2 is "Wide" here and "Maximum" there.
    p.push_back(Page("bbGatingShape", "Shape", "bbGating",
                     {
                         Radio("btShapeMin", "Minimum", 0, "btShapeEditClick"),
                         Radio("btShapeNormal", "Normal", 1, "btShapeEditClick"),
                         Radio("btShapeWide", "Wide", 2, "btShapeEditClick"),
                         Radio("btShapeMax", "Maximum", 3, "btShapeEditClick"),
                     }));
    // This handler is named without the usual "bt" prefix. The string must match the registered
    // name exactly, so it cannot be made uniform in this place alone.
    p.push_back(Page("bbTimeDomainUnit", "Unit", "bbAnalysis",
                     {
                         Radio("btUnitTime", "Time, ns", 0, "TimeDomainUnitClick"),
                         Radio("btUnitMetric", "Metric, m", 1, "TimeDomainUnitClick"),
                         Radio("btUnitImperial", "Imperial, ft", 2, "TimeDomainUnitClick"),
                     }));
    // The links show a state in their sub-captions, so the user sees from here which simulations
    // are on. Code that switches one of them has to update the link as well as the key on its
    // page.
    p.push_back(Page("bbFixtureSim", "Fixture Simulator", "bbAnalysis",
                     {
                         Link("btPortZConv", "Port ZConversion", "bbPortZConversion").Sub("OFF"),
                         Link("btDeEmbedding", "De-Embedding", "bbDeEmbedding").Sub("OFF"),
                         Link("btEmbedding", "Embedding", "bbEmbedding").Sub("OFF"),
                     }));
    // Port 2 starts disabled, but its callbacks are already named, so enabling the key is enough
    // to route its value.
    p.push_back(Page("bbPortZConversion", "Port ZConversion", "bbFixtureSim",
                     {
                         Key("btPortZConvOn", "Port ZConversion", "btPortZConvOnClick").Sub("OFF"),
                         Value("btPort1ConvZ0", "Port1 Z0", false).Sub("50 Ohm"),
                         Value("btPort2ConvZ0", "Port2 Z0", false).Sub("50 Ohm").Disabled(),
                     }));
    // Describes the two pages that differ only in names and texts; each row yields one page in the
    // loop below.
    const struct {
        const char* page;
        const char* title;
        // Start of each key and callback name on the page, so it must be unique to the row.
        const char* prefix;
        const char* fileCaption;
    } networks[] = {{"bbDeEmbedding", "De-Embedding", "btDeemb", "S-parmeters File"},
                    {"bbEmbedding", "Embedding", "btEmb", "User File"}};
    // With the prefix "btDeemb" the loop makes btDeembPort1On with the callback
    // btDeembPort1OnClick. The two file keys share btDeembPortFileClick, and Tag 1 marks port 2.
    // The port 2 keys start disabled.
    for (const auto& n : networks) {
        const std::string bt = n.prefix;
        p.push_back(Page(n.page, n.title, "bbFixtureSim",
                         {
                             Key(bt + "Port1On", "Port 1", bt + "Port1OnClick").Sub("OFF"),
                             Key(bt + "Port1File", n.fileCaption, bt + "PortFileClick").Sub("-").Break(B::btBottom),
                             Key(bt + "Port2On", "Port 2", bt + "Port2OnClick").Sub("OFF").Break(B::btTop).Disabled(),
                             Key(bt + "Port2File", n.fileCaption, bt + "PortFileClick").Tag(1).Sub("-").Disabled(),
                         }));
    }
    // Switch and function are separate: a function can be chosen while the conversion is off, as
    // the choice goes through its own page and handler.
    p.push_back(Page("bbConversion", "Conversion", "bbAnalysis",
                     {
                         Key("btConversionOn", "Conversion", "btConversionOnClick").Sub("OFF"),
                         Link("btConvFunction", "Function", "bbConvFunction").Tag(1),
                     }));
    // The four functions exclude each other and share one handler by Tag. There is no OFF entry,
    // unlike the data math, because the switch sits on the parent page.
    p.push_back(Page("bbConvFunction", "Function", "bbConversion",
                     {
                         Radio("btZReflection", "Impedance Z", 0, "btConversionClick"),
                         Radio("btYReflection", "Admittance Y", 1, "btConversionClick"),
                         Radio("btSInverse", "Inverse 1/S", 2, "btConversionClick"),
                         Radio("btConjugation", "Conjugation", 3, "btConversionClick"),
                     }));
    // Testing, drawing the line and showing the fail sign are three independent switches. Editing
    // and offsets follow below the break on pages of their own.
    p.push_back(Page("bbLimitTest", "Limit Test", "bbAnalysis",
                     {
                         Key("btLimitTestOn", "Limit Test", "btLimitTestOnClick").Sub("OFF"),
                         Key("btShowLimit", "Limit Line", "btShowLimitClick").Tag(1).Sub("OFF"),
                         Key("btFailSignOn", "Fail Sign", "btFailSignOnClick").Tag(1).Sub("OFF").Break(B::btBottom),
                         Link("btLimitEdit", "Edit Limit Line", "bbLimitEdit").Tag(1).Break(B::btTop),
                         Link("btLimitOffsetsLink", "Limit Line Offsets", "bbLimitOffsets").Tag(1),
                     }));
    // Like the segment page, this one has show and hide callbacks, because the keys work on a
    // table that belongs on screen only while the page is open. Clear stands between two breaks,
    // set apart from the keys for single rows and from the file keys.
    p.push_back(WithEvents(Page("bbLimitEdit", "Edit Limit Line", "bbLimitTest",
                                {
                                    Key("btLimitAdd", "Add", "btLimitAddClick"),
                                    Key("btLimitDelete", "Delete", "btLimitDeleteClick").Break(B::btBottom),
                                    Key("btLimitClear", "Clear Limit Table", "btLimitClearClick").Break(B::btBoth),
                                    Key("btLimitSave", "Save Limit Table", "btLimitSaveClick").Break(B::btTop),
                                    Key("btLimitLoad", "Restore Limit Table", "btLimitLoadClick"),
                                }),
                           "bbLimitEditShow", "bbLimitEditHide"));
    // Shifts the limit line as a whole, in stimulus and in response, without editing its table.
    // Neither value steps.
    p.push_back(Page("bbLimitOffsets", "Limit Line Offsets", "bbLimitTest",
                     {
                         Value("btLimitStimulusOfs", "Stimulus Offset", false).Sub("0 Hz").Editor(true, false),
                         Value("btLimitResponseOfs", "Response Offset", false).Sub("0 dB").Editor(true, false),
                     }));
    // Built like the limit test, but with names of its own throughout and without an offsets page.
    // The two tests can thus be switched and drawn independently.
    p.push_back(Page("bbRippleLimitTest", "Ripple Limit", "bbAnalysis",
                     {
                         Key("btRippleTestOn", "Ripple Test", "btRippleTestOnClick").Sub("OFF"),
                         Key("btShowRippleLimit", "Limit Line", "btShowRippleLimitClick").Sub("OFF"),
                         Key("btRippleFailSignOn", "Fail Sign", "btRippleFailSignOnClick").Sub("OFF").Break(B::btBottom),
                         Link("btEditRippleLimit", "Edit Ripple Limit", "bbRippleLimitEdit").Break(B::btTop),
                     }));
    // The ripple counterpart of the limit editor, with the same key order and breaks. Its show and
    // hide callbacks are separate, so each editor controls its own table.
    p.push_back(WithEvents(Page("bbRippleLimitEdit", "Edit Ripple Limit", "bbRippleLimitTest",
                                {
                                    Key("btRippleLimitAdd", "Add", "btRippleLimitAddClick"),
                                    Key("btRippleLimitDelete", "Delete", "btRippleLimitDeleteClick").Break(B::btBottom),
                                    Key("btRippleLimitClear", "Clear Ripple Limit Table", "btRippleLimitClearClick")
                                        .Break(B::btBoth),
                                    Key("btRippleLimitSave", "Save Ripple Limit Table", "btRippleLimitSaveClick")
                                        .Break(B::btTop),
                                    Key("btRippleLimitLoad", "Restore Ripple Limit Table", "btRippleLimitLoadClick"),
                                }),
                           "bbRippleLimitEditShow", "bbRippleLimitEditHide"));
}

// Two branches of the main menu: Display with fonts, colors and lines, and System with presets,
// printing and files.
void AddDisplayAndSystemPages(std::vector<TSoftPageDecl>& p)
{
    // The three links in the middle have no names, so they can only be followed. The switches
    // around them have names, which lets code show their state on the key.
    p.push_back(Page("bbDisplay", "Display", "bbMain",
                     {
                         Key("btFullScreen", "Full Screen", "btFullScreenClick"),
                         Key("btMenuBar", "Menu Bar", "btMenuBarClick"),
                         Key("btKeyboard", "On-Screen Keyboard", "btKeyboardClick").Break(B::btBottom),
                         Link("", "Font Size", "bbFont").Break(B::btTop),
                         Link("", "Color", "bbColor"),
                         Link("", "Lines", "bbLines").Break(B::btBottom),
                         Key("btInverseColor", "Invert Color", "btInverseColorClick").Break(B::btTop),
                         Key("btMeasCaption", "Title Label", "btMeasCaptionClick").Break(B::btBottom),
                         Key("btDisplayDefaults", "Set Defaults", "btDisplayDefaultsClick").Break(B::btTop),
                     }));
    // No starting text is given for these values, so the sub-captions stay empty until other code
    // fills them. The sizes are typed in, as no step callback is named.
    p.push_back(Page("bbFont", "Font Size", "bbDisplay",
                     {
                         Value("btFontSize", "Channel Window", false),
                         Value("btButtonFont", "Soft Button", false),
                     }));
    // One handler sets the color of each element. The keys are unnamed, so the Tag is all that
    // tells it which one was pressed.
    Keys colors;
    int tag = 0;
    // The order of this list fixes the Tags: "Data Trace" is 0 and "Font" is 5. Add new elements
    // at the end, or the handler will color the wrong one.
    for (const char* element : {"Data Trace", "Memory Trace", "Background", "Grid", "X Axis", "Font"})
        colors.push_back(Key("", element, "btColorClick").Tag(tag++));
    p.push_back(Page("bbColor", "Color", "bbDisplay", colors));
    // Three widths with separate getters and setters but one common step callback, which is why
    // the names are written in full.
    p.push_back(Page("bbLines", "Lines", "bbDisplay",
                     {
                         Value("btDataWidth", "Data Width", "btDataWidthGetValue", "btDataWidthSetValue", "btWidthIncrement"),
                         Value("btMemoryWidth", "Memory Width", "btMemoryWidthGetValue", "btMemoryWidthSetValue",
                               "btWidthIncrement"),
                         Value("btGridWidth", "Grid Width", "btGridWidthGetValue", "btGridWidthSetValue", "btWidthIncrement"),
                     }));

    // The Reference Offset link shows ON or OFF, set by UpdateRefOffsetButtons together with the
    // switch on its page. The correction key's name ends in 1 while its callback does not, so the
    // handler cannot be derived from the key name.
    p.push_back(Page("bbSystem", "System", "bbMain",
                     {
                         Key("btSystemCorrection1", "System Correction", "btSystemCorrectionClick").Sub("ON"),
                         Key("btAbout", "About", "btAboutClick").Break(B::btBottom),
                         Link("btRefOffset", "Reference Offset", "bbRefOffset").Break(B::btTop),
                         Link("btPreset", "Preset", "bbPreset"),
                         Link("btPrint", "Print", "bbPrint").Break(B::btBottom),
                         Key("btAutoSave", "AutoSave", "btAutoSaveClick").Break(B::btTop),
                         Link("btSave", "Save", "bbSave"),
                         Link("btRecall", "Recall", "bbRecall").Break(B::btBottom),
                         Key("btExit", "Exit", "btExitClick").Break(B::btTop),
                     }));
    // The value key derives the names btReferenceValueGetValue, SetValue and Increment, which
    // TServiceKeys registers. A nominal 10 MHz shown in Hz has eight digits, so the key is
    // declared to take big values.
    p.push_back(Page("bbRefOffset", "Reference Offset", "bbSystem",
                     {
                         Key("btRefOffsetOn", "Reference Offset", "btRefOffsetOnClick").Sub("OFF"),
                         Value("btReferenceValue", "Measured Ref.").Sub("10000000 Hz").Editor(false, true, true),
                     }));
    // A page only for confirmation: opening Preset changes nothing until Apply is pressed.
    p.push_back(Page("bbPreset", "Preset", "bbSystem",
                     {
                         Key("btApplyPreset", "Apply", "btApplyPresetClick"),
                         Key("btCancelPreset", "Cancel", "btCancelPresetClick"),
                     }));
    // Three keys with the same caption are told apart by the sub-caption, which names the way of
    // printing. Color, inversion and the time stamp below are settings and print nothing by
    // themselves.
    p.push_back(Page("bbPrint", "Print", "bbSystem",
                     {
                         Key("btPrintWithWord", "Print", "btPrintWithWordClick").Sub("MS Word"),
                         Key("btPrintWithShell", "Print", "btPrintWithShellClick").Sub("Windows"),
                         Key("btPrintWithEmbedded", "Print", "btPrintWithEmbeddedClick").Sub("Embedded").Break(B::btBottom),
                         Link("btPrintColor", "Print Color", "bbPrintColor").Break(B::btTop),
                         Key("btPrintInverted", "Invert Image", "btPrintInvertedClick").Break(B::btBottom),
                         Key("btPrintTime", "Print Date & Time", "btPrintTimeClick").Break(B::btTop),
                     }));
    // The names have no common pattern, so code that marks the current choice is better served by
    // the Tags 0 .. 2.
    p.push_back(Page("bbPrintColor", "Print Color", "bbPrint",
                     {
                         Radio("btPrintColorColor", "Color", 0, "btPrintColorClick"),
                         Radio("btPrintGrayScale", "Gray Scale", 1, "btPrintColorClick"),
                         Radio("btPrintBlackWhite", "Black & White", 2, "btPrintColorClick"),
                     }));
    // State, calibration, and both together are separate commands with a callback each. The
    // Touchstone file needs a type and a format first, so it has a page instead of a direct
    // command.
    p.push_back(Page("bbSave", "Save", "bbSystem",
                     {
                         Key("btSaveSetup", "State", "btSaveSetupClick"),
                         Key("btCalibrationSave", "Calibration", "btCalibrationSaveClick"),
                         Key("btStateCalibrationSave", "State and Calibration", "btStateCalibrationSaveClick"),
                         Key("btSaveTrace", "Save Trace Data", "btSaveTraceClick"),
                         Link("btSaveAsS2P", "Touchstone File", "bbSaveAsS2P"),
                     }));
    // Type and format are chosen on their pages and kept; only the Save key writes the file. The
    // starting text "2-Port (s2p)" belongs to the entry with Tag 1 on the type page.
    p.push_back(Page("bbSaveAsS2P", "Touchstone File", "bbSave",
                     {
                         Link("btTouchType", "Type", "bbTouchType").Sub("2-Port (s2p)"),
                         Link("btS2PFormat", "Format", "bbS2PFormat"),
                         Key("btSaveS2PFile", "Save", "btSaveS2PFileClick"),
                     }));
    // The Tag is an index, not the port count: 0 is the one-port file and 1 the two-port file.
    p.push_back(Page("bbTouchType", "Touchstone Type", "bbSaveAsS2P",
                     {
                         Radio("btTouchTypeS1P", "1-Port (s1p)", 0, "btTouchTypeSxPClick"),
                         Radio("btTouchTypeS2P", "2-Port (s2p)", 1, "btTouchTypeSxPClick"),
                     }));
    // RI, MA and DB are the three number formats that a Touchstone file names in its option line.
    // The Tags count them in this order, which is not alphabetical, so they should not be sorted.
    p.push_back(Page("bbS2PFormat", "Touchstone Format", "bbSaveAsS2P",
                     {
                         Radio("btTouchFormatRI", "Real-Imaginary", 0, "btTouchFormatClick"),
                         Radio("btTouchFormatMA", "Magnitude-Angle", 1, "btTouchFormatClick"),
                         Radio("btTouchFormatDB", "dB-Angle", 2, "btTouchFormatClick"),
                     }));
    // Mirrors the first three keys of the Save page. Trace data and Touchstone files have no
    // recall key here.
    p.push_back(Page("bbRecall", "Recall", "bbSystem",
                     {
                         Key("btRecallSetup", "State", "btRecallSetupClick"),
                         Key("btRecallCalibration", "Calibration", "btRecallCalibrationClick"),
                         Key("btStateCalibrationRecall", "State and Calibration", "btStateCalibrationRecallClick"),
                     }));
}

// The service branch: power and system calibration, instrument memory and factory tests. The
// callbacks for the power sensor, power calibration, memory commands and test page are registered
// by TServiceKeys.
void AddServicePages(std::vector<TSoftPageDecl>& p)
{
    // The mode trimming takes keys from the bottom of this page: the two
    // calibrations the factory runs stay on top.
    p.push_back(Page("bbService", "Service", "bbMain",
                     {
                         Link("btPowerCal", "Power Calibration", "bbPowerCal"),
                         Link("btFactoryCal", "System Calibration", "bbFactoryCal"),
                         Key("btPowerCorrection", "Power Correction", "btPowerCorrectionClick").Sub("ON").Break(B::btBottom),
                         Link("btEEPROM", "EEPROM", "bbEEPROM").Break(B::btTop),
                         Key("btSynthesizer", "Synthesizer", "btSynthesizerClick"),
                         Key("btSearchNeedles", "Search Needles", "btSearchNeedlesClick"),
                         Link("btFactoryTest", "Factory Test", "bbFactoryTest"),
                     }));
    // The keys follow the order of work: choose the sensor, connect it with Sensor State, run
    // Power Response, then apply or cancel the result. The link to the sensor page is disabled
    // while the meter is not idle, so its settings are made first.
    p.push_back(Page("bbPowerCal", "Power Calibration", "bbService",
                     {
                         Link("btPowerMeter", "Power Sensor", "bbPowerMeter"),
                         Key("btStatusPowerMeter", "Sensor State", "btStatusPowerMeterClick").Sub("Not Ready"),
                         Key("btPowerCalibration", "Power Response", "btPowerCalibrationClick").Break(B::btBottom),
                         Key("btPowerApply", "Apply", "btPowerApplyClick").Break(B::btTop),
                         Key("btPowerCancel", "Cancel", "btPowerCancelClick"),
                     }));
    // Board and address are typed in whole numbers and do not step. UpdatePowerMeterButtons
    // enables them only for the GPIB sensor, and it also replaces the starting texts 0 and 7.
    p.push_back(Page("bbPowerMeter", "Power Sensor", "bbPowerCal",
                     {
                         Link("btPowerMeterModel", "Model", "bbPowerMeterModel"),
                         Value("btGpibBoard", "GPIB Board", false).Sub("0"),
                         Value("btGpibAddress", "GPIB Address", false).Sub("7"),
                     }));
    // The Tags are meter types: the click handler passes them to SetMeterType, and
    // UpdatePowerMeterButtons treats type 1 as the GPIB sensor. Swapping them would enable the
    // GPIB keys for the USB sensor.
    p.push_back(Page("bbPowerMeterModel", "Model", "bbPowerMeter",
                     {
                         Radio("btSensorNRPZ51", "R&S NRP-Z Sensors (USB)", 0, "btSensorClick").Short("R&S NRP-Z").NoExport(),
                         Radio("btSensorNRVZ51", "R&S NRVS (GPIB)", 1, "btSensorClick").Short("R&S NRVS").NoExport(),
                     }));
    // The same standards as on the user page with four, but each callback has an F or "Factory" in
    // its name, so a measurement for the factory data cannot run through the user's handlers.
    p.push_back(Page("bbFactoryCal", " Factory Cal.", "bbService",
                     {
                         Key("btRespOpenF", "Open", "btRespOpenFClick"),
                         Key("btRespShortF", "Short", "btRespShortFClick"),
                         Key("btRespLoadF", "Load", "btRespLoadFClick"),
                         Key("btRespThruF", "Thru", "btRespThruFClick").Break(B::btBottom),
                         Key("btFactoryCalApply", "Apply", "btFactoryCalApplyClick").Break(B::btTop),
                         Key("btFactoryCalCancel", "Cancel", "btFactoryCancelClick"),
                     },
                     "User"));
    // Clearing comes last, behind a break, away from the keys for everyday use. Its caption states
    // the range 0x0 - 0xFFF, which are the 4096 positions passed to the clear call. Load Data also
    // stops and restarts the sweep around the read.
    p.push_back(Page("bbEEPROM", "EEPROM", "bbService",
                     {
                         Value("btSerial", "Serial No", false).Sub("00000000").Break(B::btBottom),
                         Key("btSaveEEPROM", "Save Data", "btSaveEEPROMClick").Break(B::btTop),
                         Key("btCheckEEPROM", "Check Area", "btCheckEEPROMClick"),
                         Key("btLoadEEPROM", "Load Data", "btLoadEEPROMClick").Break(B::btBottom),
                         Key("btClearEEPROM", "Clear Memory  0x0 - 0xFFF", "btClearEEPROMClick").Break(B::btTop),
                     }));
    // btCheckSpacing starts the oscillator tuning test, as its caption says in Russian. Open
    // Report brings up a file dialog in the PerformanceTest folder.
    p.push_back(Page("bbFactoryTest", "Factory Test", "bbService",
                     {
                         Key("btNewFactoryTest", "Create Report", "btNewFactoryTestClick"),
                         Key("btOpenFactoryTest", "Open Report", "btOpenFactoryTestClick").Break(B::btBottom),
                         Key("btNeedleSearch", "Search Signal Needles", "btNeedleSearchClick").Break(B::btTop),
                         Key("btNoiseNeedleSearch", "Search Noise Needles", "btNoiseNeedleSearchClick"),
                         Key("btCheckSpacing", "Тест перестрой - ки генераторов", "btCheckSpacingClick"),
                     }));
}

// Assembles the complete table once. It returns the local vector by value, which moves it or
// builds it in place, so the pages are not copied.
std::vector<TSoftPageDecl> MakeTable()
{
    std::vector<TSoftPageDecl> p;
    // The root page: its empty parent marks that there is nothing to go back to. Link names do not
    // always match their page, as btMeasure opens bbStimulus and btCalStuff opens bbCalibration,
    // so the third argument is the one to follow.
    p.push_back(Page("bbMain", "Main Menu", "",
                     {
                         Link("btMeasure", "Stimulus", "bbStimulus"),
                         Link("btResponse", "Response", "bbResponse"),
                         Link("btScale", "Scale", "bbScale"),
                         Link("btCalStuff", "Calibration", "bbCalibration"),
                         Link("btChannels", "Channel", "bbChannel"),
                         Link("btTrace", "Trace", "bbTrace"),
                         Link("btMarkers", "Markers", "bbMarkers"),
                         Link("", "Analysis", "bbAnalysis").Break(B::btBottom),
                         Link("btDisplay", "Display", "bbDisplay").Break(B::btTop),
                         Link("btSystem", "System", "bbSystem"),
                         Link("btService", "Service", "bbService"),
                     },
                     "Kavel-ZL2650"));
    // The order of these calls sets only the order of the pages in the vector. Links and parents
    // are names, so a page may refer to one that is appended later.
    AddStimulusPages(p);
    AddResponsePages(p);
    AddCalibrationPages(p);
    AddChannelAndTracePages(p);
    AddMarkerPages(p);
    AddAnalysisPages(p);
    AddDisplayAndSystemPages(p);
    AddServicePages(p);
    return p;
}

} // namespace

const std::vector<TSoftPageDecl>& SoftKeyTable()
{
    // Built on the first call and kept until the program ends; C++ makes this initialization
    // happen once even if threads arrive together. As the vector is const, references and pointers
    // to its pages stay valid. Code that wants to trim or change pages must work on a copy.
    static const std::vector<TSoftPageDecl> kTable = MakeTable();
    return kTable;
}

const TSoftPageDecl* FindPage(const std::vector<TSoftPageDecl>& pages, std::string_view name)
{
    // A linear search for an exact, case-sensitive match; with duplicate names the first page
    // wins. The result points into the vector passed in, so it becomes invalid when that vector is
    // destroyed or reallocated.
    for (const TSoftPageDecl& page : pages)
        if (page.name == name)
            return &page;
    // An unknown name gives null, so callers must test the result, for instance when a link's page
    // is absent from a trimmed list.
    return nullptr;
}

} // namespace zl
