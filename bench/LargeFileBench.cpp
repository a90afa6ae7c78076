// The largest files the program reads and writes, each loaded or saved once
// through the program's own path, beside a plain read of the same bytes:
//   SaveLargest / RecallLargest  the largest state file the program writes:
//       four channels of 10001 one-point segments, eight traces of eight
//       memories each (a memory keeps its sweep's segment table) and a
//       two-port calibration, about 500 MB;
//   RecallSections/N  a state file of N tiny sections, one key each;
//   LoadKit / LoadSegments  a kit file and a segment file of 5 M keys, 500 MB;
//   RecallShape/5..8  the shapes that give the store the most to hold for
//       their bytes, LF only: 12 M sections of the shortest distinct names
//       ("[abc]"), 12 M keys of the shortest distinct names in the main
//       section ("abc="), 10^8 empty sections ("[]"), 10^8 lines of one
//       empty key in the main section ("=");
//   PlainRead/<case>  that case's file read into memory, nothing more.
// Counters: "file_MB", the file's size; "peak_MB", the process's resident
// memory at its highest during the operation over what it held before;
// "x_file", the second over the first. Run one case at a time
// (--benchmark_filter): the largest set-up alone takes gigabytes.
#include "bench/BenchApp.h"
#include "bench/ErrorBoxStandards.h"
#include "bench/PeakMemory.h"
#include "calibration/CalKit.h"
#include "calibration/CalKits.h"
#include "calibration/CalKitsModule.h"
#include "calibration/CalibratorModule.h"
#include "model/FastIni.h"
#include "model/Range.h"
#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "traces/MeasMode.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/MemoryList.h"
#include "traces/RangeView.h"
#include "traces/TraceFormat.h"
#include "ui/ChannelLayout.h"
#include "ui/MainFrm.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using namespace zl;

constexpr int kPoints = 10001;
constexpr int kMemories = 8;
constexpr int kTraces = 8;
constexpr long kFileKeys = 5'000'000;

bench::BenchApp& App()
{
    static bench::BenchApp app;
    return app;
}

std::string StateFile(const std::string& name) { return DataSubfolder("State", true) + name + ".cfg"; }

// `text` is written once, straight to the file: no reader or writer under
// test is on the way.
const std::string& Written(const std::string& path, const std::function<std::string()>& text)
{
    if (!std::filesystem::exists(path))
        WriteFileAtomic(path, text());
    return path;
}

std::string TinySections(long count)
{
    std::string text;
    for (long i = 0; i < count; ++i)
        text += "[S" + std::to_string(i) + "]\r\nK=1\r\n\r\n";
    return text;
}

// `keys` lines of about 100 bytes in one section, after `head`.
std::string ManyKeys(const std::string& head, const std::string& section, const std::string& prefix, long keys)
{
    std::string text = head + "[" + section + "]\r\n";
    text.reserve(static_cast<size_t>(keys) * 100);
    const std::string filler(80, '0');
    for (long i = 0; i < keys; ++i)
        text += prefix + std::to_string(i) + "=" + filler + std::to_string(i % 1000) + ".5\r\n";
    return text;
}

// The i-th of the shortest distinct names over the bytes that neither end
// nor split a name, a key or a header: every name of one byte, then of two...
std::string ShortestName(long i)
{
    static const std::string alphabet = [] {
        std::string bytes;
        for (int c = 0x21; c <= 0xFF; ++c)
            if (c != '=' && c != ';' && c != '[' && c != ']')
                bytes += static_cast<char>(c);
        return bytes;
    }();
    const long base = static_cast<long>(alphabet.size());
    long length = 1, count = base;
    while (i >= count) {
        i -= count;
        count *= base;
        ++length;
    }
    std::string name(static_cast<size_t>(length), ' ');
    for (long at = length - 1; at >= 0; --at, i /= base)
        name[static_cast<size_t>(at)] = alphabet[static_cast<size_t>(i % base)];
    return name;
}

// `count` lines, each made by `line(i)`, after `head`.
std::string Lines(const std::string& head, long count, const std::function<std::string(long)>& line)
{
    std::string text = head;
    for (long i = 0; i < count; ++i)
        text += line(i);
    return text;
}

const std::string& KitFile()
{
    static const std::string path = Written(DataSubfolder("CalKit", true) + "large.dat", [] {
        return ManyKeys("[Short]\r\nName=Big short\r\nOffsetZ0=50\r\n", "CalKit", "Note", kFileKeys) +
               "Name=Big kit\r\n";
    });
    return path;
}

// The table's keys for 833,333 segments, six each; a sweep takes the first 10001.
const std::string& SegmentFile()
{
    static const std::string path = Written(DataSubfolder("Segment", true) + "large.seg", [] {
        std::string text = "[SegmentSweepData]\r\nSegmentCount=" + std::to_string(kFileKeys / 6) + "\r\n";
        text.reserve(static_cast<size_t>(kFileKeys) * 100);
        const std::string pad(76, '0');
        for (long i = 0; i < kFileKeys / 6; ++i) {
            const std::string n = std::to_string(i);
            const std::string f = std::to_string(1 + (i % kPoints) * 0.1);
            text += "SegmentStart" + n + "=" + pad + f + "\r\nSegmentStop" + n + "=" + pad + f +
                    "\r\nSegmentPoints" + n + "=" + pad + "1\r\nSegmentIFBW" + n + "=" + pad +
                    "1000\r\nSegmentDelay" + n + "=" + pad + "0\r\nSegmentOutPower" + n + "=-" + pad + "10\r\n";
        }
        return text;
    });
    return path;
}

// Short, Open and Load at port 1 and a Thru to port 2 over `sweep`, through
// an error box: a one-path two-port calibration.
void CalibrateTwoPort(const TRange& sweep)
{
    TCalibr& set = CalibratorModule->GetUserCalibration();
    bench::StoreStandards(set, sweep);
    for (int type : {CalStdType::Short, CalStdType::Open, CalStdType::Load})
        set.SetStandardMeasured(type, 0, true);
    set.SetStandardMeasured(CalStdType::Thru, 1, true);
    set.ComputeErrorTerms(0, 1, CalMethod::OnePath, false);
}

// The largest set-up, built once.
void LargestSetUp()
{
    static const bool built = [] {
        App();
        MainFrm->SetChannelLayout(5);
        MainFrm->SetChannelCount(4);
        for (int c = 0; c < kChannelSlots; ++c) {
            TRangeView& channel = *MainFrm->GetView(c);
            TRange& range = channel.Range();
            // Over the whole range, so that most values take 15 digits.
            TSegments table;
            for (int i = 0; i < kPoints; ++i) {
                const double f = kDefaultLowerFrequency + i * (1299.0 / kPoints);
                table.push_back({f, f, 1, 1000, 0.5, -10.0 + (i % 7) * 0.1});
            }
            RangeParam p;
            TSegments old;
            range.GetParams(p, old);
            p.SweepMode = kSweepSegm;
            p.SegmentListIFBW = p.SegmentListPower = p.SegmentListDelay = true;
            range.ApplyParams(false, std::move(table), p);
            for (int i = 0; i < range.PointCount(); ++i) {
                TFPoint* point = range.Point(i);
                point->SParam[0] = std::polar(0.5, -0.01 * i);
                point->SParam[1] = std::polar(0.8, -0.02 * i);
            }
            TMeasureList& traces = channel.Measurements();
            for (int t = traces.MeasurementCount(); t < kTraces; ++t)
                traces.AddMeasurement(t % 2 ? kMeasS21 : kMeasS11, t % 2 ? kFormatPhase : kFormatLogMag);
            channel.RangePointsChanged();
            for (int t = 0; t < traces.MeasurementCount(); ++t)
                for (int m = 0; m < kMemories; ++m)
                    traces.GetMeasurement(t)->Memories()->Memorize();
        }
        CalibrateTwoPort(MainFrm->GetView(0)->Range());
        if (!CalibratorModule->GetUserCalibration().ErrorTerms)
            std::abort();
        MainFrm->SetSaveType(1);
        return true;
    }();
    (void)built;
}

void Report(benchmark::State& state, const std::string& path, const bench::PeakMemory& peak)
{
    const double file = static_cast<double>(std::filesystem::file_size(path));
    const double bytes = peak.PeakBytes();
    state.counters["file_MB"] = file / 1e6;
    state.counters["peak_MB"] = bytes / 1e6;
    state.counters["x_file"] = bytes / file;
}

// Runs `operation` once under the meter.
void Measure(benchmark::State& state, const std::string& path, const std::function<void()>& operation)
{
    std::unique_ptr<bench::PeakMemory> peak;
    for (auto _ : state) {
        peak = std::make_unique<bench::PeakMemory>();
        operation();
    }
    Report(state, path, *peak);
}

// The files of the cases, made before any case is measured.
std::string CaseFile(int which)
{
    switch (which) {
    case 0:
        LargestSetUp();
        if (!std::filesystem::exists(StateFile("largest")))
            MainFrm->SaveState("largest");
        return StateFile("largest");
    case 1:
        App();
        return Written(StateFile("sections6"), [] { return TinySections(1'000'000); });
    case 2:
        App();
        return Written(StateFile("sections7"), [] { return TinySections(10'000'000); });
    case 3:
        App();
        return KitFile();
    case 4:
        App();
        return SegmentFile();
    case 5:
        App();
        return Written(StateFile("shortest_sections"),
                       [] { return Lines("", 12'000'000, [](long i) { return "[" + ShortestName(i) + "]\n"; }); });
    case 6:
        App();
        return Written(StateFile("shortest_keys"), [] {
            return Lines("[Network analyzer]\n", 12'000'000, [](long i) { return ShortestName(i) + "=\n"; });
        });
    case 7:
        App();
        return Written(StateFile("empty_sections"), [] { return Lines("", 100'000'000, [](long) { return "[]\n"; }); });
    default:
        App();
        return Written(StateFile("one_key"),
                       [] { return Lines("[Network analyzer]\n", 100'000'000, [](long) { return "=\n"; }); });
    }
}

const char* const kCaseNames[] = {"largest state",  "10^6 sections", "10^7 sections",  "kit",    "segments",
                                  "shortest sections", "shortest keys", "empty sections", "one key"};

void BM_PlainRead(benchmark::State& state)
{
    const std::string path = CaseFile(static_cast<int>(state.range(0)));
    Measure(state, path, [&] { benchmark::DoNotOptimize(ReadBoundedFile(path, TFastIni::kMaxFileBytes)); });
    state.SetLabel(kCaseNames[state.range(0)]);
}
BENCHMARK(BM_PlainRead)->DenseRange(0, 8)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SaveLargest(benchmark::State& state)
{
    LargestSetUp();
    Measure(state, StateFile("largest"), [] { MainFrm->SaveState("largest"); });
}
BENCHMARK(BM_SaveLargest)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RecallLargest(benchmark::State& state)
{
    const std::string path = CaseFile(0);
    Measure(state, path, [] { MainFrm->RecallState("largest"); });
    if (!CalibratorModule->GetUserCalibration().ErrorTerms || MainFrm->ChannelCount != 4 ||
        MainFrm->GetView(3)->Measurements().GetMeasurement(7)->Memories()->MemoryCount() != kMemories)
        state.SkipWithError("the recall lost the set-up");
}
BENCHMARK(BM_RecallLargest)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RecallSections(benchmark::State& state)
{
    const std::string path = CaseFile(static_cast<int>(state.range(0)));
    const std::string name = std::filesystem::path(path).stem().string();
    Measure(state, path, [&] { MainFrm->RecallState(name); });
    state.SetLabel(kCaseNames[state.range(0)]);
}
BENCHMARK(BM_RecallSections)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RecallShape(benchmark::State& state) { BM_RecallSections(state); }
BENCHMARK(BM_RecallShape)->DenseRange(5, 8)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LoadKit(benchmark::State& state)
{
    const std::string path = CaseFile(3);
    TCalKit& kit = *CalKitsModule->Kits->Kit(1);
    Measure(state, path, [&] { kit.LoadKit(path); });
    if (kit.Name != "Big kit")
        state.SkipWithError("the kit was not read");
}
BENCHMARK(BM_LoadKit)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LoadSegments(benchmark::State& state)
{
    const std::string path = CaseFile(4);
    TRange& range = MainFrm->GetView(0)->Range();
    Measure(state, path, [&] { range.LoadSegmentFile(path); });
    if (range.Segments().size() != static_cast<size_t>(kPoints))
        state.SkipWithError("the table was not read");
}
BENCHMARK(BM_LoadSegments)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
