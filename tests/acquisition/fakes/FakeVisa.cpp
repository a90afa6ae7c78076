// A stand-in VISA library: an R&S NRVS on GPIB that answers the readings a
// test queues. Exports the VISA calls the power meter uses and fake_visa_*
// controls.
#include "FakeLibraryLog.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>

namespace {

using ViStatus = int32_t;
using ViSession = uint32_t;
using ViAttrState = uint64_t;

// The one status for every failure, whichever function was told to fail.
constexpr ViStatus kError = -1073807339; // VI_ERROR_TMO
// The two handles differ, so the log shows which object a call such as viClose was given.
constexpr ViSession kResourceManager = 1;
constexpr ViSession kSession = 2;

zl::fake::LibraryState state;
std::deque<std::string> replies;

ViStatus Result(bool fail)
{
    return fail ? kError : 0;
}

} // namespace

extern "C" {

ViStatus viOpenDefaultRM(ViSession* rm)
{
    *rm = kResourceManager;
    return Result(state.Call("viOpenDefaultRM"));
}

ViStatus viOpen(ViSession rm, const char* resource, uint32_t mode, uint32_t timeout, ViSession* vi)
{
    *vi = kSession;
    return Result(state.Call("viOpen", std::to_string(rm) + " " + resource + " " + std::to_string(mode) + " " +
                                           std::to_string(timeout)));
}

ViStatus viWrite(ViSession vi, const unsigned char* buffer, uint32_t count, uint32_t* written)
{
    // The buffer is taken by its count and needs no terminating NUL.
    const std::string text(reinterpret_cast<const char*>(buffer), count);
    if (written)
        *written = count;
    return Result(state.Call("viWrite", std::to_string(vi) + " " + zl::fake::Escaped(text)));
}

ViStatus viRead(ViSession vi, unsigned char* buffer, uint32_t count, uint32_t* read)
{
    *read = 0;
    // The call comes first in the condition, so a read is logged even when it fails. An empty
    // queue times out like a silent instrument, and a forced failure leaves the queued replies in
    // place.
    if (state.Call("viRead", std::to_string(vi) + " " + std::to_string(count)) || replies.empty())
        return kError;
    const std::string reply = replies.front();
    // The whole reply leaves the queue, even if the buffer takes only part of it: ten bytes read
    // with a count of 4 give four, and the next read starts on the next reply.
    replies.pop_front();
    *read = static_cast<uint32_t>(std::min<size_t>(reply.size(), count));
    std::memcpy(buffer, reply.data(), *read);
    return 0;
}

ViStatus viSetAttribute(ViSession vi, uint32_t attribute, ViAttrState value)
{
    // Eight digits from the highest nibble down, without a terminator, hence the explicit length
    // below; 0x1A is logged as 0000001a.
    char hex[16];
    const char* digits = "0123456789abcdef";
    for (int i = 0; i < 8; ++i)
        hex[i] = digits[(attribute >> (28 - 4 * i)) & 15];
    return Result(state.Call("viSetAttribute", std::to_string(vi) + " " + std::string(hex, 8) + " " +
                                                   std::to_string(value)));
}

ViStatus viGpibControlREN(ViSession vi, uint16_t mode)
{
    return Result(state.Call("viGpibControlREN", std::to_string(vi) + " " + std::to_string(mode)));
}

ViStatus viClose(ViSession object)
{
    return Result(state.Call("viClose", std::to_string(object)));
}

void fake_visa_reset()
{
    state.Clear();
    replies.clear();
}

void fake_visa_fail(const char* function)
{
    // The name is the exported one, such as viRead, and it keeps failing until the reset.
    state.failing.insert(function);
}

void fake_visa_push_reply(const char* text)
{
    replies.emplace_back(text);
}

// A reply of any bytes, NULs included.
void fake_visa_push_bytes(const char* bytes, size_t size)
{
    replies.emplace_back(bytes, size);
}

const char* fake_visa_log()
{
    // The pointer holds only until the next logged call or reset, which may move or empty the
    // string.
    return state.log.c_str();
}

} // extern "C"
