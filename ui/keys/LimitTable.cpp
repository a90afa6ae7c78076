/*
 * Presents the limit or ripple line of one trace as a table of titles, cell texts and cell
 * editors. SetMeasurement chooses the trace, SegmentCount gives the bound that the other methods
 * check rows against, and EnsureSegment appends a segment when the row just past the end is used.
 * Editing returns callbacks that read and write the line directly. Those callbacks can outlive a
 * change of trace, so they reach it through a shared token that is replaced with the trace.
 */
#include "ui/keys/LimitTable.h"

#include "display/LangModule.h"
#include "display/ViewProperties.h"
#include "model/Numeric.h"
#include "model/TextRoutines.h"
#include "traces/LimitLine.h"
#include "traces/Measurement.h"
#include "traces/RippleLine.h"

#include <array>

namespace zl {

namespace {

// The order here fixes the column numbers used in the switches of Text and Editing; moving a title
// means moving its cases there too.
constexpr std::array<const char*, 5> kLimitTitles = {"Begin Stimulus", "End Stimulus", "Begin Response",
                                                     "End Response", "Type"};
constexpr std::array<const char*, 4> kRippleTitles = {"Begin Stimulus", "End Stimulus", "Ripple Limit", "Type"};

std::string TypeText(TLimitTableKind kind, uint8_t type)
{
    if (kind == TLimitTableKind::Limit) {
        switch (type) {
        case kLimitOff: return PickText("Off", "Откл");
        case kLimitMin: return PickText("Min", "Мин");
        case kLimitMax: return PickText("Max", "Макс");
        // A type code without a name leaves the cell blank.
        default: return {};
        }
    }
    switch (type) {
    case kRippleOff: return PickText("Off", "Откл");
    case kRippleOn: return PickText("On", "Вкл");
    default: return {};
    }
}

TOnIncrement Step(double minimum)
{
    // The step is copied into the callback, which therefore does not depend on the table or the
    // trace.
    return [minimum](double& value, int n) { RoundToStep(value, n, minimum); };
}

} // namespace

// Without view properties, stimuli fall back to 7 digits and responses to 5; the soft keys use the
// same two functions, so keys and table agree.
int LimitArgumentDigits() { return ViewProperties ? ViewProperties->GetArgumentDigits() : 7; }
int LimitValueDigits() { return ViewProperties ? ViewProperties->GetValueDigits() : 5; }

void TLimitTable::SetMeasurement(TMeasurement* trace)
{
    // Setting the same trace again keeps the token, so a refresh does not cut off an editor that
    // is open.
    if (trace != trace_) {
        // Editors of the old trace keep the old token and write nothing.
        shown_ = std::make_shared<TMeasurement*>(trace);
    }
    trace_ = trace;
}

int TLimitTable::SegmentCount() const
{
    if (!trace_)
        return 0;
    // A trace may lack the line of this kind; that counts as an empty table.
    if (kind_ == TLimitTableKind::Limit)
        return trace_->LimitLine() ? trace_->LimitLine()->SegmentCount() : 0;
    return trace_->RippleLine() ? trace_->RippleLine()->SegmentCount() : 0;
}

std::string TLimitTable::Title(int column) const
{
    const char* title = nullptr;
    if (kind_ == TLimitTableKind::Limit && column >= 0 && column < 5)
        title = kLimitTitles[static_cast<size_t>(column)];
    if (kind_ == TLimitTableKind::Ripple && column >= 0 && column < 4)
        title = kRippleTitles[static_cast<size_t>(column)];
    if (!title)
        return {};
    // The English title doubles as the key for the translation, so rewording it also changes what
    // is looked up.
    return LangModule ? LangModule->Translate(title) : title;
}

std::string TLimitTable::Text(int row, int column) const
{
    // This check also protects the line references below: without a trace or a line SegmentCount
    // is 0, and no row passes.
    if (row < 0 || row >= SegmentCount() || column < 0 || column >= ColumnCount())
        return {};
    const std::string stimulusUnit = trace_->GetStimulusUnit();
    const std::string responseUnit = trace_->GetResponseUnit();
    if (kind_ == TLimitTableKind::Limit) {
        const TLimitLine& line = *trace_->LimitLine();
        switch (column) {
        case 0: return FormatValue(LimitArgumentDigits(), stimulusUnit, line.GetBegArgument(row));
        case 1: return FormatValue(LimitArgumentDigits(), stimulusUnit, line.GetEndArgument(row));
        case 2: return FormatValue(LimitValueDigits(), responseUnit, line.GetBegValue(row));
        case 3: return FormatValue(LimitValueDigits(), responseUnit, line.GetEndValue(row));
        default: return TypeText(kind_, line.GetLimitType(row));
        }
    }
    const TRippleLine& line = *trace_->RippleLine();
    switch (column) {
    case 0: return FormatValue(LimitArgumentDigits(), stimulusUnit, line.GetRippleBegArgument(row));
    case 1: return FormatValue(LimitArgumentDigits(), stimulusUnit, line.GetRippleEndArgument(row));
    case 2: return FormatValue(LimitValueDigits(), responseUnit, line.GetRippleLimit(row));
    default: return TypeText(kind_, line.GetRippleType(row));
    }
}

// The order must match the numeric type codes, since Editing uses the code as the selected index
// and writes the chosen index back as the code.
std::vector<std::string> TLimitTable::TypeItems() const
{
    if (kind_ == TLimitTableKind::Limit)
        return {PickText(" Off ", " Откл "), PickText(" Min ", " Мин "), PickText(" Max ", " Макс ")};
    return {PickText(" Off ", " Откл "), PickText(" On  ", " Вкл  ")};
}

bool TLimitTable::EnsureSegment(int row)
{
    const int count = SegmentCount();
    if (!trace_ || row < 0 || row > count)
        return false;
    // The row just past the last one stands for a new segment: with 3 segments, row 3 inserts at
    // index 3, while row 4 was already turned away above.
    if (row == count) {
        if (kind_ == TLimitTableKind::Limit && trace_->LimitLine())
            trace_->LimitLine()->InsertSegment(count);
        else if (kind_ == TLimitTableKind::Ripple && trace_->RippleLine())
            trace_->RippleLine()->InsertSegment(count);
    }
    // Counting again shows whether the insertion took place; with no line to insert into, the
    // result is false.
    return row < SegmentCount();
}

TLimitCellEditing TLimitTable::Editing(int row, int column) const
{
    TLimitCellEditing editing;
    // Only existing segments can be edited, so the row for a new segment needs EnsureSegment
    // first. Otherwise the result is an editing record with no callbacks.
    if (!trace_ || row < 0 || row >= SegmentCount() || column < 0 || column >= ColumnCount())
        return editing;
    // The callbacks find the line through the token: none once the grid shows another trace.
    const std::weak_ptr<TMeasurement*> token = shown_;
    auto traceOf = [token]() -> TMeasurement* {
        // The lock fails once SetMeasurement has replaced the token; the getters then give 0 and
        // the setters do nothing.
        const auto shown = token.lock();
        return shown ? *shown : nullptr;
    };
    const bool timeDomain = trace_->Settings().EnableTransform || trace_->Settings().EnableGating;
    if (kind_ == TLimitTableKind::Limit) {
        using Get = double (TLimitLine::*)(int) const;
        using Set = void (TLimitLine::*)(int, double);
        // This helper captures by reference and is used only within this call. The callbacks it
        // creates outlive the call, so they copy the row, the member pointer and the token.
        auto number = [&](Get get, Set set, double step) {
            editing.OnGetValue = [traceOf, row, get] {
                TMeasurement* t = traceOf();
                return t && t->LimitLine() ? (t->LimitLine()->*get)(row) : 0.0;
            };
            editing.OnSetValue = [traceOf, row, set](double x) {
                // The line is looked up again at each write, as the trace may have lost it since
                // the editor opened.
                if (TMeasurement* t = traceOf(); t && t->LimitLine())
                    (t->LimitLine()->*set)(row, x);
            };
            // Stimulus cells step by 0.001 and response cells by 0.01, as passed in the switch
            // below.
            editing.OnIncrement = Step(step);
        };
        switch (column) {
        case 0: number(&TLimitLine::GetBegArgument, &TLimitLine::SetBegArgument, 0.001); break;
        case 1: number(&TLimitLine::GetEndArgument, &TLimitLine::SetEndArgument, 0.001); break;
        case 2: number(&TLimitLine::GetBegValue, &TLimitLine::SetBegValue, 0.01); break;
        case 3: number(&TLimitLine::GetEndValue, &TLimitLine::SetEndValue, 0.01); break;
        default:
            editing.Items = TypeItems();
            editing.Selected = trace_->LimitLine()->GetLimitType(row);
            editing.OnSelect = [traceOf, row](int index) {
                // A negative index means that nothing is selected and must not reach the cast,
                // where -1 would become type 255.
                if (TMeasurement* t = traceOf(); t && t->LimitLine() && index >= 0)
                    t->LimitLine()->SetLimitType(row, static_cast<uint8_t>(index));
            };
        }
    } else {
        using Get = double (TRippleLine::*)(int) const;
        using Set = void (TRippleLine::*)(int, double);
        // Same scheme as for limits, but the member pointers are of another class, so the helper
        // is repeated. A ripple segment has one response number, which makes column 3 the type.
        auto number = [&](Get get, Set set, double step) {
            editing.OnGetValue = [traceOf, row, get] {
                TMeasurement* t = traceOf();
                return t && t->RippleLine() ? (t->RippleLine()->*get)(row) : 0.0;
            };
            editing.OnSetValue = [traceOf, row, set](double x) {
                if (TMeasurement* t = traceOf(); t && t->RippleLine())
                    (t->RippleLine()->*set)(row, x);
            };
            editing.OnIncrement = Step(step);
        };
        switch (column) {
        case 0: number(&TRippleLine::GetRippleBegArgument, &TRippleLine::SetRippleBegArgument, 0.001); break;
        case 1: number(&TRippleLine::GetRippleEndArgument, &TRippleLine::SetRippleEndArgument, 0.001); break;
        case 2: number(&TRippleLine::GetRippleLimit, &TRippleLine::SetRippleLimit, 0.01); break;
        default:
            editing.Items = TypeItems();
            editing.Selected = trace_->RippleLine()->GetRippleType(row);
            editing.OnSelect = [traceOf, row](int index) {
                if (TMeasurement* t = traceOf(); t && t->RippleLine() && index >= 0)
                    t->RippleLine()->SetRippleType(row, static_cast<uint8_t>(index));
            };
        }
    }
    // Stimuli, then responses (a group delay is a time).
    editing.OnGetUnitFactor = [traceOf, stimulus = column <= 1] {
        // Whether the cell is a stimulus is fixed when the editor is made, but the factor is read
        // at each call and so follows a change of units on the trace. A replaced trace gives 0.
        const TMeasurement* t = traceOf();
        return !t ? 0.0 : stimulus ? t->StimulusUnitFactor() : t->ResponseSIFactor();
    };
    // Columns 0 and 1 alone can set this, and only if the transform or gating was on when the
    // editor was made.
    editing.BigValue = column <= 1 && timeDomain;
    return editing;
}

} // namespace zl
