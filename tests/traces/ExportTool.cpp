// Writes and reads the program's export files for the scikit-rf and NumPy
// cross-check (skrf_export_check.py):
//   export_tool write <folder>   Touchstone files in every type and format,
//                                a CSV file of a Smith trace, and
//                                csv_values.txt with what the CSV should hold
//   export_tool read <file>      our reader's network, "f_Hz re im ..." a line
#include "model/FakeModelEnvironment.h"
#include "model/FixtParam.h"
#include "model/Range.h"
#include "platform/AtomicFile.h"
#include "platform/NumberText.h"
#include "tests/model/SweepRange.h"
#include "traces/FakeRangeView.h"
#include "traces/Measurement.h"

#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <string>

using namespace zl;

namespace {

// S11 and S21 of a lossy line with a reflection: values of every sign,
// magnitudes over several decades.
void FillRange(TRange& range)
{
    for (int i = 0; i < range.PointCount(); ++i) {
        const double f = range.Point(i)->Frequency;
        const double phase = -2.0 * std::numbers::pi * f * 1e6 * 3.7e-9;
        range.SetPointSParam(0, i, std::polar(0.3 * std::exp(-f / 400.0), phase * 2.0 + 0.4));
        range.SetPointSParam(1, i, std::polar(std::pow(10.0, -f / 260.0), phase));
    }
}

int Write(const std::string& folder)
{
    FakeModelEnvironment env;
    env.serial = "00001234";
    ScopedModelEnvironment installed(&env);
    FakeRangeView view(test::SweepRange(kSweepLin, 0.3, 1300.0, 201));
    FillRange(view.Range());
    const char* forms[3] = {"ri", "ma", "db"};
    for (int format = 0; format < 3; ++format) {
        const std::string form = forms[format];
        view.Range().ExportTouchstone(folder + "/ours_2p_" + form + ".s2p", 1, format, 0);
        view.Range().ExportTouchstone(folder + "/ours_1p_s11_" + form + ".s1p", 0, format, 0);
        view.Range().ExportTouchstone(folder + "/ours_1p_s21_" + form + ".s1p", 0, format, 1);
    }
    TMeasurement& trace = *view.AddTrace(kMeasS11, kFormatSmithReIm);
    trace.Recalculate();
    trace.SaveToCsv(folder + "/trace.csv");
    std::string values;
    for (int i = 0; i < static_cast<int>(trace.DisplayData().size()); ++i) {
        const TComplex v = trace.ComplexAt(i);
        values += FormatFloatShortest(trace.StimulusAt(i) * 1e6) + " " + FormatFloatShortest(v.real()) + " " +
                  FormatFloatShortest(v.imag()) + "\n";
    }
    WriteFileAtomic(folder + "/csv_values.txt", values);
    return 0;
}

int Read(const std::string& file)
{
    TFixtParam net;
    const bool twoPort = file.ends_with(".s2p");
    if (twoPort)
        net.LoadTouchstone2Port(file);
    else
        net.LoadTouchstone1Port(file, 11);
    std::string text;
    for (size_t i = 0; i < net.Frequencies.size(); ++i) {
        text += FormatFloatShortest(net.Frequencies[i] * 1e6);
        const TComplex values[4] = {net.S11[i], net.S21[i], net.S12[i], net.S22[i]};
        for (size_t k = 0; k < (twoPort ? 4u : 1u); ++k)
            text += " " + FormatFloatShortest(values[k].real()) + " " + FormatFloatShortest(values[k].imag());
        text += "\n";
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "write")
        return Write(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "read")
        return Read(argv[2]);
    std::fprintf(stderr, "usage: export_tool write <folder> | read <file>\n");
    return 2;
}
