/*
 * Resamples two-port fixture networks at the points of a sweep range and uses them to rewrite the
 * measured S11 and S21. ReadFixtureNetwork supplies a network, LoadFixtureRange interpolates it
 * once per point, and PrepareDeembedding then adds the inverse T-matrices. Deembed reads those
 * inverses, while Embed reads the resampled S-parameters directly. The per-point operations share
 * the point's SParam values, each starting from what the one before left, so the order of calls
 * changes the result.
 */
#include "model/FixtRange.h"

#include "model/FixtParam.h"
#include "model/FPoint.h"
#include "model/ModelEnvironment.h"
#include "model/Numeric.h"
#include "model/Range.h"
#include "model/TextRoutines.h"

#include <algorithm>
#include <system_error>

namespace zl {

TFixtRange::TFixtRange(const TRange& source)
{
    const int n = source.PointCount();
    Points.resize(static_cast<size_t>(n));
    // An index without a base point keeps its slot with frequency 0, so fixture and range indexes
    // stay equal.
    for (int i = 0; i < n; ++i)
        if (const TBasePoint* p = source.BasePoint(i))
            Points[static_cast<size_t>(i)].Frequency = p->Frequency;
}

namespace {

// Strictly rising: equal neighbours or a NaN fail the test and send IntervalEnd to its linear
// scan.
bool Rising(const std::vector<double>& f)
{
    return std::adjacent_find(f.begin(), f.end(), [](double a, double b) { return !(a < b); }) == f.end();
}

// The interval InterpolateNetwork picks: the first i in 1..n-1 with
// f < frequency[i], else n-1. In a rising list that is an upper bound.
size_t IntervalEnd(const std::vector<double>& f, double x, bool rising)
{
    // Needs n >= 2. The search leaves out both ends, so the result stays within 1..n-1: for {1, 2,
    // 3, 4}, x = 2 gives 2, x = 0.5 gives 1 and x = 9 gives 3.
    const size_t n = f.size();
    if (rising) {
        const auto it = std::upper_bound(f.begin() + 1, f.end() - 1, x);
        return static_cast<size_t>(it - f.begin());
    }
    size_t i = 1;
    while (i < n - 1 && x >= f[i])
        ++i;
    return i;
}

} // namespace

std::unique_ptr<TFixtRange> LoadFixtureRange(const TRange& range, const TFixtParam& network)
{
    auto fixture = std::make_unique<TFixtRange>(range);
    const std::vector<double>& f = network.Frequencies;
    if (f.size() < 2)
        return fixture;
    const bool rising = Rising(f);
    // The order of TFixtPoint::SParams, which Matrix() rearranges into rows.
    const std::vector<TComplex>* params[4] = {&network.S11, &network.S21, &network.S12, &network.S22};
    for (TFixtPoint& point : fixture->Points) {
        const size_t i = IntervalEnd(f, point.Frequency, rising);
        const double span = f[i] - f[i - 1];
        // Between 100 and 200 MHz a point at 125 gets t = 0.25; outside the list t leaves 0..1 and
        // extrapolates. Equal neighbours give 0, the lower entry.
        const double t = span != 0.0 ? (point.Frequency - f[i - 1]) / span : 0.0;
        for (size_t k = 0; k < 4; ++k)
            point.SParams[k] = InterpolatePolar((*params[k])[i - 1], (*params[k])[i], t);
    }
    return fixture;
}

bool IsUsableNetwork(const TFixtParam* network) { return network && network->Frequencies.size() >= 2; }

std::shared_ptr<const TFixtNetworkFile> ReadFixtureNetwork(const std::string& fileName,
                                                           const std::shared_ptr<const TFixtNetworkFile>& previous)
{
    if (fileName.empty())
        return nullptr;
    const std::string path = FixtureFilePath(fileName);
    std::error_code error;
    // Taken before the read, so a file changed during it keeps the older stamp and is read again
    // next time. A failure here doesn't throw: it only rules out reuse, and the load decides.
    const auto time = std::filesystem::last_write_time(path, error);
    const std::uintmax_t size = error ? 0 : std::filesystem::file_size(path, error);
    if (!error && previous && previous->fileName == fileName && previous->time == time && previous->size == size)
        return previous;
    auto network = std::make_shared<TFixtNetworkFile>();
    network->LoadTouchstone2Port(fileName);
    if (!IsUsableNetwork(network.get()))
        return nullptr;
    network->fileName = fileName;
    if (!error) {
        network->time = time;
        network->size = size;
    }
    return network;
}

// Must run again whenever Points change; until it has run, InverseT is empty and Deembed takes the
// identity for that side.
void PrepareDeembedding(TFixtRange& fixture)
{
    fixture.InverseT.resize(fixture.Points.size());
    for (size_t i = 0; i < fixture.Points.size(); ++i) {
        TwoPortMatrix t;
        SToTParams(fixture.Points[i].Matrix(), t);
        InvertTwoPort(t, fixture.InverseT[i]);
    }
}

namespace {

constexpr TComplex kUnmeasured(1e-9, 0.0);
const TwoPortMatrix kIdentity{1.0, 0.0, 0.0, 1.0};

// The measured device: S12 and S22 are not measured and stand as 1e-9.
TwoPortMatrix MeasuredMatrix(const TFPoint& p) { return {p.SParam[0], kUnmeasured, p.SParam[1], kUnmeasured}; }

// Each value is checked alone, so one can be replaced while the other keeps its old value.
void Store(TFPoint& point, const TComplex& s11, const TComplex& s21)
{
    if (IsFinite(s11))
        point.SParam[0] = s11;
    if (IsFinite(s21))
        point.SParam[1] = s21;
}

TwoPortMatrix Diagonal(const TComplex& a, const TComplex& b) { return {a, 0.0, 0.0, b}; }

} // namespace

// Computes K^-1 (S - G) (I - G S)^-1 K, G holding the reflections of the new impedances against
// z0. With z0 = 50 and z1 = 100, g is 1/3 and a matched S11 of 0 becomes about -1/3. K leaves S11
// alone and scales S21 by k1/k2.
void PortZConversion(TRange& range, int i)
{
    TFPoint* point = range.Point(i);
    if (!point || !range.ZConvActive)
        return;
    const double z0 = ModelSystemZ0();
    const double z1 = range.GetZConvValue(0);
    const double z2 = range.GetZConvValue(1);
    const TwoPortMatrix s = MeasuredMatrix(*point);
    const TwoPortMatrix g = Diagonal((z1 - z0) / (z1 + z0), (z2 - z0) / (z2 + z0));
    const TComplex k1 = 2 * std::sqrt(z0 * z1) / (z0 + z1);
    const TComplex k2 = 2 * std::sqrt(z0 * z2) / (z0 + z2);
    const TwoPortMatrix k = Diagonal(k1, k2);
    const TwoPortMatrix kInverse = Diagonal(1.0 / k1, 1.0 / k2);
    TwoPortMatrix gs, denominator, inverse, difference, m, km, result;
    MulTwoPort(g, s, gs);
    SubTwoPort(kIdentity, gs, denominator);
    InvertTwoPort(denominator, inverse);
    SubTwoPort(s, g, difference);
    MulTwoPort(difference, inverse, m);
    MulTwoPort(kInverse, m, km);
    MulTwoPort(km, k, result);
    Store(*point, result.p11, result.p21);
}

void Deembed(TRange& range, int i)
{
    TFPoint* point = range.Point(i);
    if (!point || !range.DeembActive)
        return;
    TwoPortMatrix t;
    SToTParams(MeasuredMatrix(*point), t);
    auto side = [&](int port) {
        const TFixtRange* fixture = range.Params().DeembEnabled[static_cast<size_t>(port)]
                                        ? range.DeembeddingRange(port)
                                        : nullptr;
        if (fixture && static_cast<size_t>(i) < fixture->InverseT.size())
            return fixture->InverseT[static_cast<size_t>(i)];
        return kIdentity;
    };
    const TwoPortMatrix ta = side(0);
    const TwoPortMatrix tb = side(1);
    TwoPortMatrix left, total, s;
    // Matrix order follows the signal path: port 0's inverse on the left, port 1's on the right.
    MulTwoPort(ta, t, left);
    MulTwoPort(left, tb, total);
    TToSParams(total, s);
    Store(*point, s.p11, s.p21);
}

void Embed(TRange& range, int i)
{
    TFPoint* point = range.Point(i);
    if (!point || !range.EmbActive)
        return;
    auto side = [&](int port) {
        const TFixtRange* fixture = range.Params().EmbEnabled[static_cast<size_t>(port)]
                                        ? range.EmbeddingRange(port)
                                        : nullptr;
        if (fixture && static_cast<size_t>(i) < fixture->Points.size())
            return fixture->Points[static_cast<size_t>(i)].Matrix();
        // An ideal through in S form, where the identity would mean full reflection. With it on
        // both sides d is 1 and S11 and S21 come out unchanged.
        return TwoPortMatrix{0.0, 1.0, 1.0, 0.0};
    };
    const TwoPortMatrix a = side(0);
    const TwoPortMatrix b = side(1);
    const TComplex s11 = point->SParam[0];
    const TComplex s21 = point->SParam[1];
    const TComplex s12 = kUnmeasured;
    const TComplex s22 = kUnmeasured;
    // Accounts for the repeated reflections between the device and the fixture ports facing it:
    // a.p22 = 0.5, s11 = 0.2 and b.p11 = 0 give 0.9.
    TComplex d = 1.0 - s11 * a.p22 - s22 * b.p11 + (s11 * s22 - s12 * s21) * a.p22 * b.p11;
    d = SafeDivisor(d);
    const TComplex n11 = a.p11 + SmithDivide(a.p12 * a.p21 * (s11 * (1.0 - s22 * b.p11) + s21 * s12 * b.p11), d);
    const TComplex n21 = SmithDivide(a.p21 * s21 * b.p21, d);
    Store(*point, n11, n21);
}

} // namespace zl
