// Our transforms, window and gate against vectors computed once with SciPy
// and NumPy (MakeReference.py writes the files in data/).
#include "platform/NumberText.h"
#include "tests/support/TestEnv.h"
#include "traces/ChirpZ.h"
#include "traces/Fft.h"
#include "traces/KaiserWindow.h"
#include "traces/TimeDomain.h"
#include "traces/TimeGate.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace zl {
namespace {

// One case of a reference file: the word after "case" is its kind, each name=value pair on that
// line a scalar, and each counted block below it a named vector. Real quantities share the complex
// storage and are read back through Reals().
struct RefCase {
    std::string kind;
    std::map<std::string, double> params;
    std::map<std::string, std::vector<TComplex>> vectors;

    // at() throws on a name the case lacks, so a misspelt parameter fails the test instead of
    // reading as 0.
    double Param(const std::string& name) const { return params.at(name); }
    const std::vector<TComplex>& Vector(const std::string& name) const { return vectors.at(name); }
    // Drops the imaginary parts unchecked, so it suits only vectors known to be real, such as
    // frequencies or window coefficients.
    std::vector<double> Reals(const std::string& name) const
    {
        std::vector<double> v;
        for (const TComplex& z : Vector(name))
            v.push_back(z.real());
        return v;
    }
};

// Throws rather than falling back to a default, so a damaged file cannot pass as data.
double Number(const std::string& text)
{
    std::optional<double> v = TryParseFloat(text);
    if (!v)
        throw std::runtime_error("not a number: " + text);
    return *v;
}

// Reads line by line. For example, "case a n=2" opens a case with n = 2, "x 2" then takes the next
// two lines as the real and imaginary parts of x, and "end" is passed over; the next "case" line
// is what starts a new case.
std::vector<RefCase> ReadCases(const std::string& file)
{
    const std::string path = std::string(ZL_TRACES_REFERENCE_DIR) + "/" + file;
    std::istringstream in(test::ReadText(path));
    std::vector<RefCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        // Blank and # lines are skipped only between blocks. Inside a vector every line counts as
        // an element.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "case") {
            cases.emplace_back();
            words >> cases.back().kind;
            while (words >> word) {
                const size_t eq = word.find('=');
                cases.back().params[word.substr(0, eq)] = Number(word.substr(eq + 1));
            }
        } else if (word != "end") {
            std::string count;
            words >> count;
            // The header must follow a "case" line, since back() needs an element. The reference
            // stays valid while the block is read because neither container grows meanwhile.
            std::vector<TComplex>& v = cases.back().vectors[word];
            // Consumes exactly count lines through the same stream, so the outer loop resumes at
            // the line after the last element.
            for (int i = static_cast<int>(Number(count)); i > 0; --i) {
                std::getline(in, line);
                std::istringstream parts(line);
                std::string re, im;
                parts >> re >> im;
                v.emplace_back(Number(re), Number(im));
            }
        }
    }
    // Without this, a file with no cases would let the tests loop zero times and pass.
    EXPECT_FALSE(cases.empty()) << path;
    return cases;
}

// Largest difference relative to the largest reference magnitude.
double RelativeError(std::span<const TComplex> actual, const std::vector<TComplex>& expected)
{
    // A length mismatch is recorded but does not stop the function, so the loop below stays within
    // the shorter of the two.
    EXPECT_EQ(actual.size(), expected.size());
    double worst = 0.0;
    double scale = 0.0;
    for (size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
        worst = std::max(worst, std::abs(actual[i] - expected[i]));
        scale = std::max(scale, std::abs(expected[i]));
    }
    // An all-zero reference has no scale, so the absolute error is returned instead of dividing by
    // zero. Otherwise a worst difference of 2e-12 against a peak of 4 gives 5e-13.
    return scale > 0.0 ? worst / scale : worst;
}

TEST(ReferenceTest, DiscreteFourierTransforms)
{
    for (const RefCase& c : ReadCases("Dft.txt")) {
        // A copy, because the transform overwrites its input.
        std::vector<TComplex> x = c.Vector("x");
        SCOPED_TRACE(testing::Message() << "n " << x.size() << " positive " << c.Param("positive"));
        ChirpZTransform(x, c.Param("positive") != 0.0);
        EXPECT_LE(RelativeError(x, c.Vector("X")), 1e-12);
    }
}

TEST(ReferenceTest, GeneralChirpZTransforms)
{
    // Shared by all the cases on purpose of size changes: a result must not depend on what an
    // earlier N and M left in it.
    TChirpZScratch scratch;
    for (const RefCase& c : ReadCases("ChirpZ.txt")) {
        const std::vector<TComplex>& expected = c.Vector("y");
        SCOPED_TRACE(testing::Message() << "N " << c.Vector("u").size() << " M " << expected.size());
        // Sized to M beforehand; the input length N may differ.
        std::vector<TComplex> y(expected.size());
        ChirpZForTimeDomain(c.Vector("u"), y, c.Param("k0"), TComplex(c.Param("a_re"), c.Param("a_im")),
            TComplex(c.Param("w_re"), c.Param("w_im")), scratch);
        EXPECT_LE(RelativeError(y, expected), 1e-12);
    }
}

TEST(ReferenceTest, KaiserWindows)
{
    for (const RefCase& c : ReadCases("Kaiser.txt")) {
        SCOPED_TRACE(testing::Message() << "n " << c.Param("n") << " beta " << c.Param("beta"));
        TKaiserWindow w;
        w.BuildWindow(static_cast<int>(c.Param("n")), c.Param("beta"));
        const std::vector<double> expected = c.Reals("w");
        // Stops here on a mismatch, as the loop below indexes by the reference length.
        ASSERT_EQ(w.Coefficients().size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(w.GetCoefficient(static_cast<int>(i)), expected[i], 1e-14) << i;
    }
}

TEST(ReferenceTest, GateKernels)
{
    for (const RefCase& c : ReadCases("Gate.txt")) {
        SCOPED_TRACE(testing::Message() << "n " << c.Param("n") << " shape " << c.Param("shape") << " width "
                                        << c.Param("width"));
        TTimeGate gate;
        gate.BuildGate(static_cast<int>(c.Param("n")), static_cast<int>(c.Param("shape")), c.Param("width"));
        EXPECT_LE(RelativeError(gate.Kernel(), c.Vector("kernel")), 1e-12);
    }
}

TEST(ReferenceTest, GatedData)
{
    for (const RefCase& c : ReadCases("Gating.txt")) {
        SCOPED_TRACE(testing::Message() << "type " << c.Param("type") << " shape " << c.Param("shape"));
        TTimeDomainSettings settings;
        settings.GatingStart = c.Param("start");
        settings.GatingStop = c.Param("stop");
        settings.GatingType = static_cast<int>(c.Param("type"));
        settings.GatingShape = static_cast<int>(c.Param("shape"));
        const std::vector<double> f = c.Reals("f");
        TTimeDomainState state;
        std::vector<TComplex> y;
        // The first and last frequencies are passed as the span's ends, so f must not be empty.
        ApplyGating(c.Vector("x"), y, {f, f.front(), f.back()}, settings, state);
        EXPECT_LE(RelativeError(y, c.Vector("y")), 1e-11);
    }
}

TEST(ReferenceTest, TimeDomainTransforms)
{
    TChirpZScratch scratch;
    for (const RefCase& c : ReadCases("Transform.txt")) {
        SCOPED_TRACE(testing::Message() << "type " << c.Param("type") << " from " << c.Param("fs"));
        TTimeDomainSettings settings;
        settings.ResponseType = static_cast<int>(c.Param("type"));
        settings.TransformStart = c.Param("start");
        settings.TransformStop = c.Param("stop");
        settings.Beta = c.Param("beta");
        // Fresh for each case, unlike scratch, so no settings or results carry over through it.
        TTimeDomainState state;
        std::vector<TComplex> y;
        // The frequency list is left empty here: the transform gets only the two end frequencies,
        // where gating also gets every point.
        TransformToTimeDomain(c.Vector("x"), y, {{}, c.Param("fs"), c.Param("fe")}, settings, state, scratch);
        EXPECT_LE(RelativeError(y, c.Vector("y")), 1e-11);
    }
}

} // namespace
} // namespace zl
