// The automation server as a client meets it: round trips over the session
// bus to the demo program. The benchmark starts a private bus (it runs
// itself again under dbus-run-session) and the program with fresh folders,
// then times 10,000 property gets, the frequency array and the formatted
// data of a 10001-point sweep, a trace count of 8 and back to 1, the
// error terms of a 10001-point calibration, a marker's X put and get, and
// the bandwidth figures. The memory commands store and
// load a state of 4 channels x 8 traces x 10001 points (with a one-port
// calibration, the trigger held) over the bus, beside the same SaveState and RecallState
// called directly on an in-process program; then the trace's CSV file and
// the picture of the graph area of that state.
#include "acquisition/Scanner.h"
#include "acquisition/ScannerModule.h"
#include "bench/BenchDir.h"
#include "bench/PrivateBus.h"
#include "model/Range.h"
#include "tests/ui/AppHarness.h"
#include "traces/MeasMode.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"
#include "traces/TraceFormat.h"
#include "ui/MainFrm.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kService = QStringLiteral("org.zl2650.Application");
const QString kFrequency = QStringLiteral("/org/zl2650/Application/SCPI/SENSe1/FREQuency");
const QString kSweep = QStringLiteral("/org/zl2650/Application/SCPI/SENSe1/SWEep");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// Blocks for up to 60 seconds. An error reply, which is also how a timeout arrives, becomes an
// exception, so callers handle only good replies.
QDBusMessage Call(const QString& path, const QString& member, const QVariantList& args)
{
    QDBusMessage m = QDBusMessage::createMethodCall(kService, path, kProperties, member);
    m.setArguments(args);
    QDBusMessage reply = QDBusConnection::sessionBus().call(m, QDBus::Block, 60'000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw std::runtime_error(reply.errorMessage().toStdString());
    return reply;
}

// The reply holds a variant, which is opened here. An array comes back as a QDBusArgument that the
// caller still has to unpack.
QVariant Get(const QString& path, const char* property)
{
    return Call(path, QStringLiteral("Get"), {QString(), QString::fromLatin1(property)})
        .arguments()
        .at(0)
        .value<QDBusVariant>()
        .variant();
}

// The standard Set takes its value as a variant, hence the extra wrapping. It returns after the
// program has answered.
void Set(const QString& path, const char* property, const QVariant& value)
{
    Call(path, QStringLiteral("Set"), {QString(), QString::fromLatin1(property), QVariant::fromValue(QDBusVariant(value))});
}

void BM_PropertyGets(benchmark::State& state)
{
    constexpr int kGets = 10'000;
    for (auto _ : state) {
        double sum = 0;
        // The sum uses each answer, and DoNotOptimize below keeps it from being dropped as unused.
        for (int i = 0; i < kGets; ++i)
            sum += Get(kFrequency, "STARt").toDouble();
        benchmark::DoNotOptimize(sum);
    }
    state.counters["gets"] = kGets;
    // The flags scale the count by the iterations, divide by the time and invert the result, which
    // leaves seconds per get: 10,000 gets in 2 s per iteration show as 0.0002.
    state.counters["per_get"] = benchmark::Counter(kGets, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
// Wall time is measured because most of the work happens in the other process, whose processor
// time would not show here. Three fixed iterations make 30,000 gets.
BENCHMARK(BM_PropertyGets)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The floor: the same round trips answered by the program's bus library
// without reaching the tree.
void BM_PeerPings(benchmark::State& state)
{
    constexpr int kPings = 10'000;
    for (auto _ : state)
        for (int i = 0; i < kPings; ++i) {
            QDBusMessage m = QDBusMessage::createMethodCall(kService, kFrequency,
                                                            QStringLiteral("org.freedesktop.DBus.Peer"),
                                                            QStringLiteral("Ping"));
            if (QDBusConnection::sessionBus().call(m, QDBus::Block, 60'000).type() != QDBusMessage::ReplyMessage)
                state.SkipWithError("no answer");
        }
    // Same unit as per_get above; the difference between the two is what the automation tree adds
    // to a bare round trip.
    state.counters["per_ping"] = benchmark::Counter(kPings, benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}
BENCHMARK(BM_PeerPings)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_FrequencyArrayOf10001Points(benchmark::State& state)
{
    Set(kSweep, "POINts", QVariant::fromValue<qint32>(10001));
    // Checked before the loop: a run already marked as failed goes through no iteration.
    if (Get(kSweep, "POINts").toInt() != 10001)
        state.SkipWithError("the sweep did not take 10001 points");
    for (auto _ : state) {
        // Unpacking the array is inside the timed loop, so the figure covers the transfer and the
        // conversion to a list.
        const QDBusArgument array = Get(kFrequency, "DATA").value<QDBusArgument>();
        QList<double> frequencies;
        array >> frequencies;
        // SkipWithError marks the run as failed but does not leave the function, so the point
        // count below is still set back.
        if (frequencies.size() != 10001)
            state.SkipWithError("wrong length");
        benchmark::DoNotOptimize(frequencies.data());
    }
    // The benchmarks share one running program, so the long sweep must not stay behind to slow the
    // later ones.
    Set(kSweep, "POINts", QVariant::fromValue<qint32>(201));
}
BENCHMARK(BM_FrequencyArrayOf10001Points)->Unit(benchmark::kMillisecond)->UseRealTime();

const QString kSelectedData = QStringLiteral("/org/zl2650/Application/SCPI/CALCulate1/SELected/DATA");
const QString kParameter = QStringLiteral("/org/zl2650/Application/SCPI/CALCulate1/PARameter1");

void BM_FormattedDataOf10001Points(benchmark::State& state)
{
    Set(kSweep, "POINts", QVariant::fromValue<qint32>(10001));
    for (auto _ : state) {
        const QDBusArgument array = Get(kSelectedData, "FDATa").value<QDBusArgument>();
        QList<double> values;
        array >> values;
        // Two numbers for each point: 20002 values for 10001 points.
        if (values.size() != 2 * 10001)
            state.SkipWithError("wrong length");
        benchmark::DoNotOptimize(values.data());
    }
    Set(kSweep, "POINts", QVariant::fromValue<qint32>(201));
}
BENCHMARK(BM_FormattedDataOf10001Points)->Unit(benchmark::kMillisecond)->UseRealTime();

// Seven traces added, then deleted again: each step stops and restarts the sweep.
void BM_TraceCount8Then1(benchmark::State& state)
{
    for (auto _ : state) {
        // Each iteration starts from the count of 1 that the one before it left, so both settings
        // change something each time.
        Set(kParameter, "COUNt", QVariant::fromValue<qint32>(8));
        Set(kParameter, "COUNt", QVariant::fromValue<qint32>(1));
    }
    if (Get(kParameter, "COUNt").toInt() != 1)
        state.SkipWithError("the count did not come back to 1");
}
BENCHMARK(BM_TraceCount8Then1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Like Call, but for members on the program's own interfaces, and with a limit of 600 seconds for
// commands that take long.
QDBusMessage Invoke(const QString& path, const QString& interface, const QString& member, const QVariantList& args)
{
    QDBusMessage m = QDBusMessage::createMethodCall(kService, path, interface, member);
    m.setArguments(args);
    QDBusMessage reply = QDBusConnection::sessionBus().call(m, QDBus::Block, 600'000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw std::runtime_error(reply.errorMessage().toStdString());
    return reply;
}

// The terms of a 10001-point response calibration, read back whole.
void BM_CoefficientDataOf10001Points(benchmark::State& state)
{
    const QString correction = QStringLiteral("/org/zl2650/Application/SCPI/SENSe1/CORRection");
    const QString iface = QStringLiteral("org.zl2650.ISCPI_SENSe_CORRection");
    Set(kSweep, "POINts", QVariant::fromValue<qint32>(10001));
    Invoke(correction + "/COLLect/METHod/RESPonse", iface + "_COLLect_METHod_RESPonse", "OPEN",
           {QVariant::fromValue<qint32>(1)});
    // get_DATA takes arguments, so it is called as a method and not read as a property. The lambda
    // serves both the wait below and the timed loop.
    auto terms = [&] {
        const QDBusArgument array = Invoke(correction + "/COEFficient", iface + "_COEFficient", "get_DATA",
                                           {QStringLiteral("ER"), QVariant::fromValue<qint32>(1),
                                            QVariant::fromValue<qint32>(1)})
                                        .arguments()
                                        .at(0)
                                        .value<QDBusArgument>();
        QList<double> values;
        array >> values;
        return values;
    };
    // A standard asked for while the new link still settles is refused: ask again.
    for (int attempt = 0; attempt < 30 && terms().size() != 2 * 10001; ++attempt) {
        // The length of the terms is the sign of success: 20002 numbers for 10001 points. There
        // are at most 30 attempts with 200 ms after each refusal, so the pauses add up to 6
        // seconds at most.
        try {
            // The standard is measured before SAVE; if it is refused, the exception skips SAVE and
            // the next attempt starts again from here.
            Invoke(correction + "/COLLect/ACQuire", iface + "_COLLect_ACQuire", "OPEN",
                   {QVariant::fromValue<qint32>(1)});
            Invoke(correction + "/COLLect", iface + "_COLLect", "SAVE", {});
        } catch (const std::runtime_error&) {
            QThread::msleep(200);
        }
    }
    for (auto _ : state) {
        const QList<double> values = terms();
        // Also catches the case where all the attempts above ran out without a calibration.
        if (values.size() != 2 * 10001)
            state.SkipWithError("wrong length");
        benchmark::DoNotOptimize(values.data());
    }
    // The correction goes before the point count is set back, so the later benchmarks do not run
    // with it.
    Invoke(correction, iface, "CLEar", {});
    Set(kSweep, "POINts", QVariant::fromValue<qint32>(201));
}
BENCHMARK(BM_CoefficientDataOf10001Points)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Memory commands ---------------------------------------------------------

const QString kStore = QStringLiteral("/org/zl2650/Application/SCPI/MMEMory/STORe");
const QString kLoad = QStringLiteral("/org/zl2650/Application/SCPI/MMEMory/LOAD");

// For commands that take one name as their only argument; the reply carries nothing of use and is
// dropped.
void Put(const QString& path, const QString& interface, const QString& member, const QString& name)
{
    Invoke(path, interface, member, {name});
}

// The whole program in process, set to 4 channels of 8 traces at 10001
// points with a one-port calibration: it writes the state the demo program
// loads, and takes the direct calls.
struct LargeState {
    // Owns the in-process program. The direct benchmarks reach it through zl::MainFrm, so this
    // object has to outlive them.
    std::unique_ptr<zl::test::AppHarness> app;

    LargeState()
    {
        using namespace zl;
        app = std::make_unique<test::AppHarness>();
        app->Start();
        MainFrm->SetChannelLayout(5);
        MainFrm->SetChannelCount(4);
        for (int c = 0; c < 4; ++c) {
            TRangeView& channel = *MainFrm->GetView(c);
            TRange& range = channel.Range();
            range.SetPoints(10001);
            // Made-up data of constant size and steadily turning phase: point 100 holds 0.5 at -1
            // radian in the first parameter and 0.8 at -2 radians in the second.
            for (int i = 0; i < range.PointCount(); ++i) {
                range.Point(i)->SParam[0] = std::polar(0.5, -0.01 * i);
                range.Point(i)->SParam[1] = std::polar(0.8, -0.02 * i);
            }
            TMeasureList& traces = channel.Measurements();
            // Seven additions bring the channel to eight traces. Odd numbers, four of them, become
            // S21 as phase and even ones, three of them, S11 as log magnitude.
            for (int t = 1; t < 8; ++t)
                traces.AddMeasurement(t % 2 ? kMeasS21 : kMeasS11, t % 2 ? kFormatPhase : kFormatLogMag);
            channel.RangePointsChanged();
        }
        // Only the first channel is calibrated, and only after its points are set and filled.
        test::AppHarness::CalibrateUserSet(MainFrm->GetView(0)->Range());
        MainFrm->SetSaveType(1);
        // Held, so that the demo program's sweeps do not share the main
        // thread with the calls timed.
        ScannerModule->Scanner->SetTriggerMode(kTriggerHold);
        // The bus benchmarks load the state by this name, so it has to be written before they run.
        MainFrm->SaveState("large");
    }
};

// Loads the large state first, outside the timing, so that the demo program stores what the
// in-process one holds. The later bus benchmarks work on that state too, so the order of
// registration matters.
void BM_StoreStateOverTheBus(benchmark::State& state)
{
    Put(kLoad, "org.zl2650.ISCPI_MMEMory_LOAD", "STATe", "large");
    for (auto _ : state)
        Put(kStore, "org.zl2650.ISCPI_MMEMory_STORe", "STATe", "bus");
}
BENCHMARK(BM_StoreStateOverTheBus)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same save without the bus; set against the figure above, it shows what the round trip adds.
// Each iteration writes the same name again.
void BM_StoreStateDirect(benchmark::State& state)
{
    for (auto _ : state)
        zl::MainFrm->SaveState("direct");
}
BENCHMARK(BM_StoreStateDirect)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadStateOverTheBus(benchmark::State& state)
{
    // Loads the state over an equal one, so each iteration meets the same conditions.
    for (auto _ : state)
        Put(kLoad, "org.zl2650.ISCPI_MMEMory_LOAD", "STATe", "large");
}
BENCHMARK(BM_LoadStateOverTheBus)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadStateDirect(benchmark::State& state)
{
    // Reads the same name as the bus version, which keeps the two figures comparable.
    for (auto _ : state)
        zl::MainFrm->RecallState("large");
}
BENCHMARK(BM_LoadStateDirect)->Unit(benchmark::kMillisecond)->UseRealTime();

// Relies on the large state that the benchmarks before it loaded into the demo program.
void BM_TraceCsvOf10001PointsOverTheBus(benchmark::State& state)
{
    for (auto _ : state)
        Put(kStore, "org.zl2650.ISCPI_MMEMory_STORe", "FDATa", "trace");
}
BENCHMARK(BM_TraceCsvOf10001PointsOverTheBus)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TraceCsvOf10001PointsDirect(benchmark::State& state)
{
    // Goes straight to the active trace of the active channel.
    for (auto _ : state)
        zl::MainFrm->ActiveView()->Measurements().GetActiveMeasurement()->SaveToCsv("direct");
}
BENCHMARK(BM_TraceCsvOf10001PointsDirect)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 4-channel graph area of the offscreen window as PNG (zlib level 9) and BMP.
void BM_PictureOverTheBus(benchmark::State& state)
{
    // Argument 1 asks for the PNG and 0 for the BMP; the name is all that differs between the two
    // runs.
    const QString name = state.range(0) ? QStringLiteral("shot.png") : QStringLiteral("shot.bmp");
    for (auto _ : state)
        Put(kStore, "org.zl2650.ISCPI_MMEMory_STORe", "IMAGe", name);
    state.SetLabel(state.range(0) ? "png" : "bmp");
}
BENCHMARK(BM_PictureOverTheBus)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
// A marker moved and read back, and the bandwidth figures of the trace, each
// one round trip.
const QString kMarker = QStringLiteral("/org/zl2650/Application/SCPI/CALCulate1/SELected/MARKer1");

void BM_MarkerXPutAndGet(benchmark::State& state)
{
    Set(kMarker, "STATe", true);
    double x = 100e6;
    for (auto _ : state) {
        // Alternates between 200 MHz and 100 MHz, beginning with 200, so each put moves the
        // marker. One iteration is two round trips.
        x = x == 100e6 ? 200e6 : 100e6;
        Set(kMarker, "X", x);
        benchmark::DoNotOptimize(Get(kMarker, "X").toDouble());
    }
    // Switched off again, so that the marker does not add work to the benchmarks that follow.
    Set(kMarker, "STATe", false);
}
BENCHMARK(BM_MarkerXPutAndGet)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BandwidthData(benchmark::State& state)
{
    // The marker is switched on before the loop, so the timing covers only the reads.
    Set(kMarker, "STATe", true);
    for (auto _ : state) {
        const QDBusArgument array = Get(kMarker + "/BWIDth", "DATA").value<QDBusArgument>();
        QList<double> values;
        array >> values;
        if (values.size() != 4)
            state.SkipWithError("wrong length");
        benchmark::DoNotOptimize(values.data());
    }
    Set(kMarker, "STATe", false);
}
BENCHMARK(BM_BandwidthData)->Unit(benchmark::kMillisecond)->UseRealTime();

// Asks the bus whether anyone owns the program's name. The program takes it when its channels are
// ready, so this doubles as the sign that calls can begin.
bool NameOwned()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(kService).value();
}

// Starts the demo program, waits for its name, prepares the large state and only then runs the
// benchmarks. The application object comes first, because the bus connection and the process
// handling need it.
int RunOnPrivateBus(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QProcess program;
    program.setProgram(QStringLiteral(ZL_PROGRAM));
    program.setArguments({QStringLiteral("DemoMode"), QStringLiteral("English")});
    // The program's errors stay visible, while its standard output is thrown away so that it
    // cannot mix with the benchmark report.
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setStandardOutputFile(QProcess::nullDevice());
    program.start();
    // Looks every 100 ms and gives up after about 60 seconds, or at once when the program has
    // ended. On that return the QProcess destructor kills a program that is still running.
    for (int waited = 0; !NameOwned(); waited += 100) {
        if (waited > 60'000 || program.state() == QProcess::NotRunning) {
            std::fprintf(stderr, "the program did not take its bus name\n");
            return 1;
        }
        QThread::msleep(100);
    }
    // Built before any benchmark runs, as the loads need its saved file, and kept until the
    // function returns for the direct calls.
    const LargeState large;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Asks the program to end and gives it up to 20 seconds to do so in an orderly way.
    program.terminate();
    program.waitForFinished(20'000);
    return 0;
}

} // namespace

// Runs twice. The first pass sets up the folders and the marker variable and starts the same
// program again on a private bus; the second finds the variable and runs the benchmarks.
int main(int argc, char** argv)
{
    if (std::getenv("ZL_BENCH_PRIVATE_BUS"))
        return RunOnPrivateBus(argc, argv);
    // Fresh folders for the program, and a bus of our own.
    zl::bench::BenchDir scratch;
    // Mode 0700 matters for the runtime folder, which the XDG rules want open to its owner alone.
    for (const char* name : {"home", "config", "data", "runtime"}) {
        const std::string folder = scratch.path + name;
        ::mkdir(folder.c_str(), 0700);
    }
    ::setenv("ZL2650_HOME", (scratch.path + "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (scratch.path + "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (scratch.path + "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (scratch.path + "runtime").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("ZL_BENCH_PRIVATE_BUS", "1", 1);
    // The environment has to be complete by now, because the rerun and the demo program it starts
    // inherit it. The scratch folder stays in scope during the call.
    return zl::bench::RerunOnPrivateBus(argc, argv);
}
