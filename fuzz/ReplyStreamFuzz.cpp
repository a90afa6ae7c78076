// The instrument's byte stream as the reader thread takes it from the IN
// pipe: reads of any length cut into reply records, with resynchronisations
// between them whose echo comes, comes stale or never. The records that
// pass go on to the whole program's sequencer.
//
// An input is a run of reads, each a control byte, a length byte and that
// many bytes. Control bit 0: a resync before the read; bit 1: the read
// starts with the echo of the current resync; bit 2: with the echo of the
// one before it.
#include "acquisition/FakeUsbBackend.h"
#include "acquisition/LinkThreads.h"
#include "acquisition/UsbAccess.h"
#include "fuzz/FuzzProgram.h"
#include "fuzz/FuzzSupport.h"

#include <cstdlib>

using namespace zl;

namespace {

constexpr UsbIds kInstrument{0x1209, 0x2650, 0x0101};
constexpr uint8_t kResync = 1, kEcho = 2, kStaleEcho = 4;

// The scripted instrument as the backend in use, with the reader thread on
// it; both live for one input, so nothing they record outlasts it.
struct Reader {
    TFakeUsbBackend usb;
    IUsbBackend* saved = UsbBackend;
    RecordingSleeper sleeper;
    std::unique_ptr<TInThread> thread;

    Reader()
    {
        UsbBackend = &usb;
        usb.AddDevice(kInstrument);
        usb.SetAutoReply(false);
        thread = std::make_unique<TInThread>(std::string(kDeviceNamePrefix) + "0", TLinkNotices{[] {}, [](int) {}},
                                             sleeper);
    }
    ~Reader()
    {
        thread->Terminate();
        usb.Unplug(0); // the read it waits in returns
        thread.reset();
        UsbBackend = saved;
    }
};

std::string Bytes(const TCmdReply& reply)
{
    return std::string(reinterpret_cast<const char*>(reply.Bytes.data()), reply.Bytes.size());
}

std::string Read(uint8_t control, const std::string& bytes)
{
    return std::string(1, static_cast<char>(control)) + static_cast<char>(bytes.size()) + bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::SeedsOrFuzz([](const std::string& folder) {
        std::string pass; // seven records: a read's length is a byte
        for (uint16_t i = 0; i < 6; ++i)
            pass += Bytes(MakePointReply(i, {TComplex(0.5, 0.1 * i), TComplex(0.01, -0.2), TComplex(1, 0.5)}));
        pass += Bytes(MakeReply(CmdCode::EndOfPass));
        const std::string temperature = Bytes(MakeTemperatureReply(45 * 4));
        fuzz::WriteBytes(folder + "pass.bin", Read(0, pass));
        // A resync whose echo comes after stale replies, then a pass cut mid-record.
        fuzz::WriteBytes(folder + "resync.bin", Read(kResync, pass.substr(0, 96)) + Read(kEcho, pass.substr(0, 100)) +
                                                     Read(0, pass.substr(100)) + Read(0, temperature));
        fuzz::WriteBytes(folder + "stale.bin", Read(kResync | kStaleEcho, pass.substr(0, 64)) + Read(kEcho, pass));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::Program program;
    TFakeScannerLink* link = program.Link();
    if (!link)
        return 0;
    Reader reader;
    uint16_t sequence = 0;
    bool echoed = true; // the reader starts without skipping
    std::vector<TCmdReply> batch;
    for (size_t at = 0; at + 2 <= size;) {
        const uint8_t control = data[at];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        std::vector<uint8_t> bytes;
        if (control & kResync) {
            sequence = reader.thread->NextSequence();
            echoed = false;
        }
        for (const auto& [bit, echo] : {std::pair{kEcho, sequence}, std::pair{kStaleEcho, uint16_t(sequence - 1)}})
            if (control & bit) {
                const TCmdReply record = MakeResyncEcho(echo);
                bytes.insert(bytes.end(), record.Bytes.begin(), record.Bytes.end());
            }
        bytes.insert(bytes.end(), data + at + 2, data + at + 2 + length);
        at += 2 + length;
        for (size_t r = 0; r + kRecordSize <= bytes.size(); r += kRecordSize) {
            const TCmdReply record = ReplyFromBytes(std::span(bytes).subspan(r, kRecordSize));
            echoed = echoed || (record.Code() == CmdCode::Resync && record.Word1() == sequence);
        }
        reader.usb.QueueRead(0, std::move(bytes));
        if (!reader.usb.WaitForReadsTaken(0))
            std::abort(); // the reader hangs
        batch.clear();
        // Until the echo of the current resync has come, nothing may pass.
        if (reader.thread->TakeReplies(batch) && !echoed)
            std::abort();
        link->Reply(batch);
    }
    program.loop.PumpFor(20);
    program.Forget();
    return 0;
}
