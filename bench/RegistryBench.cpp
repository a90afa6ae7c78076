// The registry stand-in with a large registry.ini, as the program meets it.
// The file holds the kit number ("CalKitNumber=5") and 1.9e7 other keys,
// 256 MB, either in the program's own section or in a section of their own,
// then one more section; the first shape again dated a year ahead of the
// clock (as another program may leave it); beside them, no file at all. Timed: the reads the
// start makes and the kit number write of a standard measurement, in
// process; and over a private session bus (the benchmark runs itself again
// under dbus-run-session), the demo program's start until its bus name
// appears, and a standard measured over the bus (which writes the kit
// number), each with fresh folders.
#include "bench/BenchDir.h"
#include "bench/PrivateBus.h"
#include "model/IniRegistry.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace zl;

enum Shape { kNoFile, kKeysInProgramSection, kKeysOfTheirOwn, kDatedAhead };
constexpr int kKeys = 19'000'000;
constexpr const char* kKeyPath = "\\Software\\zl2650";

const char* ShapeName(int shape)
{
    switch (shape) {
    case kNoFile: return "no file";
    case kKeysInProgramSection: return "256 MB, keys in [Software\\zl2650]";
    case kDatedAhead: return "256 MB, keys in [Software\\zl2650], dated a year ahead";
    default: return "256 MB, keys in a section of their own";
    }
}

// The files, made once in the benchmark's folder.
std::string g_folder;

std::string ShapeFile(int shape)
{
    const std::string path = g_folder + "registry-" + std::to_string(shape) + ".ini";
    if (shape == kNoFile || ::access(path.c_str(), F_OK) == 0)
        return path;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path);
    std::fputs("[Software\\zl2650]\r\nCalKitNumber=5\r\n", f);
    if (shape == kKeysOfTheirOwn)
        std::fputs("\r\n[Other]\r\n", f);
    for (int k = 0; k < kKeys; ++k)
        std::fprintf(f, "Key%07d=1\r\n", k);
    std::fputs("\r\n[Last]\r\nx=1\r\n", f);
    std::fclose(f);
    if (shape == kDatedAhead) {
        timespec times[2] = {{0, UTIME_OMIT}, {}};
        ::clock_gettime(CLOCK_REALTIME, &times[1]);
        times[1].tv_sec += 365 * 24 * 3600;
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
    return path;
}

// A copy of the shape's file at `path` that the program may replace. The
// link is a change of the file: it is given time to settle, as a user's
// file has had.
void PlaceFile(int shape, const std::string& path)
{
    ::unlink(path.c_str());
    if (shape == kNoFile)
        return;
    if (::link(ShapeFile(shape).c_str(), path.c_str()) != 0)
        throw std::runtime_error("cannot link " + path);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

// The program's reads from its start, in their order: the language, the
// power meter's libraries, the kit number.
void StartReads(IniRegistry& registry)
{
    const auto user = RegistryHive::CurrentUser;
    const auto machine = RegistryHive::LocalMachine;
    if (!registry.ReadString(machine, kKeyPath, "Language"))
        benchmark::DoNotOptimize(registry.ReadString(user, kKeyPath, "Language"));
    for (const char* name : {"VisaLibrary", "PowerSensorLibrary"})
        if (!registry.ReadString(user, kKeyPath, name))
            benchmark::DoNotOptimize(registry.ReadString(machine, kKeyPath, name));
    benchmark::DoNotOptimize(registry.ReadString(user, kKeyPath, "CalKitNumber"));
}

void BM_StartReads(benchmark::State& state)
{
    const int shape = static_cast<int>(state.range(0));
    const std::string user = g_folder + "in-process.ini";
    PlaceFile(shape, user);
    for (auto _ : state) {
        IniRegistry registry(g_folder + "no-machine.ini", user);
        StartReads(registry);
    }
    state.SetLabel(ShapeName(shape));
}
BENCHMARK(BM_StartReads)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// After the start's reads, the kit number written as each standard
// measurement does: the value the file holds (range(1) = 1) or a new one.
void BM_KitNumberWrite(benchmark::State& state)
{
    const int shape = static_cast<int>(state.range(0));
    const bool same = state.range(1) != 0;
    const std::string user = g_folder + "in-process.ini";
    PlaceFile(shape, user);
    IniRegistry registry(g_folder + "no-machine.ini", user);
    StartReads(registry);
    int kit = 5;
    for (auto _ : state) {
        if (!same)
            kit = kit == 5 ? 6 : 5;
        registry.WriteString(RegistryHive::CurrentUser, kKeyPath, "CalKitNumber", std::to_string(kit));
    }
    state.SetLabel(std::string(ShapeName(shape)) + (same ? ", the value it holds" : ", a new value"));
}
BENCHMARK(BM_KitNumberWrite)
    ->ArgsProduct({{1, 2, 3}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

// ---- The demo program over the bus -------------------------------------------

const QString kService = QStringLiteral("org.zl2650.Application");
const QString kRoot = QStringLiteral("/org/zl2650/Application");
const QString kCorrection = kRoot + QStringLiteral("/SCPI/SENSe1/CORRection");
const QString kCorrectionInterface = QStringLiteral("org.zl2650.ISCPI_SENSe_CORRection");

bool NameOwned()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(kService).value();
}

QDBusMessage Invoke(const QString& path, const QString& interface, const QString& member, const QVariantList& args)
{
    QDBusMessage m = QDBusMessage::createMethodCall(kService, path, interface, member);
    m.setArguments(args);
    QDBusMessage reply = QDBusConnection::sessionBus().call(m, QDBus::Block, 600'000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw std::runtime_error(reply.errorMessage().toStdString());
    return reply;
}

bool Ready()
{
    return Invoke(kRoot, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                  {QString(), QStringLiteral("Ready")})
        .arguments()
        .at(0)
        .value<QDBusVariant>()
        .variant()
        .toBool();
}

// The demo program with fresh folders and the shape's registry.ini.
class DemoProgram {
public:
    explicit DemoProgram(int shape)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"home", "config", "data", "runtime"}) {
            const std::string folder = dir_.path + name;
            ::mkdir(folder.c_str(), 0700);
        }
        ::mkdir((dir_.path + "config/zl2650").c_str(), 0700);
        PlaceFile(shape, dir_.path + "config/zl2650/registry.ini");
        env.insert("ZL2650_HOME", QString::fromStdString(dir_.path + "home"));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(dir_.path + "config"));
        env.insert("XDG_DATA_HOME", QString::fromStdString(dir_.path + "data"));
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(dir_.path + "runtime"));
        env.insert("ZL2650_MACHINE_REGISTRY", QString::fromStdString(dir_.path + "machine.ini"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program_.setProcessEnvironment(env);
        // Another build of the program may be given, to compare.
        const char* other = std::getenv("ZL_BENCH_PROGRAM");
        program_.setProgram(QString::fromLocal8Bit(other && *other ? other : ZL_PROGRAM));
        program_.setArguments({QStringLiteral("DemoMode"), QStringLiteral("English")});
        program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program_.setStandardOutputFile(QProcess::nullDevice());
    }
    ~DemoProgram()
    {
        program_.terminate();
        if (!program_.waitForFinished(60'000)) {
            program_.kill();
            program_.waitForFinished();
        }
    }
    DemoProgram(const DemoProgram&) = delete;
    DemoProgram& operator=(const DemoProgram&) = delete;

    // Seconds from the start until the bus name is taken.
    double Start()
    {
        QElapsedTimer clock;
        clock.start();
        program_.start();
        while (!NameOwned()) {
            if (clock.elapsed() > 600'000 || program_.state() == QProcess::NotRunning)
                throw std::runtime_error("the program did not take its bus name");
            QThread::msleep(10);
        }
        return clock.nsecsElapsed() * 1e-9;
    }

private:
    bench::BenchDir dir_;
    QProcess program_;
};

void BM_StartToBusName(benchmark::State& state)
{
    const int shape = static_cast<int>(state.range(0));
    ShapeFile(shape);
    for (auto _ : state) {
        DemoProgram program(shape);
        state.SetIterationTime(program.Start());
    }
    state.SetLabel(ShapeName(shape));
}
BENCHMARK(BM_StartToBusName)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();

// An open measured for a response calibration, once the instrument is ready.
void BM_StandardMeasurementOverTheBus(benchmark::State& state)
{
    const int shape = static_cast<int>(state.range(0));
    DemoProgram program(shape);
    program.Start();
    QElapsedTimer waited;
    waited.start();
    while (!Ready() && waited.elapsed() < 120'000)
        QThread::msleep(100);
    const QString collect = kCorrection + QStringLiteral("/COLLect");
    const QString collectInterface = kCorrectionInterface + QStringLiteral("_COLLect");
    Invoke(collect + QStringLiteral("/METHod/RESPonse"), collectInterface + QStringLiteral("_METHod_RESPonse"),
           QStringLiteral("OPEN"), {QVariant::fromValue<qint32>(1)});
    for (auto _ : state)
        Invoke(collect + QStringLiteral("/ACQuire"), collectInterface + QStringLiteral("_ACQuire"),
               QStringLiteral("OPEN"), {QVariant::fromValue<qint32>(1)});
    state.SetLabel(ShapeName(shape));
}
BENCHMARK(BM_StandardMeasurementOverTheBus)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

int RunOnPrivateBus(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    g_folder = std::getenv("ZL_BENCH_FOLDER");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("ZL_BENCH_PRIVATE_BUS"))
        return RunOnPrivateBus(argc, argv);
    zl::bench::BenchDir scratch;
    ::setenv("ZL_BENCH_FOLDER", scratch.path.c_str(), 1);
    ::setenv("ZL_BENCH_PRIVATE_BUS", "1", 1);
    return zl::bench::RerunOnPrivateBus(argc, argv);
}
