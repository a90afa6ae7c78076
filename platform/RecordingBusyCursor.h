#pragma once

#include "platform/BusyCursor.h"

#include <string>
#include <vector>

namespace zl {

// A busy cursor for tests: installed for its lifetime, it records every
// "show" and "restore" and whether the hourglass stands now.
class RecordingBusyCursor final : public IBusyCursor {
public:
    RecordingBusyCursor() { SetBusyCursor(this); }
    ~RecordingBusyCursor() override { SetBusyCursor(nullptr); }
    RecordingBusyCursor(const RecordingBusyCursor&) = delete;
    RecordingBusyCursor& operator=(const RecordingBusyCursor&) = delete;

    void Show() override
    {
        events.push_back("show");
        showing = true;
    }
    void Restore() override
    {
        events.push_back("restore");
        showing = false;
    }

    std::vector<std::string> events;
    bool showing = false;
};

} // namespace zl
