#pragma once

#include "platform/MainLoop.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>

namespace zl {

// The lifetime of a program the bus started for a client: once every client
// that called has left the bus and no call came for the grace time, the
// program is asked to quit. A program nobody has called yet keeps running.
// Main thread only.
class TClientTracker {
public:
    static constexpr int64_t kGraceMs = 10'000;

    TClientTracker(MainLoop& loop, std::function<void()> quit, int64_t graceMs = kGraceMs);
    ~TClientTracker();
    TClientTracker(const TClientTracker&) = delete;
    TClientTracker& operator=(const TClientTracker&) = delete;

    // A call from the client with this unique bus name.
    void CallFrom(const std::string& client);
    // The bus reports that the client left.
    void ClientLeft(const std::string& client);

    const std::set<std::string>& Clients() const { return clients_; }

private:
    void StopGrace();
    void GraceOver();

    MainLoop& loop_;
    std::function<void()> quit_;
    int64_t graceMs_;
    std::set<std::string> clients_;
    TimerId grace_ = 0;
    bool quitting_ = false;
    Lifetime lifetime_;
};

} // namespace zl
