#include "model/FastIni.h"
#include "model/IniContents.h"
#include "model/Range.h"
#include "model/SegmentKeys.h"
#include "model/TextRoutines.h"
#include "platform/Folders.h"

namespace zl {
namespace {

const std::string kSegmentSection = "SegmentSweepData";

std::string SegmentFilePath(const std::string& fileName) { return DataFilePath(fileName, "Segment", ".seg", true); }
std::string SegmentFileToWrite(const std::string& fileName) { return DataFilePathToWrite(fileName, "Segment", ".seg"); }

} // namespace

void TRange::SaveSegmentFile(const std::string& fileName) const
{
    // A fresh store replaces the old file whole, in one atomic write.
    TFastIni ini;
    ini.Rename(SegmentFileToWrite(fileName), false);
    ini.WriteBool(kSegmentSection, "SegmentListPower", params_.SegmentListPower);
    ini.WriteBool(kSegmentSection, "SegmentListIFBW", params_.SegmentListIFBW);
    ini.WriteBool(kSegmentSection, "SegmentListDelay", params_.SegmentListDelay);
    ini.WriteBool(kSegmentSection, "SegmentCenterPriority", params_.SegmentCenterPriority);
    WriteSegmentKeys(ini, kSegmentSection, segments_);
    ini.UpdateFile();
}

void TRange::LoadSegmentFile(const std::string& fileName)
{
    const std::string path = SegmentFilePath(fileName);
    if (!FileExists(path))
        return;
    const TFastIni ini(path);
    RequireFileKind(ini, {kSegmentSection}, "is not a segment table", "не является таблицей сегментов");
    RangeParam params;
    TSegments segments;
    GetParams(params, segments);
    params.SegmentListPower = ini.ReadBool(kSegmentSection, "SegmentListPower", params.SegmentListPower);
    params.SegmentListIFBW = ini.ReadBool(kSegmentSection, "SegmentListIFBW", params.SegmentListIFBW);
    params.SegmentListDelay = ini.ReadBool(kSegmentSection, "SegmentListDelay", params.SegmentListDelay);
    params.SegmentCenterPriority =
        ini.ReadBool(kSegmentSection, "SegmentCenterPriority", params.SegmentCenterPriority);
    params.SweepMode = kSweepSegm;
    // Unforced: the table in force keeps the points it measured, and so does
    // one that differs in its columns alone. The table is limited there
    // (ordered, inside the limits, 10001 points).
    ApplyLoadedTable(ReadSegmentKeys(ini, kSegmentSection, GetLowerFrequencyLimit()), std::move(params));
}

} // namespace zl
