/*
 * Connects the limit-test and ripple-test keys to the active trace and shows the trace's state
 * back on the keys and in two table grids. Register stores closures that look up the trace when
 * they run; they flip switches, edit segments at a grid's current row, exchange files and change
 * the offsets of the limit line. UpdateLimitKeys is the way back: it reads the settings and lines
 * of the trace into captions, enabled states and grids. The limit and ripple halves share their
 * code through a flag or a small key factory.
 */
#include "ui/keys/LimitKeys.h"

#include "model/TextRoutines.h"
#include "platform/Errors.h"
#include "platform/Folders.h"
#include "platform/UiServices.h"
#include "traces/LimitLine.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"
#include "traces/RippleLine.h"
#include "ui/keys/ActiveTrace.h"
#include "ui/keys/KeyHandlers.h"
#include "ui/keys/KeyTexts.h"
#include "ui/keys/LimitTable.h"
#include "ui/keys/LimitTableView.h"
#include "ui/keys/ResponseTargets.h"
#include "ui/keys/SoftKeyView.h"

namespace zl {

namespace {

// Both kinds use the same folder and differ in filter and extension. The default extension is set
// for saving only, since opening takes an existing name.
FileDialogRequest LimitFileRequest(bool ripple, bool save)
{
    FileDialogRequest request;
    request.folder = DataSubfolder("Limit", true);
    if (ripple)
        request.filters = {{"Ripple Limit files (*.rlm)", "*.rlm"}, {"All files (*.*)", "*"}};
    else
        request.filters = {{"Limit files (*.lim)", "*.lim"}, {"All files (*.*)", "*"}};
    if (save)
        request.defaultExtension = ripple ? ".rlm" : ".lim";
    return request;
}

} // namespace

// The trace is looked up for each use and not stored, so a handler acts on the trace that is
// active when the key is pressed.
TMeasurement* TLimitKeys::ActiveTrace() const { return ActiveTraceOf(targets_.ActiveChannel()); }

void TLimitKeys::Register(TKeyHandlers& handlers)
{
    // Switches: the inverse of what the trace has now.
    auto toggle = [this](void (TMeasurement::*set)(bool), bool TTraceSettings::*field) {
        // The setter and the settings field must belong together: the field supplies the state
        // that the setter then inverts. A mismatched pair would still compile, but the key would
        // follow another switch.
        return [this, set, field](const TKeySender*) {
            if (TMeasurement* trace = ActiveTrace())
                (trace->*set)(!(trace->Settings().*field));
        };
    };
    handlers.SetClick("btLimitTestOnClick", toggle(&TMeasurement::SetLimitTest, &TTraceSettings::LimitTest));
    handlers.SetClick("btShowLimitClick", toggle(&TMeasurement::SetShowLimit, &TTraceSettings::ShowLimit));
    handlers.SetClick("btFailSignOnClick", toggle(&TMeasurement::SetShowFailSign, &TTraceSettings::ShowFailSign));
    handlers.SetClick("btRippleTestOnClick", toggle(&TMeasurement::SetRippleTest, &TTraceSettings::RippleTest));
    handlers.SetClick("btShowRippleLimitClick",
                      toggle(&TMeasurement::SetShowRippleLimit, &TTraceSettings::ShowRippleLimit));
    handlers.SetClick("btRippleFailSignOnClick",
                      toggle(&TMeasurement::SetShowRippleFailSign, &TTraceSettings::ShowRippleFailSign));

    // Table keys act on the grid's current row, then leave the keyboard to the grid.
    auto limitKey = [this](void (*act)(TLimitLine&, int)) {
        // The line and the row are both taken at the press. Without a trace or a limit line the
        // action is skipped, yet the grid still gets the keyboard.
        return [this, act](const TKeySender*) {
            if (TMeasurement* trace = ActiveTrace(); trace && trace->LimitLine())
                act(*trace->LimitLine(), limitGrid_.CurrentSegment());
            limitGrid_.FocusGrid();
        };
    };
    handlers.SetClick("btLimitAddClick", limitKey([](TLimitLine& l, int i) { l.InsertSegment(i); }));
    // The row is passed on as it is; UpdateLimitKeys does the range check by enabling Delete only
    // on an existing segment.
    handlers.SetClick("btLimitDeleteClick", limitKey([](TLimitLine& l, int i) { l.DeleteSegment(i); }));
    handlers.SetClick("btLimitClearClick", limitKey([](TLimitLine& l, int) { l.Clear(); }));
    // The ripple twin of limitKey: separate because the line type differs, and tied to the ripple
    // grid for both the row and the focus.
    auto rippleKey = [this](void (*act)(TRippleLine&, int)) {
        return [this, act](const TKeySender*) {
            if (TMeasurement* trace = ActiveTrace(); trace && trace->RippleLine())
                act(*trace->RippleLine(), rippleGrid_.CurrentSegment());
            rippleGrid_.FocusGrid();
        };
    };
    handlers.SetClick("btRippleLimitAddClick", rippleKey([](TRippleLine& l, int i) { l.InsertSegment(i); }));
    handlers.SetClick("btRippleLimitDeleteClick", rippleKey([](TRippleLine& l, int i) { l.DeleteSegment(i); }));
    handlers.SetClick("btRippleLimitClearClick", rippleKey([](TRippleLine& l, int) { l.Clear(); }));

    handlers.SetClick("btLimitSaveClick", [this](const TKeySender*) { SaveFile(false); });
    handlers.SetClick("btLimitLoadClick", [this](const TKeySender*) { LoadFile(false); });
    handlers.SetClick("btRippleLimitSaveClick", [this](const TKeySender*) { SaveFile(true); });
    handlers.SetClick("btRippleLimitLoadClick", [this](const TKeySender*) { LoadFile(true); });

    // Each grid follows its own edit page: it is shown when the page opens and hidden when the
    // page closes.
    handlers.SetPageEvent("bbLimitEditShow", [this] { limitGrid_.SetShown(true); });
    handlers.SetPageEvent("bbLimitEditHide", [this] { limitGrid_.SetShown(false); });
    handlers.SetPageEvent("bbRippleLimitEditShow", [this] { rippleGrid_.SetShown(true); });
    handlers.SetPageEvent("bbRippleLimitEditHide", [this] { rippleGrid_.SetShown(false); });

    // The offsets belong to the limit line and not to the trace settings, so a trace without a
    // line reads 0 and ignores typed values.
    handlers.SetGetValue("btLimitStimulusOfsGetValue", [this] {
        TMeasurement* trace = ActiveTrace();
        return trace && trace->LimitLine() ? trace->LimitLine()->RelativeArgument() : 0.0;
    });
    handlers.SetSetValue("btLimitStimulusOfsSetValue", [this](double x) {
        if (TMeasurement* trace = ActiveTrace(); trace && trace->LimitLine())
            trace->LimitLine()->SetRelativeArgument(x);
    });
    // The factor is registered under the getter's name, because TKeyHandlers looks units up by
    // getter. It comes from the trace alone, so it is available even when there is no limit line.
    handlers.SetUnitFactor("btLimitStimulusOfsGetValue", [this] {
        const TMeasurement* trace = ActiveTrace();
        return trace ? trace->StimulusUnitFactor() : 0.0;
    });
    handlers.SetGetValue("btLimitResponseOfsGetValue", [this] {
        TMeasurement* trace = ActiveTrace();
        return trace && trace->LimitLine() ? trace->LimitLine()->RelativeValue() : 0.0;
    });
    handlers.SetUnitFactor("btLimitResponseOfsGetValue", [this] {
        const TMeasurement* trace = ActiveTrace();
        return trace ? trace->ResponseSIFactor() : 0.0;
    });
    handlers.SetSetValue("btLimitResponseOfsSetValue", [this](double x) {
        if (TMeasurement* trace = ActiveTrace(); trace && trace->LimitLine())
            trace->LimitLine()->SetRelativeValue(x);
    });
}

void TLimitKeys::SaveFile(bool ripple)
{
    TMeasurement* trace = ActiveTrace();
    // The dialogs are reached through a reference to a pointer, so its present value is tested
    // here; with no dialogs only the focus call at the end runs.
    if (trace && ui_) {
        // A cancelled dialog gives no name, and nothing is written.
        if (const auto name = ui_->SaveFile(LimitFileRequest(ripple, true))) {
            try {
                // The same flag chose the file filter above, so the file type offered and the data
                // written agree. Only FileError is turned into a message; other exceptions pass
                // through to the caller.
                ripple ? trace->SaveRippleFile(*name) : trace->SaveLimitFile(*name);
            } catch (const FileError& e) {
                // The old file is still there; the user learns that this one was not written.
                ui_->Error(e.what());
            }
        }
    }
    (ripple ? rippleGrid_ : limitGrid_).FocusGrid();
}

// Mirrors SaveFile: the grid gets the keyboard back after a load, a cancelled dialog or a reported
// FileError.
void TLimitKeys::LoadFile(bool ripple)
{
    TMeasurement* trace = ActiveTrace();
    if (trace && ui_) {
        if (const auto name = ui_->OpenFile(LimitFileRequest(ripple, false))) {
            try {
                // The handler does not update the keys or the grid itself; that is left to
                // UpdateLimitKeys.
                ripple ? trace->LoadRippleFile(*name) : trace->LoadLimitFile(*name);
            } catch (const FileError& e) {
                // The table stays as it was; the user learns why.
                ui_->Error(e.what());
            }
        }
    }
    (ripple ? rippleGrid_ : limitGrid_).FocusGrid();
}

void TLimitKeys::UpdateLimitKeys()
{
    TMeasurement* trace = ActiveTrace();
    // With no active trace the keys and grids keep what they last showed.
    if (!trace)
        return;
    const TTraceSettings& s = trace->Settings();
    // A missing line counts as zero segments, so row 0 does not enable Delete.
    const int limitCount = trace->LimitLine() ? trace->LimitLine()->SegmentCount() : 0;
    const int rippleCount = trace->RippleLine() ? trace->RippleLine()->SegmentCount() : 0;
    view_.SetKeySubCaption("btLimitTestOn", OnOffText(s.LimitTest));
    view_.SetKeySubCaption("btLimitTest", OnOffText(s.LimitTest));
    view_.SetKeySubCaption("btShowLimit", OnOffText(s.ShowLimit));
    // Rows count from 0: with 3 segments, rows 0 to 2 enable Delete, while row 3, the place for a
    // new segment, disables it.
    view_.SetKeyEnabled("btLimitDelete", limitGrid_.CurrentSegment() < limitCount);
    view_.SetKeySubCaption("btFailSignOn", OnOffText(s.ShowFailSign));
    limitGrid_.SetMeasurement(trace);
    // A missing line shows as offset 0, the same value the getters give, so caption and editor
    // agree.
    const double stimulusOffset = trace->LimitLine() ? trace->LimitLine()->RelativeArgument() : 0.0;
    const double responseOffset = trace->LimitLine() ? trace->LimitLine()->RelativeValue() : 0.0;
    view_.SetKeySubCaption("btLimitStimulusOfs",
                           FormatValue(LimitArgumentDigits(), trace->GetStimulusUnit(), stimulusOffset));
    view_.SetKeySubCaption("btLimitResponseOfs",
                           FormatValue(LimitValueDigits(), trace->GetResponseUnit(), responseOffset));
    view_.SetKeySubCaption("btRippleTestOn", OnOffText(s.RippleTest));
    view_.SetKeySubCaption("btRippleTest", OnOffText(s.RippleTest));
    view_.SetKeySubCaption("btShowRippleLimit", OnOffText(s.ShowRippleLimit));
    view_.SetKeyEnabled("btRippleLimitDelete", rippleGrid_.CurrentSegment() < rippleCount);
    view_.SetKeySubCaption("btRippleFailSignOn", OnOffText(s.ShowRippleFailSign));
    rippleGrid_.SetMeasurement(trace);
}

} // namespace zl
