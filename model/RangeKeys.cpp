/*
 * Keeps the settings of a range as named keys in one section of an ini file. The two Visit
 * functions hold the list of keys, and the visitor handed to them sets the direction: KeyWriter
 * stores a field, KeyReader fills it. Loading works on a copy of the settings, replaces the codes
 * no plan knows, and then gives the copy and the segments to ApplyRecalledSet in one call.
 */
#include "model/CustomIniFile.h"
#include "model/Range.h"
#include "model/SegmentKeys.h"

#include <cmath>
#include <limits>

namespace zl {
namespace {

// The block's keys in file order, each with its field and the value a
// missing key gives. One list serves writing and reading, so the two
// cannot drift apart; the segment keys go between the two halves.
template <typename Params, typename Visit>
void VisitKeysBeforeSegments(Params& p, Visit&& visit)
{
    // Params is deduced as const when saving and as non-const when loading, so the same lines can
    // hand the visitor a value or a field to fill.
    visit("NPoints", p.NPoints, int32_t{201});
    visit("SweepMode", p.SweepMode, kSweepLin);
    visit("CommonIFBW", p.CommonIFBW, int32_t{10000});
    visit("MinFrequency", p.MinFrequency, 0.3);
    visit("MaxFrequency", p.MaxFrequency, 1300.0);
    visit("OutputPower", p.OutputPower, -10.0);
    visit("PowerSlope", p.PowerSlope, 0.0);
    visit("MinPower", p.MinPower, -55.0);
    visit("MaxPower", p.MaxPower, 3.0);
    // This default follows the instrument's present limits, unlike the fixed ones of MinFrequency
    // and MaxFrequency: limits of 0.3 and 1300 give 650.15.
    visit("FixedFreq", p.FixedFreq, (TRange::GetUpperFrequencyLimit() + TRange::GetLowerFrequencyLimit()) / 2);
    visit("CommonDelay", p.CommonDelay, 0.0);
    visit("FOMState", p.FOMState, false);
    visit("FOMOffset0", p.FOMOffset[0], 0.0);
    visit("FOMOffset1", p.FOMOffset[1], 0.0);
    visit("FOMMultiplier0", p.FOMMultiplier[0], int32_t{1});
    visit("FOMMultiplier1", p.FOMMultiplier[1], int32_t{1});
    visit("FOMDivider0", p.FOMDivider[0], int32_t{1});
    visit("FOMDivider1", p.FOMDivider[1], int32_t{1});
    visit("FOMAdjust", p.FOMAdjust, false);
    visit("FOMAdjPort", p.FOMAdjPort, int32_t{0});
    visit("FOMAdjValue0", p.FOMAdjValue[0], 0.0);
    visit("FOMAdjValue1", p.FOMAdjValue[1], 0.0);
    visit("FOMAutoAdjust", p.FOMAutoAdjust, false);
    // The default is spelled with the field's own type. A bare 2 beside a byte field would fit the
    // int32_t and uint8_t overloads of KeyWriter equally well, and the call would not compile.
    visit("FOMAdjPeriod", p.FOMAdjPeriod, uint8_t{2});
    visit("SegmentListPower", p.SegmentListPower, false);
    visit("SegmentListIFBW", p.SegmentListIFBW, false);
    visit("SegmentListDelay", p.SegmentListDelay, false);
    visit("SegmentCenterPriority", p.SegmentCenterPriority, false);
}

template <typename Params, typename Visit>
void VisitKeysAfterSegments(Params& p, Visit&& visit)
{
    const std::string none;
    visit("ZConvEnabled", p.ZConvEnabled, false);
    visit("ZConvValue0", p.ZConvValue[0], 50.0);
    visit("ZConvValue1", p.ZConvValue[1], 50.0);
    visit("DeembEnabled0", p.DeembEnabled[0], false);
    visit("DeembEnabled1", p.DeembEnabled[1], false);
    // The file names are kept here, while the binary record of WriteRangeParam has zeros in their
    // places.
    visit("DeembFile0", p.DeembFile[0], none);
    visit("DeembFile1", p.DeembFile[1], none);
    visit("EmbEnabled0", p.EmbEnabled[0], false);
    visit("EmbEnabled1", p.EmbEnabled[1], false);
    visit("EmbFile0", p.EmbFile[0], none);
    visit("EmbFile1", p.EmbFile[1], none);
    visit("AverageFactor", p.AverageFactor, int32_t{10});
    visit("AverageEnabled", p.AverageEnabled, false);
}

// The field's type picks the ini call. The default is ignored, so a key is written even when its
// value equals the default, and a later change of defaults does not alter files already saved. The
// object holds references: the ini file and the section name must outlive it.
class KeyWriter {
public:
    KeyWriter(TCustomIniFile& ini, const std::string& section) : ini_(ini), section_(section) {}

    void operator()(const char* key, int32_t value, int32_t) { ini_.WriteInteger(section_, key, value); }
    void operator()(const char* key, uint8_t value, uint8_t) { ini_.WriteInteger(section_, key, value); }
    void operator()(const char* key, double value, double) { ini_.WriteFloat(section_, key, value); }
    void operator()(const char* key, bool value, bool) { ini_.WriteBool(section_, key, value); }
    void operator()(const char* key, const std::string& value, const std::string&)
    {
        ini_.WriteString(section_, key, value);
    }

private:
    TCustomIniFile& ini_;
    const std::string& section_;
};

// Mirror of KeyWriter, with the field taken by reference and the default passed on to the ini
// call. A new field type needs an overload in both classes.
class KeyReader {
public:
    KeyReader(const TCustomIniFile& ini, const std::string& section) : ini_(ini), section_(section) {}

    void operator()(const char* key, int32_t& field, int32_t fallback) { field = ini_.ReadInteger(section_, key, fallback); }
    // A byte field takes only what fits a byte.
    void operator()(const char* key, uint8_t& field, uint8_t fallback)
    {
        // Read at full width first: a plain cast would turn 260 into 4, a valid sweep type, where
        // the range test gives the fallback.
        const int32_t value = ini_.ReadInteger(section_, key, fallback);
        field = value >= 0 && value <= std::numeric_limits<uint8_t>::max() ? static_cast<uint8_t>(value) : fallback;
    }
    void operator()(const char* key, double& field, double fallback) { field = ini_.ReadFloat(section_, key, fallback); }
    void operator()(const char* key, bool& field, bool fallback) { field = ini_.ReadBool(section_, key, fallback); }
    void operator()(const char* key, std::string& field, const std::string& fallback)
    {
        field = ini_.ReadString(section_, key, fallback);
    }

private:
    const TCustomIniFile& ini_;
    const std::string& section_;
};

// A block is outside input: a sweep type that no point plan knows (no point
// could be found in it) and impedances that are not positive take the key's
// default. What ApplyParams limits stays its.
void RefuseUnknownCodes(RangeParam& p)
{
    const uint8_t mode = p.SweepMode;
    // The unused code 2 and anything above 5 end up as LIN here.
    if (mode != kSweepLin && mode != kSweepLog && mode != kSweepCalGrid && mode != kSweepSegm && mode != kSweepPow)
        p.SweepMode = kSweepLin;
    // Zero, negative and NaN values fail the first test, and isfinite adds plus infinity; each
    // port is judged by itself.
    for (double& z : p.ZConvValue)
        if (!(z > 0.0) || !std::isfinite(z))
            z = 50.0;
}

} // namespace

void TRange::SaveRangeKeys(TCustomIniFile& ini, const std::string& section) const
{
    KeyWriter writer(ini, section);
    VisitKeysBeforeSegments(params_, writer);
    // The segment keys stand here to keep the file order; loading finds keys by name and does not
    // depend on it.
    WriteSegmentKeys(ini, section, segments_);
    VisitKeysAfterSegments(params_, writer);
}

void TRange::LoadRangeKeys(const TCustomIniFile& ini, const std::string& section)
{
    RangeParam params;
    TSegments segments;
    // The present settings are just a starting value. Each field of RangeParam has a key in the
    // two lists, so a key missing from the file gives its default there and not what the range
    // had. A field added without a key would silently keep the range's old value.
    GetParams(params, segments);
    KeyReader reader(ini, section);
    VisitKeysBeforeSegments(params, reader);
    VisitKeysAfterSegments(params, reader);
    // Must come after both visits, which fill the fields it checks, and before the set is applied.
    RefuseUnknownCodes(params);
    // Whole: fields the present sweep type leaves out of its comparison are
    // replaced too.
    ApplyRecalledSet(ReadSegmentKeys(ini, section, GetLowerFrequencyLimit()), std::move(params));
}

} // namespace zl
