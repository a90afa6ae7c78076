/*
 * Walks a range and feeds its points to AppendPointRecords, which decides what records each one
 * needs. BuildRangeCommands replaces the contents of the list, while BuildPointCommand adds to it,
 * and adds nothing when the range has no such point.
 */
#include "acquisition/CommandBuilder.h"

#include "acquisition/Device.h"
#include "model/Range.h"

#include <algorithm>

// The records of a range's points, read from the range.
namespace zl {

void TCommandBuilder::BuildPointCommand(const TRange& range, int i, bool closing, const TRecordSettings& s,
                                        TCmdList& commands)
{
    const TFPoint* point = range.Point(closing ? 0 : i);
    if (!point)
        return;
    TPointInputs p;
    // Settings holds the signal values first and the heterodyne values directly after them.
    std::copy_n(point->Settings.begin(), p.Signal.size(), p.Signal.begin());
    std::copy_n(point->Settings.begin() + p.Signal.size(), p.Heterodyne.size(), p.Heterodyne.begin());
    p.Level = point->Power;
    p.SourceFrequency = range.AdjustedPortFrequency(0, point->Frequency, point->Reach);
    p.IFBandwidth = point->IFBW;
    p.PointDelay = range.GetPointDelay(closing ? 0 : i);
    AppendPointRecords(closing ? 0 : i, range.PointCount(), closing, p, s, commands);
}

void TCommandBuilder::BuildRangeCommands(const TRange& range, const TRecordSettings& s, TCmdList& commands)
{
    // Cleared before the model test, so an unsupported model leaves an empty list, not the
    // previous commands.
    commands.clear();
    if (Device && Device->ModelIndex != 0)
        return;
    if (range.StepMode) {
        BuildPointCommand(range, range.StepPoint, false, s, commands);
        return;
    }
    for (int i = 0; i < range.PointCount(); ++i)
        BuildPointCommand(range, i, false, s, commands);
    BuildPointCommand(range, 0, true, s, commands);
}

} // namespace zl
