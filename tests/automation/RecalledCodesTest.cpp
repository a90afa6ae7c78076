#include "acquisition/CmdRecords.h"
#include "acquisition/FakeScannerLink.h"
#include "acquisition/Scanner.h"
#include "acquisition/ScannerModule.h"
#include "display/RecordingCanvas.h"
#include "display/plane/DrawingPlane.h"
#include "model/FastIni.h"
#include "model/Range.h"
#include "tests/automation/AppAutomationFixture.h"
#include "traces/LimitLine.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/MemoryList.h"
#include "traces/MemoryTrace.h"
#include "traces/RangeView.h"
#include "traces/RippleLine.h"
#include "ui/MainFrm.h"
#include "ui/keys/LimitTable.h"

#include <cmath>
#include <string>
#include <vector>

namespace zl::test {
namespace {

const std::string kTrace = "SCPI/CALCulate1/SELected";

// A state recalled with a code no key offers: every reader of the code
// (the channel's annotation, the soft keys, the bus, the computation and
// the file writers) tells what the program does with it.
class RecalledCodesTest : public AppAutomationTest {
protected:
    RecalledCodesTest()
    {
        // A trace with its transform and gate on, a memory to combine with,
        // and a sweep the time domain takes.
        ExpectOk(Set(kTrace + "/TRANsform/TIME", "STATe", true));
        ExpectOk(Set(kTrace + "/TRANsform/TIME", "STARt", -5e-9));
        ExpectOk(Set(kTrace + "/TRANsform/TIME", "STOP", 20e-9));
        ExpectOk(Set(kTrace + "/FILTer/GATE/TIME", "STATe", true));
        ExpectOk(Set(kTrace + "/FILTer/GATE/TIME", "STARt", -2e-9));
        ExpectOk(Set(kTrace + "/FILTer/GATE/TIME", "STOP", 8e-9));
        Pass();
        EXPECT_TRUE(ActiveTrace().Memories()->Memorize());
        StorePlain();
    }

    // The state that Recall edits: the program's settings as they are now.
    void StorePlain()
    {
        ExpectOk(Call("SCPI/MMEMory/STORe", "STATe", {std::string("plain")}));
        plain_ = ReadText(Data() + "State/plain.cfg");
    }

    TMeasurement& ActiveTrace() { return *MainFrm->ActiveView()->Measurements().GetActiveMeasurement(); }

    // Recalls the stored state with `edits` made to it.
    void Recall(const std::vector<StateValue>& edits)
    {
        std::string text = plain_;
        SetStateValues(text, edits);
        if (HasFatalFailure())
            return;
        WriteText(Data() + "State/edited.cfg", text);
        ExpectOk(Call("SCPI/MMEMory/LOAD", "STATe", {std::string("edited")}));
    }

    // One pass of the same readings at every point.
    void Pass()
    {
        const TRange& range = MainFrm->ActiveView()->Range();
        auto& link = dynamic_cast<TFakeScannerLink&>(*ScannerModule->Scanner->Link());
        std::vector<TCmdReply> pass;
        for (int i = 0; i < range.PointCount(); ++i)
            pass.push_back(MakePointReply(static_cast<uint16_t>(i),
                                          {std::polar(0.5, -0.07 * i), 0.25, TComplex(std::cos(0.01 * i), 0.2)}));
        pass.push_back(MakeReply(CmdCode::EndOfPass));
        link.Reply(pass);
    }

    // What the annotation, the keys, the bus and the shown values tell
    // about the active trace's time domain, data math and time unit.
    std::vector<std::string> Readings()
    {
        std::vector<std::string> told;
        TDrawingPlane plane(*MainFrm->ActiveView());
        plane.ComposeAnnotations();
        for (int i = 0; i <= 4; ++i)
            told.push_back("annotation " + std::to_string(i) + ": " + plane.AnnotationTexts[i]);
        for (const char* page : {"bbResponseType", "bbGatingType", "bbTraceMath", "bbTimeDomainUnit"})
            told.push_back(std::string(page) + ": " + std::to_string(view.checkedTags[page]));
        for (const char* key : {"btImpulseWidth", "btTDStart", "btTDStop", "btGatingStart", "btGatingStop"})
            told.push_back(std::string(key) + ": " + view.keySubCaptions[key]);
        const struct {
            std::string node;
            const char* property;
        } texts[] = {{kTrace + "/TRANsform/TIME", "TYPE"},
                     {kTrace + "/TRANsform/TIME", "STIMulus"},
                     {kTrace + "/FILTer/GATE/TIME", "TYPE"},
                     {kTrace + "/MATH", "FUNCtion"}};
        for (const auto& t : texts)
            told.push_back(t.node + " " + t.property + ": " + Value<std::string>(t.node, t.property));
        told.push_back("impulse width: " + std::to_string(Value<double>(kTrace + "/TRANsform/TIME/IMPulse", "WIDTh")));
        Pass();
        const std::vector<double> shown = Value<std::vector<double>>(kTrace + "/DATA", "FDATa");
        EXPECT_FALSE(shown.empty());
        std::string values = "values:";
        for (double v : shown)
            values += " " + std::to_string(v);
        told.push_back(values);
        return told;
    }

    // What the limit and ripple tables of the active trace tell after a
    // pass: the grids' type cells and pick lists, the bus, and the plot.
    std::vector<std::string> TableReadings()
    {
        // The sweep starts over at the first channel, as it does after a recall.
        ExpectOk(Call("SCPI", "ABORt"));
        Pass();
        std::vector<std::string> told;
        for (TLimitTableKind kind : {TLimitTableKind::Limit, TLimitTableKind::Ripple}) {
            TLimitTable grid(kind);
            grid.SetMeasurement(&ActiveTrace());
            const int column = grid.TypeColumn();
            told.push_back("grid of " + std::to_string(grid.ColumnCount()) + ": " + grid.Text(0, column) +
                           ", picks " + std::to_string(grid.Editing(0, column).Selected));
        }
        const std::string limit = kTrace + "/LIMit";
        const std::string ripple = kTrace + "/RLIMit";
        const struct {
            std::string node;
            const char* property;
        } lists[] = {{limit, "DATA"},
                     {limit + "/REPort", "ALL"},
                     {limit + "/REPort", "DATA"},
                     {ripple, "DATA"},
                     {ripple + "/REPort", "DATA"}};
        for (const auto& l : lists) {
            std::string numbers = l.node + " " + l.property + ":";
            for (double v : Value<std::vector<double>>(l.node, l.property))
                numbers += " " + std::to_string(v);
            told.push_back(numbers);
        }
        told.push_back("limit fails: " + std::to_string(Value<bool>(limit, "FAIL")));
        told.push_back("ripple fails: " + std::to_string(Value<bool>(ripple, "FAIL")));
        TRecordingCanvas canvas;
        TDrawingPlane plane(*MainFrm->ActiveView());
        plane.PaintBoxPaint(canvas, {0, 0, 800, 600});
        for (const TCanvasOp& op : canvas.Ops()) {
            std::string drawn = "plot " + std::to_string(static_cast<int>(op.Kind)) + " pen " +
                                std::to_string(op.Pen.Color) + " " + op.Text;
            for (const TPoint& p : op.Points)
                drawn += " " + std::to_string(p.X) + "," + std::to_string(p.Y);
            told.push_back(drawn);
        }
        return told;
    }

    // The value the stored state holds after another store.
    int StoredAgain(const StateValue& e)
    {
        ExpectOk(Call("SCPI/MMEMory/STORe", "STATe", {std::string("again")}));
        return TFastIni(Data() + "State/again.cfg").ReadInteger(e.section, e.key, -1);
    }

private:
    std::string plain_;
};

TEST_F(RecalledCodesTest, ACodePastItsTableReadsEverywhereAsTheCodeItRunsAs)
{
    const struct {
        const char* name;
        StateValue stored; // a code no key offers
        int runsAs;  // the code the computation takes it for
    } cases[] = {
        {"transform type past the step", {"RangeView0Measurement0", "ResponseType", 7}, 2},
        {"transform type 255", {"RangeView0Measurement0", "ResponseType", 255}, 2},
        {"gate type other than the notch", {"RangeView0Measurement0", "GatingType", 5}, 0},
        {"data math past NORM", {"RangeView0Measurement0", "DataMath", 7}, 4},
        {"time unit past feet", {"ScannerModule", "MetricSystem", 9}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recall({{c.stored.section, c.stored.key, c.runsAs}});
        const std::vector<std::string> expected = Readings();
        Recall({c.stored});
        EXPECT_EQ(Readings(), expected);
        // Kept as read: a store writes the code back.
        EXPECT_EQ(StoredAgain(c.stored), c.stored.value);
    }
}

TEST_F(RecalledCodesTest, ACodeNoKeyOffersChecksNoKeyOfItsPage)
{
    const struct {
        const char* name;
        StateValue stored;
        const char* page;
    } cases[] = {
        {"parameter 5", {"RangeView0Measurement0", "MeasMode", 5}, "bbMeasMode"},
        {"parameter 9", {"RangeView0Measurement0", "MeasMode", 9}, "bbMeasMode"},
        {"conversion 9", {"RangeView0Measurement0", "ConversionType", 9}, "bbConvFunction"},
        {"calibration grid", {"RangeView0Range", "SweepMode", kSweepCalGrid}, "bbSweepMode"},
        {"Touchstone type 7", {"Network analyzer", "TouchType", 7}, "bbTouchType"},
        {"Touchstone format 5", {"Network analyzer", "TouchFormat", 5}, "bbS2PFormat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recall({});
        ASSERT_FALSE(view.noKey.count(c.page));
        Recall({c.stored});
        EXPECT_TRUE(view.noKey.count(c.page));
        EXPECT_EQ(StoredAgain(c.stored), c.stored.value);
    }

    // Neither the keys nor the bus name a file for an export they refuse.
    Recall({{"Network analyzer", "TouchType", 7}});
    ExpectScpi(Call("SCPI/MMEMory/STORe/SNP", "DATA", {std::string("codes")}), 224);
    ui.fileRequests.clear();
    MainFrm->KeyHandlers().Click("btSaveS2PFileClick")(nullptr);
    EXPECT_TRUE(ui.fileRequests.empty());
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown.back().text, "Illegal parameter value");
}

// A memory of a parameter no key offers is kept as read, as its trace's is,
// and fits a trace of the same parameter.
TEST_F(RecalledCodesTest, AMemoryOfAnUnknownParameterIsKeptAsReadAndFitsItsTrace)
{
    for (int parameter : {5, 9}) {
        SCOPED_TRACE(parameter);
        const StateValue memory{"RangeView0Measurement0MemoryTrace0", "MeasMode", parameter};
        Recall({{"RangeView0Measurement0", "MeasMode", parameter}, memory});
        const TMemoryTrace* stored = ActiveTrace().Memories()->GetActiveMemoryTrace();
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->MeasMode(), parameter);
        EXPECT_TRUE(stored->IsCompatible());
        EXPECT_EQ(StoredAgain(memory), parameter);

        // Under an S11 trace it fits no more.
        Recall({memory});
        EXPECT_FALSE(ActiveTrace().Memories()->GetActiveMemoryTrace()->IsCompatible());
        EXPECT_EQ(StoredAgain(memory), parameter);
    }
}

// A limit or ripple type past its table is kept as read, its low byte, and
// stored again so, by a state and by the table files; the tests take it for
// off, and so does every reader.
TEST_F(RecalledCodesTest, ALimitOrRippleTypePastItsTableIsKeptAndReadsAsItRuns)
{
    ExpectOk(Set(kTrace + "/TRANsform/TIME", "STATe", false));
    ExpectOk(Set(kTrace + "/FILTer/GATE/TIME", "STATe", false));
    ExpectOk(Set(kTrace, "FORMat", std::string("PHASe")));
    const double start = Value<double>("SCPI/SENSe1/FREQuency", "STARt");
    const double stop = Value<double>("SCPI/SENSe1/FREQuency", "STOP");
    // An upper line at 0 degrees and a ripple band of 1 degree over the
    // whole sweep: the winding phase fails both while they are on.
    ExpectOk(Set(kTrace + "/LIMit", "DATA", std::vector<double>{1, 1, start, stop, 0, 0}));
    ExpectOk(Set(kTrace + "/RLIMit", "DATA", std::vector<double>{1, 1, start, stop, 1}));
    ExpectOk(Set(kTrace + "/LIMit", "STATe", true));
    ExpectOk(Set(kTrace + "/LIMit/DISPlay", "STATe", true));
    ExpectOk(Set(kTrace + "/RLIMit", "STATe", true));
    ExpectOk(Set(kTrace + "/RLIMit/DISPlay", "LINE", true));
    StorePlain();

    const char* const trace = "RangeView0Measurement0";
    const struct {
        const char* name;
        const char* key;
        int stored;
        int runsAs;
        int storedAgain; // the low byte
    } cases[] = {
        {"limit type 7", "LimitType0", 7, kLimitOff, 7},
        {"limit type 263", "LimitType0", 263, kLimitOff, 7},
        {"ripple type 9", "RippleType0", 9, kRippleOff, 9},
        {"ripple type 257", "RippleType0", 257, kRippleOn, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recall({{trace, c.key, c.runsAs}});
        const std::vector<std::string> expected = TableReadings();
        Recall({{trace, c.key, c.stored}});
        EXPECT_EQ(TableReadings(), expected);
        EXPECT_EQ(StoredAgain({trace, c.key, c.stored}), c.storedAgain);
    }

    // Both at once; the table files keep them as the state does.
    Recall({{trace, "LimitType0", kLimitOff}, {trace, "RippleType0", kRippleOff}});
    const std::vector<std::string> off = TableReadings();
    Recall({{trace, "LimitType0", 7}, {trace, "RippleType0", 9}});
    EXPECT_EQ(TableReadings(), off);
    ExpectOk(Call("SCPI/MMEMory/STORe", "LIMit", {std::string("codes")}));
    ExpectOk(Call("SCPI/MMEMory/STORe", "RLIMit", {std::string("codes")}));
    EXPECT_EQ(TFastIni(Data() + "Limit/codes.lim").ReadInteger("LimitLineData", "LimitType0", -1), 7);
    EXPECT_EQ(TFastIni(Data() + "Limit/codes.rlm").ReadInteger("RippleLineData", "RippleType0", -1), 9);
    Recall({});
    ASSERT_NE(TableReadings(), off); // the upper line and the band fail
    ExpectOk(Call("SCPI/MMEMory/LOAD", "LIMit", {std::string("codes")}));
    ExpectOk(Call("SCPI/MMEMory/LOAD", "RLIMit", {std::string("codes")}));
    EXPECT_EQ(TableReadings(), off);
    EXPECT_EQ(StoredAgain({trace, "LimitType0", 7}), 7);
    EXPECT_EQ(StoredAgain({trace, "RippleType0", 9}), 9);
}

} // namespace
} // namespace zl::test
