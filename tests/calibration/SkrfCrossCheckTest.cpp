// Our standards, error terms and corrections against scikit-rf's, from the
// fixtures that data/make_skrf_fixtures.py wrote.
#include "calibration/ErrorTermSolvers.h"
#include "calibration/StandardResponses.h"
#include "platform/NumberText.h"
#include "tests/calibration/CalFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace zl {
namespace {

// Double rounding is about 2.2e-16, so this leaves room for a few thousand such steps; the
// fixture's numbers need more than twelve significant digits to meet it.
constexpr double kRelative = 1e-12;

// Relative to the value, but never to less than 1e-3 of the unit scale that
// reflection and transmission coefficients have: a matched Load's reflection
// of 1e-6 is rounding noise of the same O(1) sums in both toolkits.
void ExpectAgrees(const TComplex& ours, const TComplex& reference)
{
    // A reference of 0.5 tolerates a difference of 5e-13; one of 1e-6 is raised to 1e-3 and
    // tolerates 1e-15, and a zero reference doesn't demand exact equality.
    const double scale = std::max(std::abs(reference), 1e-3);
    // A NaN on either side fails too, as no ordered comparison with NaN holds.
    EXPECT_LE(std::abs(ours - reference), kRelative * scale) << "ours " << ours << " scikit-rf " << reference;
}

// `values` keeps the file's column order, which the tests index with their enums; `name` stays
// empty for files read with `named` false.
struct Row {
    std::string name;
    double mhz = 0.0;
    std::vector<TComplex> values;
};

// Lines of "[name] mhz re im re im ..."; '#' starts a comment line.
std::vector<Row> ReadFixture(const std::string& file, bool named)
{
    std::vector<Row> rows;
    std::istringstream in(test::ReadText(std::string(ZL_CAL_TEST_DATA) + "/" + file));
    std::string line;
    while (std::getline(in, line)) {
        // The '#' counts only in the first column.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        Row row;
        if (named)
            words >> row.name;
        std::string word;
        std::vector<double> numbers;
        while (words >> word) {
            const auto value = TryParseFloat(word);
            // A word that doesn't parse fails the test but still takes a place as 0, so the
            // columns after it don't shift.
            EXPECT_TRUE(value) << word;
            numbers.push_back(value.value_or(0.0));
        }
        // A line without numbers throws here instead of giving a row at 0 MHz.
        row.mhz = numbers.at(0);
        // Numbers 1 and 2 make value 0, numbers 3 and 4 value 1; a last number without a partner
        // is dropped.
        for (size_t i = 1; i + 1 < numbers.size(); i += 2)
            row.values.emplace_back(numbers[i], numbers[i + 1]);
        rows.push_back(row);
    }
    // Without this an empty fixture would let loops over the rows pass with nothing compared.
    EXPECT_FALSE(rows.empty()) << file;
    return rows;
}

struct SkrfCrossCheckTest : test::CalFixture {
    // The script's cross-check kit, built into the last built-in kit.
    TCalKit& CheckKit()
    {
        TCalKit& kit = Kit(11);
        // All four coefficients of both standards are nonzero and their signs mix, so each term
        // takes part in the comparison.
        const double l[] = {2.1e-12, 3.0e-22, -1.5e-31, 4.0e-41};
        const double c[] = {6.2e-14, -1.4e-25, 8.3e-35, 7.6e-46};
        for (int i = 0; i < 4; ++i) {
            kit.Standard(kKitShort)->SetL(i, l[i]);
            kit.Standard(kKitOpen)->SetC(i, c[i]);
        }
        auto offsets = [&](int standard, double delay, double z0, double loss) {
            kit.Standard(standard)->SetOffset(0, delay);
            kit.Standard(standard)->SetOffset(1, z0);
            kit.Standard(standard)->SetOffset(2, loss);
        };
        offsets(kKitShort, 31.5e-12, 50.0, 1.7e9);
        offsets(kKitOpen, 27.25e-12, 50.0, 0.9e9);
        // The step from 50 to 52.5 ohms reflects 2.5 / 102.5, about 0.024, so the Load's offset
        // line is visible in the result.
        offsets(kKitLoad, 12.0e-12, 52.5, 0.0);
        offsets(kKitThru, 85.0e-12, 50.0, 2.2e9);
        // ComputeErrorTerms is passed no kit, so a test that goes through the calibration set
        // needs this one selected beforehand.
        module.Kits->SetCurrentKit(11);
        module.SetSystemZ0(50.0);
        return kit;
    }

    // Standard sweeps at the fixture's frequencies, holding its readings.
    FOwned<TRange> FixtureSweep(const std::vector<Row>& rows)
    {
        FOwned<TRange> sweep = Sweep(static_cast<int>(rows.size()), rows.front().mhz, rows.back().mhz);
        // The sweep is built from the count and both ends alone. Readings are stored by index but
        // corrected by frequency, so the inner points must equal the fixture's exactly.
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(sweep->Point(static_cast<int>(i))->Frequency, rows[i].mhz);
        return sweep;
    }

    // Stores standard `type` at `port` with `value(row)` as the reading of its S-parameter `index`.
    template <typename Value>
    void StoreReadings(const TRange& sweep, const std::vector<Row>& rows, int type, int port, Value value)
    {
        FOwned<TRange> m = CreateOwned<TRange>(nullptr, sweep);
        for (size_t i = 0; i < rows.size(); ++i) {
            TFPoint* p = m->Point(static_cast<int>(i));
            // The same unit values at every point leave the fixture's readings to the S-parameters
            // that `value` fills in.
            p->AbsValue = {TComplex(1, 0), TComplex(1, 0)};
            p->RefValue = TComplex(1, 0);
            value(*p, rows[i]);
        }
        set.StoreStandard(type, port, 45000.0, *m);
        set.SetStandardMeasured(type, port, true);
    }
};

TEST_F(SkrfCrossCheckTest, StandardResponses)
{
    const TCalKit& check = CheckKit();
    std::map<std::string, std::pair<const TCalKit*, int>> standards = {
        {"check.short", {&check, kKitShort}}, {"check.open", {&check, kKitOpen}},
        {"check.load", {&check, kKitLoad}},   {"check.thru", {&check, kKitThru}},
        {"kit2.short", {&Kit(2), kKitShort}}, {"kit3.open", {&Kit(3), kKitOpen}},
        {"kit4.open", {&Kit(4), kKitOpen}},   {"kit5.short", {&Kit(5), kKitShort}},
    };
    int compared = 0;
    for (const Row& row : ReadFixture("skrf_standards.txt", true)) {
        SCOPED_TRACE(row.name + " at " + FormatFloatShortest(row.mhz) + " MHz");
        const auto [kit, standard] = standards.at(row.name);
        // The response functions take Hz, the solvers in the next test MHz.
        const double hz = row.mhz * 1e6;
        TComplex ours;
        switch (standard) {
        case kKitShort: ours = ShortResponse(*kit, hz); break;
        case kKitOpen: ours = OpenResponse(*kit, hz); break;
        case kKitLoad: ours = LoadResponse(*kit, hz); break;
        default: ours = ThruResponse(*kit, hz); break;
        }
        ExpectAgrees(ours, row.values.at(0));
        ++compared;
    }
    // 116 rows in all; a fixture cut short would otherwise still pass.
    EXPECT_EQ(compared, 4 * 14 + 4 * 15);
}

TEST_F(SkrfCrossCheckTest, OnePortAndEnhancedResponseTermsAndCorrection)
{
    const TCalKit& kit = CheckKit();
    const std::vector<Row> rows = ReadFixture("skrf_solt.txt", false);
    // Columns of skrf_solt.txt after the frequency: 13 complex values, so a line holds 27 numbers.
    // The order must follow the file.
    enum { mS, mO, mL, thruS11, thruS21, ED, ES, ER, ET, dutS11, dutS21, c11, c21 };

    for (const Row& row : rows) {
        SCOPED_TRACE(FormatFloatShortest(row.mhz) + " MHz");
        const auto& v = row.values;
        // The readings go in as Load, Open, Short, the reverse of the columns; they share one
        // type, so the compiler wouldn't notice a swap.
        const ReflectionTerms t = SolveThreeStandards(kit, v.at(mL), v.at(mO), v.at(mS), row.mhz);
        ExpectAgrees(t.ED, v.at(ED));
        ExpectAgrees(t.ES, v.at(ES));
        ExpectAgrees(t.ER, v.at(ER));
        // Builds on the terms just solved, and takes the thru's S21 before its S11.
        ExpectAgrees(SolveThruOnePath(kit, t, v.at(thruS21), v.at(thruS11), row.mhz), v.at(ET));
    }

    // The same through a calibration set and the point correction.
    FOwned<TRange> sweep = FixtureSweep(rows);
    const std::pair<int, int> reflects[] = {{CalStdType::Short, mS}, {CalStdType::Open, mO}, {CalStdType::Load, mL}};
    // `column` is copied by an init-capture because C++17 lambdas can't portably capture a
    // structured binding.
    for (const auto& [type, column] : reflects)
        StoreReadings(*sweep, rows, type, 0,
                      [column = column](TFPoint& p, const Row& r) { p.MeasuredSParam[0] = r.values[column]; });
    // The thru is stored at port 1 with both parameters, since its tracking term is solved from
    // reflection and transmission together.
    StoreReadings(*sweep, rows, CalStdType::Thru, 1, [](TFPoint& p, const Row& r) {
        p.MeasuredSParam = {r.values[thruS11], r.values[thruS21]};
    });
    set.ComputeErrorTerms(0, 1, CalMethod::OnePath, false);
    // Stops the test if another method was set, as the comparisons below would then mean nothing.
    // The extra parentheses keep the macro from splitting at the comma.
    ASSERT_EQ(set.Method, (std::array<uint8_t, 2>{5, 5}));
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(FormatFloatShortest(row.mhz) + " MHz");
        // Point i belongs to row i because FixtureSweep checked the frequencies one by one.
        const TCalPoint* p = set.ErrorTerms->CalPoint(static_cast<int>(i));
        ExpectAgrees(p->TransmissionTracking[1], row.values[ET]);
        // CorrectPoint overwrites its arguments, so it gets copies of the raw readings.
        TComplex m11 = row.values[dutS11], m21 = row.values[dutS21];
        set.CorrectPoint(0, m11, m21, 1, row.mhz);
        ExpectAgrees(m11, row.values[c11]);
        ExpectAgrees(m21, row.values[c21]);
    }
}

TEST_F(SkrfCrossCheckTest, NormalizationMatchesTheResponseCalibrations)
{
    const std::vector<Row> rows = ReadFixture("skrf_response.txt", false);
    // Eight complex values per line here, raw readings first, then the device corrected by each
    // standard.
    enum { mOpen, mShort, mThru, dutS11, dutS21, byOpen, byShort, byThru };
    FOwned<TRange> sweep = FixtureSweep(rows);
    // `port` also picks the S-parameter: 0 is the reflection, 1 the transmission. `measured` and
    // `expected` are columns of the enum above.
    struct Case {
        const char* what;
        int type, port, method, measured, expected;
    } cases[] = {
        {"RESPO", CalStdType::Open, 0, CalMethod::RespO, mOpen, byOpen},
        {"RESPS", CalStdType::Short, 0, CalMethod::RespS, mShort, byShort},
        {"RESPT", CalStdType::Thru, 1, CalMethod::RespT, mThru, byThru},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts empty, so standards and terms of the one before can't answer for it.
        set.Clear();
        StoreReadings(*sweep, rows, c.type, c.port, [&](TFPoint& p, const Row& r) {
            p.MeasuredSParam[static_cast<size_t>(c.port)] = r.values[c.measured];
        });
        set.ComputeErrorTerms(0, 1, c.method, false);
        ASSERT_TRUE(set.ErrorTerms);
        for (const Row& row : rows) {
            TComplex m11 = row.values[dutS11], m21 = row.values[dutS21];
            set.CorrectPoint(0, m11, m21, 1, row.mhz);
            ExpectAgrees(c.port == 0 ? m11 : m21, row.values[c.expected]);
            // A response calibration corrects one parameter only; the other must come back bit for
            // bit, so RESPT leaves m11 equal to dutS11.
            EXPECT_EQ(c.port == 0 ? m21 : m11, c.port == 0 ? row.values[dutS21] : row.values[dutS11]);
        }
    }
}

} // namespace
} // namespace zl
