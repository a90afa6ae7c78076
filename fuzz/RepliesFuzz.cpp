// Reply records from the instrument taken by the sequencer of the whole
// program and carried to the points and traces of the running sweep.
#include "fuzz/FuzzProgram.h"
#include "fuzz/FuzzSupport.h"

#include <cstring>

using namespace zl;

namespace {

// A record: its code, then three receiver values as little-endian words.
std::string Record(uint16_t code, int level)
{
    TRecordBytes bytes{};
    bytes[0] = static_cast<uint8_t>(code);
    bytes[1] = static_cast<uint8_t>(code >> 8);
    for (size_t i = 4; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(level * 17 + i * 29);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::SeedsOrFuzz([](const std::string& folder) {
        std::string pass;
        for (uint16_t i = 0; i < 201; ++i)
            pass += Record(i, i);
        pass += Record(CmdCode::EndOfPass, 0);
        fuzz::WriteBytes(folder + "pass.bin", pass);
        fuzz::WriteBytes(folder + "few.bin", Record(0, 3) + Record(1, 4) + Record(200, 5));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::Program program;
    TFakeScannerLink* link = program.Link();
    if (!link)
        return 0;
    std::vector<TCmdReply> replies;
    for (size_t at = 0; at + kRecordSize <= size; at += kRecordSize) {
        TCmdReply reply;
        std::memcpy(reply.Bytes.data(), data + at, kRecordSize);
        replies.push_back(reply);
    }
    link->Reply(replies);
    program.loop.PumpFor(20);
    program.Forget();
    return 0;
}
