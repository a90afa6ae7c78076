/*
 * Builds the main menu as plain data: menus from left to right, each with its items in display
 * order. One small helper per kind of action fills an item, two wrappers change a finished item,
 * and MakeMenu nests the results. Pages, keys and handlers are named only by strings, so the
 * compiler checks none of them and whoever reads the table has to resolve them. The table is built
 * on the first call of MainMenuTable and is shared as constant data from then on.
 */
#include "ui/keys/MainMenuTable.h"

namespace zl {

namespace {

using A = TMenuAction;

// The base of the other helpers. It leaves `key` empty, `checkable` false and `enabled` true
// through the member defaults, so a helper sets only what differs.
TMenuItemDecl Item(std::string name, std::string caption, A action, std::string target)
{
    TMenuItemDecl item;
    item.name = std::move(name);
    item.caption = std::move(caption);
    item.action = action;
    item.target = std::move(target);
    return item;
}

// The page goes into `target` and `key` stays empty, so the item depends on no key's enabled
// state.
TMenuItemDecl Show(std::string name, std::string caption, std::string page)
{
    return Item(std::move(name), std::move(caption), A::ShowPage, std::move(page));
}

// Page and key are both strings, and swapping them would still compile: `page` becomes the target,
// `key` the condition. For miActiveMarker these are bbActiveMarker and btActiveMarker; TMarkerKeys
// disables that key while the active trace has no marker, which blocks the menu item too.
TMenuItemDecl ShowIf(std::string name, std::string caption, std::string page, std::string key)
{
    TMenuItemDecl item = Item(std::move(name), std::move(caption), A::ShowPageIfKey, std::move(page));
    item.key = std::move(key);
    return item;
}

// The target is the key's own name, such as btStart, without the Click ending that Run needs.
// Items that show an on/off state pass true; the check mark itself is set elsewhere by item name,
// as TMarkerKeys does for miReferenceMarker.
TMenuItemDecl Press(std::string name, std::string caption, std::string key, bool checkable = false)
{
    TMenuItemDecl item = Item(std::move(name), std::move(caption), A::PressKey, std::move(key));
    item.checkable = checkable;
    return item;
}

// The target is the full handler name, such as btMarkerAddClick. Because no soft key is the
// sender, this suits handlers that need no tag; one that takes its choice from the sender's tag
// would have nothing to read.
TMenuItemDecl Run(std::string name, std::string caption, std::string handler)
{
    return Item(std::move(name), std::move(caption), A::RunHandler, std::move(handler));
}

// Most separators have no name, so item names are not unique across the table and a search by name
// must not expect an empty one to identify an item.
TMenuItemDecl Line(std::string name = {}) { return Item(std::move(name), {}, A::Separator, {}); }

// Adds the check mark to items whose helper has no parameter for it, as with the Show items of the
// Analysis menu. It works on its own copy and returns it.
TMenuItemDecl Checkable(TMenuItemDecl item)
{
    item.checkable = true;
    return item;
}

// Greys an item from the start; the flag is only the initial state in the table.
TMenuItemDecl Disabled(TMenuItemDecl item)
{
    item.enabled = false;
    return item;
}

// The order of the entries is the order on screen. Item names are also used from outside:
// TMarkerKeys checks miReferenceMarker by name, so renaming an item here means changing its users
// as well. The braced lists copy their strings into the vectors, a cost paid once because the
// result is kept.
std::vector<TMenuDecl> MakeMenu()
{
    // Each entry is filled by position: name, title, items, in the field order of TMenuDecl.
    // Reordering the two string fields there would swap them here without an error.
    return {
        {"miStimulus",
         " Stimulus ",
         {
             Press("miStart", "Start", "btStart"),
             Press("miStop", "Stop", "btStop"),
             Press("miCenter", "Center", "btCenter"),
             Press("miSpan", "Span", "btSpan"),
             Press("miPoints", "Points", "btPoints"),
             Show("miSweepMode", "Sweep Mode", "bbSweepMode"),
             Show("miOutputPower", "Power", "bbPower"),
             Show("miSegmentTable", "Segment Table", "bbSegmEdit"),
             Show("miTrigger", "Trigger", "bbTrigger"),
             Press("miMeasDelay", "Meas Delay", "btMeasDelay"),
             Show("miFreqOffset", "Freq. Offset", "bbFreqOffset"),
         }},
        {"miResponse",
         " Response ",
         {
             Show("miMeasurement", "Measurement", "bbMeasMode"),
             Show("miFormat", "Format", "bbFormat"),
             Show("miIFBandwidth", "IF Bandwidth", "bbIFBW"),
             Show("miScale", "Scale", "bbScale"),
             Show("miSmoothing", "Smoothing", "bbResponse"),
         }},
        {"miCalibration",
         " Calibration ",
         {
             Show("miResponseOpen", "Response (Open)", "bbRespOpen"),
             Show("miResponseShort", "Response (Short)", "bbRespShort"),
             Show("miResponseThru", "Response (Thru)", "bbRespThru"),
             Line(),
             Show("miFull1PathCal", "Full 1-Port Calibration", "bbF1Cal"),
             Show("mi1Path2Port", "One Path 2-Port Calibration", "bbERCal"),
             Line(),
             Show("miCalKit", "Cal Kit", "bbCalKits"),
             Show("miEditCalKit", "Edit Cal Kit", "bbEditCalKit"),
             Line(),
             Press("miSystemZ0", "System Z0", "btSystemZ0"),
         }},
        {"miChannel",
         " Channel ",
         {
             Show("miActiveChannel", "Active Channel", "bbActiveChannel"),
             Show("miChannelCount", "Num Of Channel", "bbChannelCount"),
             Show("miAllocateChannel", "Allocate Channels", "bbChannelLayout"),
         }},
        {"miTrace",
         " Trace ",
         {
             Show("miActiveTrace1", "Active Trace", "bbActiveTrace"),
             Line(),
             Run("miAddTrace", "Add Trace", "btAddTraceClick"),
             Run("miDeleteTrace", "Delete Trace", "btDeleteTraceClick"),
             Line(),
             Show("miMemoryCell", "Memory Cell", "bbMemorySlot"),
             Run("miMemorizeData", "Memorize Data Trace", "btMemorizeDataClick"),
             Line(),
             Disabled(Show("miDataMath", "Data Math", "bbTraceMath")),
             Line(),
             Run("miRemoveData", "Delete Data Trace", "btRemoveDataClick"),
             Run("miRemoveAllData", "Delete All Data", "btRemoveAllDataClick"),
         }},
        {"miMarkers",
         " Markers ",
         {
             Run("miAddMarker", "Add Marker", "btMarkerAddClick"),
             Run("miRemoveMarker", "Remove Marker", "btMarkerDeleteClick"),
             Run("miRemoveAllMarkers", "Remove All Markers", "btMarkerDelAllClick"),
             Press("miReferenceMarker", "Reference Marker", "btReferenceMarker", true),
             Line(),
             ShowIf("miActiveMarker", "Active Marker", "bbActiveMarker", "btActiveMarker"),
             Press("miEditStimulus", "Edit Stimulus", "btEditStimulus"),
             Line(),
             ShowIf("miMarkerSearch", "Marker Search", "bbMarkerSearch", "btMarkerSearch"),
             ShowIf("miMarkerMatch", "Marker Math", "bbMarkerMath", "btMarkerMath"),
             ShowIf("miMarkerFunctions", "Marker Functions", "bbMarkerFunctions", "btMarkerFunctions"),
             Line(),
             ShowIf("miProperties", "Properties", "bbMarkerProperties", "btMarkerProperties"),
         }},
        {"miAnalysis",
         " Analysis ",
         {
             Checkable(Show("miTimeDomain", "Time Domain", "bbTimeDomain")),
             Checkable(Show("miGating", "Gating", "bbGating")),
             Show("miFixtureSimulator", "Fixture Simulator", "bbFixtureSim"),
             Checkable(Show("miConversion", "Conversion", "bbConversion")),
             Press("miLimitTest", "Limit Test", "btLimitTest"),
             Press("miRippleLimit", "Ripple Limit", "btRippleTest"),
         }},
        {"miDisplay",
         " Display ",
         {
             Press("miFullScreen", "Full Screen", "btFullScreen", true),
             Press("miMenuBar", "Menu Bar", "btMenuBar", true),
             Press("miKeyboard", "On-Screen Keyboard", "btKeyboard", true),
             Line(),
             Press("miFontSize", "Font Size", "btFontSize"),
             Show("miColor", "Color", "bbColor"),
             Show("miLines", "Lines", "bbLines"),
             Line(),
             Press("miInvertColor", "Invert Color", "btInverseColor", true),
             Press("miShowCaption", "Title Label", "btMeasCaption", true),
             Line(),
             Press("miSetDefaults", "Set Defaults", "btDisplayDefaults"),
         }},
        {"miSystem",
         " System ",
         {
             Run("miAbout", "About", "btAboutClick"),
             Line(),
             Show("miPreset", "Preset", "bbPreset"),
             Show("miPrint", "Print", "bbPrint"),
             Line(),
             Press("miAutosave", "AutoSave", "btAutoSave", true),
             Line(),
             Show("miSave", "Save", "bbSave"),
             Show("miRecall", "Recall", "bbRecall"),
             Line(),
             Press("miExit", "Exit", "btExit"),
         }},
        {"miService",
         " Service ",
         {
             Show("miPowerCalibration", "Power Calibration", "bbPowerCal"),
             Show("miFactoryCal", "System Calibration", "bbFactoryCal"),
             Line("miServiceEnd"),
             Run("miSynthesizer", "Synthesizer", "btSynthesizerClick"),
             Show("miFactoryTest", "Factory Test", "bbFactoryTest"),
         }},
    };
}

} // namespace

const std::vector<TMenuDecl>& MainMenuTable()
{
    // A local static is built at the first call, so the table is ready even for a caller that runs
    // during static initialisation, and concurrent first calls build it once. The returned
    // reference stays valid until the statics are destroyed at exit.
    static const std::vector<TMenuDecl> kMenu = MakeMenu();
    return kMenu;
}

} // namespace zl
