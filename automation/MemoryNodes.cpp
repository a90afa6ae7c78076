/*
 * Serves the MMEMory commands that load, store, copy and delete files for the client.
 * AddMemoryNodes binds the commands to the handlers above it. A handler turns the client's text
 * into a path, then hands it to the owner of the data: the main window, the active trace, the
 * active channel's range or a calibration kit. Copy, delete and make folder work on the file
 * system directly. Commands bound to Nothing are accepted without effect.
 */
#include "automation/AutoCall.h"
#include "automation/AutoErrors.h"
#include "automation/AutomationTable.h"
#include "automation/BusFileName.h"
#include "automation/MainWindowChannels.h"
#include "calibration/CalKit.h"
#include "calibration/CalKits.h"
#include "calibration/CalKitsModule.h"
#include "model/Range.h"
#include "model/TouchstoneTexts.h"
#include "platform/AtomicFile.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zl {

namespace {

// A copy takes files of the program's own kinds; anything larger is left alone.
constexpr size_t kMaxCopyBytes = size_t{256} << 20;
// Kits are numbered 1..11 by the client and 0..10 in the kit list.
constexpr int kKitNumbers = 11;
constexpr int kLargestSParameterPort = 2;

// These commands carry no channel number, so the window's active channel is looked up at each
// call.
TRangeView& ActiveChannel(TCall& c)
{
    IMainWindowChannels& channels = c.Channels();
    return channels.GetView(channels.ActiveViewIndex());
}
TMeasurement& ActiveTrace(TCall& c)
{
    TMeasurement* trace = ActiveChannel(c).Measurements().GetActiveMeasurement();
    if (!trace)
        throw ScpiError(kErrTraceIndex);
    return *trace;
}

// Kit Ck (1..11) of the kit list; the number is tested before the name.
TCalKit& KitOf(const TAutoValue& number)
{
    const int32_t ck = ReadInt32(number);
    // Ck 1 becomes index 0 and 11 becomes index 10; 0 and 12 are refused as a bad suffix before
    // the list is touched.
    if (ck < 1 || ck > kKitNumbers)
        throw ScpiError(kErrHeaderSuffix);
    // A missing module, a missing kit list and a missing kit all end in the same error 0.
    TCalKit* kit = CalKitsModule && CalKitsModule->Kits ? CalKitsModule->Kits->Kit(ck - 1) : nullptr;
    if (!kit)
        throw ScpiError(0);
    return *kit;
}

// Does not read its arguments, so no value is refused here.
TAutoValue Nothing(TCall&) { return {}; }

// ---- MMEMory ---------------------------------------------------------------

// The outcome is not examined: the client learns of refused names only.
TAutoValue Copy(TCall& c)
{
    // Both names are resolved outside the try block, so a refused name still reaches the client
    // while a FileError is swallowed.
    const std::string source = BusDataPath(ReadText(c.Arg(0)));
    const std::string target = BusDataPath(ReadText(c.Arg(1)));
    try {
        // The source is read whole, up to 256 << 20 = 268435456 bytes, before the target is
        // written, so a failed read leaves the target as it was.
        if (std::optional<std::string> bytes = ReadRegularFile(source, kMaxCopyBytes))
            WriteFileAtomic(target, *bytes);
    } catch (const FileError&) {
    }
    return {};
}

// The result of unlink is dropped, so deleting a file that does not exist looks like success.
TAutoValue Delete(TCall& c)
{
    // unlink never removes a folder; a link goes, not what it names.
    ::unlink(BusDataPath(ReadText(c.Value())).c_str());
    return {};
}

TAutoValue MakeFolder(TCall& c)
{
    const std::string path = BusDataPath(ReadText(c.Value()));
    struct stat st{};
    // An existing folder counts as done, so the command can be repeated; stat follows links, so a
    // link to a folder passes too.
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return {};
    // Only one level is created: a missing parent folder makes mkdir fail and gives the execution
    // error.
    if (::mkdir(path.c_str(), 0755) != 0)
        throw ScpiError(kErrExecution);
    return {};
}

// ---- LOAD and STORe --------------------------------------------------------

TAutoValue LoadState(TCall& c)
{
    c.Channels().RecallState(BusFileToRead(ReadText(c.Value()), "State", ".cfg"));
    return {};
}
TAutoValue StoreState(TCall& c)
{
    c.Channels().SaveState(BusOperationFile(ReadText(c.Value()), "State", ".cfg"));
    return {};
}

TAutoValue LoadLimit(TCall& c)
{
    ActiveTrace(c).LoadLimitFile(BusFileToRead(ReadText(c.Value()), "Limit", ".lim"));
    return {};
}
TAutoValue StoreLimit(TCall& c)
{
    ActiveTrace(c).SaveLimitFile(BusOperationFile(ReadText(c.Value()), "Limit", ".lim"));
    return {};
}
TAutoValue LoadRipple(TCall& c)
{
    // Ripple files share the Limit folder with limit files and are told apart by the extension
    // .rlm.
    ActiveTrace(c).LoadRippleFile(BusFileToRead(ReadText(c.Value()), "Limit", ".rlm"));
    return {};
}
TAutoValue StoreRipple(TCall& c)
{
    ActiveTrace(c).SaveRippleFile(BusOperationFile(ReadText(c.Value()), "Limit", ".rlm"));
    return {};
}

TAutoValue LoadSegments(TCall& c)
{
    // The segment table belongs to the channel's range, so no active trace is needed.
    ActiveChannel(c).Range().LoadSegmentFile(BusFileToRead(ReadText(c.Value()), "Segment", ".seg"));
    return {};
}
TAutoValue StoreSegments(TCall& c)
{
    ActiveChannel(c).Range().SaveSegmentFile(BusOperationFile(ReadText(c.Value()), "Segment", ".seg"));
    return {};
}

TAutoValue LoadKit(TCall& c)
{
    // Argument 0 is the kit number and the value is the file name; resolving the kit first makes a
    // bad number win over a bad name.
    TCalKit& kit = KitOf(c.Arg(0));
    kit.LoadKit(BusFileToRead(ReadText(c.Value()), "CalKit", ".dat"));
    return {};
}
TAutoValue StoreKit(TCall& c)
{
    const TCalKit& kit = KitOf(c.Arg(0));
    kit.SaveKit(BusOperationFile(ReadText(c.Value()), "CalKit", ".dat"));
    return {};
}

TAutoValue StoreTraceData(TCall& c)
{
    ActiveTrace(c).SaveToCsv(BusOperationFile(ReadText(c.Value()), "CSV", ".csv"));
    return {};
}

TAutoValue StoreImage(TCall& c)
{
    // No extension is supplied, because the one in the client's name selects the picture format.
    c.Channels().SavePicture(BusOperationFile(ReadText(c.Value()), "Image", ""));
    return {};
}

TAutoValue GetSaveType(TCall& c) { return c.Channels().GetSaveTypeText(); }
TAutoValue PutSaveType(TCall& c)
{
    c.Channels().SetSaveTypeText(ReadText(c.Value()));
    return {};
}

// ---- SNP -------------------------------------------------------------------

TAutoValue StoreTouchstone(TCall& c)
{
    IMainWindowChannels& channels = c.Channels();
    // The keys' extension; a type the export refuses has none and is refused.
    channels.SaveTouchstone(
        BusOperationFile(ReadText(c.Value()), "Touchstone", TouchstoneExtension(channels.TouchstoneType())));
    return {};
}

constexpr const char* kFormats[] = {"RI", "MA", "DB"};

TAutoValue GetFormat(TCall& c)
{
    const int format = c.Channels().TouchstoneFormat();
    // A format outside 0..2 reads as an empty text instead of indexing past the array.
    return std::string(format >= 0 && format < 3 ? kFormats[format] : "");
}
// The whole text names the format; anything else changes nothing.
TAutoValue PutFormat(TCall& c)
{
    // Case is ignored but the length is not: "ma" selects 1, while "MAG" leaves the format alone.
    const std::string text = ReadText(c.Value());
    for (int i = 0; i < 3; ++i)
        if (::strcasecmp(text.c_str(), kFormats[i]) == 0)
            c.Channels().SetTouchstoneFormat(i);
    return {};
}

// The window counts the parameter from 0, the client from 1.
TAutoValue GetOnePort(TCall& c) { return int64_t{c.Channels().TouchstonePort() + 1}; }
TAutoValue PutOnePort(TCall& c)
{
    // Port 1 is the only one accepted; the test comes first so that a refused value changes
    // neither option.
    if (ReadInt32(c.Value()) != 1)
        throw DataOutOfRange();
    c.Channels().SetTouchstonePort(0);
    c.Channels().SetTouchstoneType(0);
    return {};
}
// A fixed answer of ports 1 and 2, whichever export type is selected.
TAutoValue GetTwoPort(TCall&) { return std::vector<double>{1.0, double(kLargestSParameterPort)}; }
TAutoValue PutTwoPort(TCall& c)
{
    // The value has to be numeric, but the numbers themselves are not used; the call just selects
    // the two-port export.
    RequireNumbers(c.Value());
    c.Channels().SetTouchstoneType(1);
    return {};
}

} // namespace

// The mass-memory nodes: the Save and Recall keys' files, named by the
// client inside the data folder, and plain copy, delete and make folder.
void AddMemoryNodes(TNodeTable& t)
{
    using enum TAutoType;

    // Each Child is filled in below under its full path.
    t.Node("MMEMory")
        .Child("LOAD")
        .Child("STORe")
        .Method("COPY", Copy, {{"Src", Text}, {"Dst", Text}})
        .Method("DELete", Delete, {{"File", Text}})
        .Put("MDIRectory", Text, MakeFolder);
    // RefusedWhileHeld applies to the member just before it, here STATe and later SEGMent, so it
    // must stay directly behind them.
    t.Node("MMEMory:LOAD")
        .Put("STATe", Text, LoadState)
        .RefusedWhileHeld()
        .Child("CHANnel")
        .Put("LIMit", Text, LoadLimit)
        .Put("PLOSs", Text, Nothing, {{"Pt", Int32}})
        .Put("RLIMit", Text, LoadRipple)
        .Put("SEGMent", Text, LoadSegments)
        .RefusedWhileHeld()
        .Put("CKIT", Text, LoadKit, {{"Ck", Int32}});
    t.Node("MMEMory:LOAD:CHANnel").Put("STATe", Text, Nothing);
    t.Node("MMEMory:STORe")
        .Put("STATe", Text, StoreState)
        .Property("STYPe", Text, GetSaveType, PutSaveType)
        .Put("IMAGe", Text, StoreImage)
        .Child("CHANnel")
        .Put("LIMit", Text, StoreLimit)
        .Put("RLIMit", Text, StoreRipple)
        .Put("SEGMent", Text, StoreSegments)
        .Put("FDATa", Text, StoreTraceData)
        .Child("SNP")
        .Put("CKIT", Text, StoreKit, {{"Ck", Int32}})
        .Put("PLOSs", Text, Nothing, {{"Pt", Int32}});
    t.Node("MMEMory:STORe:CHANnel").Put("STATe", Text, Nothing).Method("CLEar", Nothing);
    t.Node("MMEMory:STORe:SNP")
        .Put("DATA", Text, StoreTouchstone)
        .Property("FORMat", Text, GetFormat, PutFormat)
        .Child("TYPE");
    // Writing either property also selects the export type, so the last one written decides which
    // kind of file DATA stores.
    t.Node("MMEMory:STORe:SNP:TYPE")
        .Property("S1P", Int32, GetOnePort, PutOnePort)
        .Property("S2P", Numbers, GetTwoPort, PutTwoPort);
}

} // namespace zl
