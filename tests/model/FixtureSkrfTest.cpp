// Our fixture simulation against scikit-rf's network algebra, from the
// fixtures that data/make_skrf_fixtures.py wrote.
#include "model/FakeModelEnvironment.h"
#include "model/Range.h"
#include "platform/NumberText.h"
#include "tests/model/SweepRange.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace zl {
namespace {

// The bound scales with the size of the reference value. It leaves a few thousand units of double
// rounding for the chained matrix steps, and a reference of exactly zero would demand an exact
// zero.
constexpr double kRelative = 1e-12;
const std::string kData = ZL_MODEL_TEST_DATA;

struct Row {
    double mhz = 0.0;
    TComplex in11, in21, out11, out21;
};

// "case mhz re im re im re im re im" lines; '#' starts a comment line.
std::map<std::string, std::vector<Row>> ReadCases()
{
    std::map<std::string, std::vector<Row>> cases;
    std::istringstream in(test::ReadText(kData + "/skrf_fixture.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string name, word;
        words >> name;
        std::vector<double> v;
        // A word that is not a number becomes NaN and still counts as one of the nine. The row is
        // then kept, and it fails later because NaN satisfies no comparison.
        while (words >> word)
            v.push_back(TryParseFloat(word).value_or(std::nan("")));
        EXPECT_EQ(v.size(), 9u) << line;
        // EXPECT_EQ reports but does not return, so this second test keeps a short line from being
        // indexed up to v[8].
        if (v.size() == 9)
            cases[name].push_back({v[0], {v[1], v[2]}, {v[3], v[4]}, {v[5], v[6]}, {v[7], v[8]}});
    }
    return cases;
}

void ExpectAgrees(const TComplex& ours, const TComplex& reference)
{
    EXPECT_LE(std::abs(ours - reference), kRelative * std::abs(reference))
        << "ours " << ours << " scikit-rf " << reference;
}

TEST(FixtureSkrfTest, ConversionDeembeddingAndEmbeddingAgreeWithScikitRf)
{
    test::FreshHome home;
    FakeModelEnvironment env;
    ScopedModelEnvironment scoped(&env);
    const auto cases = ReadCases();
    // Without this count, an empty data file would run the loop zero times and pass.
    ASSERT_EQ(cases.size(), 4u);
    const std::string a = kData + "/skrf_net_a.s2p";
    const std::string b = kData + "/skrf_net_b.s2p";

    for (const auto& [name, rows] : cases) {
        SCOPED_TRACE(name);
        // The sweep is rebuilt from the first and last frequency and the row count alone, so a
        // case's rows must be evenly spaced and in order. An entry exists only once a row was
        // pushed, so front() and back() are valid.
        FOwned<TRange> range = test::SweepRange(kSweepLin, rows.front().mhz, rows.back().mhz,
                                                static_cast<int>(rows.size()));
        const bool all = name == "all";
        if (name == "zconv" || all) {
            range->SetZConvValue(0, 75.0);
            range->SetZConvValue(1, 35.0);
            range->SetZConversion(true);
        }
        if (name == "deembed" || all) {
            range->LoadDeembeddingFile(0, a);
            range->LoadDeembeddingFile(1, b);
            range->SetDeembedding(0, true);
            range->SetDeembedding(1, true);
        }
        if (name == "embed" || all) {
            range->LoadEmbeddingFile(0, a);
            range->LoadEmbeddingFile(1, b);
            range->SetEmbedding(0, true);
            range->SetEmbedding(1, true);
        }
        ASSERT_EQ(range->PointCount(), static_cast<int>(rows.size()));
        for (int i = 0; i < range->PointCount(); ++i) {
            const Row& row = rows[static_cast<size_t>(i)];
            ASSERT_EQ(range->Point(i)->Frequency, row.mhz);
            // Both parameters go in before ProcessPoint, because the corrected values are read
            // back from the same point's SParam.
            range->SetPointSParam(0, i, row.in11);
            range->SetPointSParam(1, i, row.in21);
            range->ProcessPoint(i);
            ExpectAgrees(range->Point(i)->SParam[0], row.out11);
            ExpectAgrees(range->Point(i)->SParam[1], row.out21);
        }
    }
}

} // namespace
} // namespace zl
