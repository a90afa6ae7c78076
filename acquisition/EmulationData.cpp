/*
 * Computes what the demo instrument answers and how long it takes. For a point record the
 * synthesizer words give a frequency, the table gives levels and phases there, and these become
 * complex receiver values with noise added. The tables must be loaded beforehand, or replies carry
 * no values. The pacer is separate and keeps state from record to record: bandwidth, delay, time
 * owed and the abort flag.
 */
#include "acquisition/EmulationData.h"

#include "model/Numeric.h"
#include "platform/ResourceFile.h"
#include "platform/Saturate.h"

#include <cmath>
#include <numbers>

namespace zl {

namespace {

double WrapPhase(double p)
{
    // Bounded loops: a phase from the table is a few hundred radians at most.
    if (std::isfinite(p) && std::fabs(p) < 1e6) {
        while (p > std::numbers::pi)
            p -= 2 * std::numbers::pi;
        while (p < -std::numbers::pi)
            p += 2 * std::numbers::pi;
        return p;
    }
    // Large phases take one step instead of many subtractions; infinity and NaN become 0.
    return std::isfinite(p) ? std::remainder(p, 2 * std::numbers::pi) : 0.0;
}

struct PllWord {
    int Int, Div, Frac, Mod;
};

PllWord ReadWord(const TRecordBytes& b, size_t at)
{
    // Bit 0 of the second byte is the ninth bit of Int and the rest is Div: bytes 0x2C, 0x03 give
    // Int 300 and Div 1. Frac and Mod are low byte first, and their top four bits are dropped.
    return {b[at] | (b[at + 1] & 1) << 8, b[at + 1] >> 1, (b[at + 2] | b[at + 3] << 8) & 0x0FFF,
            (b[at + 4] | b[at + 5] << 8) & 0x0FFF};
}

} // namespace

void LoadEmulationTables(TEmulationTables& tables, std::string_view text)
{
    if (!tables.Empty())
        return;
    TResourceFile lines = TResourceFile::FromBytes(text);
    std::string line;
    std::vector<double> numbers;
    while (lines.ReadLine(line) > 0) {
        numbers.clear();
        ParseNumberList(line, numbers);
        // Taking whole rows only keeps the five columns equally long, which the interpolation
        // relies on.
        if (numbers.size() != 5)
            continue;
        tables.F.push_back(numbers[0]);
        tables.La.push_back(numbers[1]);
        tables.Lb.push_back(numbers[2]);
        tables.Pa.push_back(numbers[3]);
        tables.Pb.push_back(numbers[4]);
    }
}

double EmulatedFrequency(const TCmdRequest& record)
{
    PllWord low = ReadWord(record.Bytes, 2);
    PllWord high = ReadWord(record.Bytes, 8);
    if (low.Div == 0 || high.Div == 0 || low.Mod == 0 || high.Mod == 0)
        return 750.0;
    const double ref = 20.0;
    // With both Div at 1 and no fractions, Int 145 and 115 give 2900 - 2300 = 600 MHz.
    return ref / high.Div * (high.Int + static_cast<double>(high.Frac) / high.Mod)
        - ref / low.Div * (low.Int + static_cast<double>(low.Frac) / low.Mod);
}

TEmulatedLevels EmulatedLevelsAt(const TEmulationTables& t, double f)
{
    const size_t rows = t.F.size();
    if (rows == 0)
        return {};
    // The negated comparison sends a NaN frequency to the first row too.
    if (rows == 1 || !(f >= t.F.front()))
        return {t.La.front(), t.Lb.front(), t.Pa.front(), t.Pb.front()};
    if (f > t.F.back())
        return {t.La.back(), t.Lb.back(), t.Pa.back(), t.Pb.back()};
    size_t i = 1;
    while (i < rows - 1 && f > t.F[i])
        ++i;
    double span = t.F[i] - t.F[i - 1];
    double u = span != 0 ? (f - t.F[i - 1]) / span : 0.0;
    auto line = [&](const std::vector<double>& v) { return v[i - 1] + u * (v[i] - v[i - 1]); };
    // The step is wrapped before scaling: from 3.0 to -3.0 it is -6, wrapped to about 0.28, so a
    // quarter of the way gives 3.07 rather than 1.5.
    auto phase = [&](const std::vector<double>& v) { return WrapPhase(v[i - 1] + u * WrapPhase(v[i] - v[i - 1])); };
    return {line(t.La), line(t.Lb), phase(t.Pa), phase(t.Pb)};
}

double EmulationNoise(int k, double bandwidth)
{
    int bw = SaturateRound(bandwidth);
    double d;
    switch (bw) {
    case 10: d = 18546; break;
    case 30: d = 5564; break;
    case 100: d = 1236; break;
    case 300: d = 432; break;
    case 1000: d = 186; break;
    case 10000: d = 80; break;
    case 30000: d = 24; break;
    default: d = 124; break;
    }
    // Runs from 0.0025 / d at k = 0 down to -0.0025 / d at k = 32767; at 10000 Hz that is about
    // 3.1e-5 either way.
    return (0.5 - k / 32767.0) * 0.005 / d;
}

TCmdReply EmulatedReply(const TCmdRequest& command, const TEmulationTables& tables,
                        const std::function<double()>& noise)
{
    const uint16_t code = command.Code();
    if (code == CmdCode::Resync)
        return MakeResyncEcho(static_cast<uint16_t>(command.Bytes[2] | command.Bytes[3] << 8));
    if (code == CmdCode::Temperature)
        return MakeTemperatureReply(45 * 4);
    if (code >= 0xFF00 || tables.Empty())
        return MakeReply(code);
    TEmulatedLevels l = EmulatedLevelsAt(tables, EmulatedFrequency(command));
    double ma = std::pow(10.0, l.La / 20.0);
    double mb = std::pow(10.0, l.Lb / 20.0);
    // Drawn one by one because the order of constructor arguments is unspecified, and a seeded
    // sequence must give the same values everywhere.
    double e1 = noise(), e2 = noise(), e3 = noise(), e4 = noise();
    return MakePointReply(code, {TComplex(ma * std::cos(l.Pa) + e1, ma * std::sin(l.Pa) + e2),
                                 TComplex(mb * std::cos(l.Pb) + e3, mb * std::sin(l.Pb) + e4), TComplex(1, 0)});
}

int64_t TEmulationPacer::Take(const TCmdRequest& record)
{
    const uint16_t code = record.Code();
    if (code == CmdCode::Timing) {
        delay_ = record.Bytes[2] | record.Bytes[3] << 8;
        double bw = IFBandwidthFromCode(static_cast<uint16_t>(record.Bytes[4] | record.Bytes[5] << 8));
        // A zero mantissa would make the IF period infinite; keep the old bandwidth.
        if (bw >= 1 && bw != bandwidth_) {
            bandwidth_ = std::trunc(bw);
            elapsed_ = 0;
        }
    }
    // In milliseconds: at 10000 Hz with a delay of 100 a record costs 0.1 + 0.5 = 0.6. The 27th
    // brings the sum to 16.2, past the threshold below, and 15 is returned.
    elapsed_ += 1000.0 / bandwidth_ + delay_ * 0.005;
    // Cleared before the test below, so the marker's own cost already counts again.
    if (code == CmdCode::Resync)
        aborted_ = false;
    if (aborted_)
        elapsed_ = 0;
    if (elapsed_ > 16) {
        int64_t sleep = static_cast<int64_t>(std::trunc(elapsed_)) - 1;
        elapsed_ = 0;
        return sleep;
    }
    return 0;
}

} // namespace zl
