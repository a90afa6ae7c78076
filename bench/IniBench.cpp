// Load and save of a large settings store: one 4 MB hex line (a calibration
// block) and 20,000 keys in 100 sections.
#include "bench/BenchDir.h"
#include "model/FastIni.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string BenchFolder()
{
    // Kept until the process ends, so the file BenchFile writes once stays available to every case
    // that loads it.
    static zl::bench::BenchDir dir;
    return dir.path;
}

void Fill(zl::TFastIni& ini)
{
    std::vector<uint8_t> block(2 * 1024 * 1024);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(i * 7 + 3);
    ini.WriteBinaryStream("Calibration", "Data", block);
    for (int s = 0; s < 100; ++s)
        for (int k = 0; k < 200; ++k)
            ini.WriteFloat("Section" + std::to_string(s), "Key" + std::to_string(k), s * 1000.0 + k / 7.0);
}

const std::string& BenchFile()
{
    // Filled and saved on the first call only; later callers get the path of the finished file.
    static std::string path = [] {
        std::string p = BenchFolder() + "large.cfg";
        zl::TFastIni ini(p);
        Fill(ini);
        ini.UpdateFile();
        return p;
    }();
    return path;
}

void BM_IniLoad(benchmark::State& state)
{
    // Fetched before the loop, so that creating the file is not timed.
    const std::string& path = BenchFile();
    for (auto _ : state) {
        zl::TFastIni ini(path);
        benchmark::DoNotOptimize(ini.ReadString("Section0", "Key0", ""));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
}

void BM_IniLoadAndReadAllKeys(benchmark::State& state)
{
    const std::string& path = BenchFile();
    for (auto _ : state) {
        zl::TFastIni ini(path);
        double sum = 0;
        for (int s = 0; s < 100; ++s)
            for (int k = 0; k < 200; ++k)
                sum += ini.ReadFloat("Section" + std::to_string(s), "Key" + std::to_string(k), 0);
        std::vector<uint8_t> block;
        ini.ReadBinaryStream("Calibration", "Data", block);
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(block.data());
    }
}

void BM_IniFillAndSave(benchmark::State& state)
{
    std::string path = BenchFolder() + "saved.cfg";
    for (auto _ : state) {
        zl::TFastIni ini(std::string{});
        // A constructor given this path would load what the previous pass saved, as BM_IniLoad
        // relies on. The path is therefore set afterwards.
        ini.Rename(path, false);
        Fill(ini);
        ini.UpdateFile();
    }
}

// One section of 40,000 keys of 32 characters read from text. Arg 1: names
// whose two 16-byte halves are equal, which all share the rotate-and-XOR hash.
void BM_IniSection40000Keys(benchmark::State& state)
{
    const bool colliding = state.range(0) != 0;
    std::string text = "[S]\n";
    for (int i = 0; i < 40000; ++i) {
        std::string half = std::to_string(i);
        // Pads the number on the left to 16 characters: 39999 becomes eleven k's and five digits.
        // A number longer than 16 digits would make the unsigned subtraction wrap.
        half.insert(0, 16 - half.size(), 'k');
        text += half + (colliding ? half : std::string("ordinary.name.16")) + "=" + std::to_string(i) + "\n";
    }
    // The name the loop makes for i = 39999, written out by hand; it must change with the count or
    // the padding.
    const std::string last = colliding ? "kkkkkkkkkkk39999kkkkkkkkkkk39999" : "kkkkkkkkkkk39999ordinary.name.16";
    for (auto _ : state) {
        zl::TFastIni ini;
        ini.SetText(text);
        benchmark::DoNotOptimize(ini.ReadInteger("S", last, 0));
    }
}

BENCHMARK(BM_IniLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IniSection40000Keys)->ArgName("colliding")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IniLoadAndReadAllKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IniFillAndSave)->Unit(benchmark::kMillisecond);

} // namespace
