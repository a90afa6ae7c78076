#include "ui/qt/QtBeeper.h"

#include "platform/Beep.h"
#include "tests/ui/qt/XvfbApplication.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib's macros clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace zl {
namespace {

struct Ring {
    int pitch;
    int duration;
};

// Another client of the same X server: it holds the user's bell settings
// and hears every ring of the server's bell with its pitch and length.
class BellListener {
public:
    explicit BellListener(const std::string& display) : display_(XOpenDisplay(display.c_str()))
    {
        int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
        if (!display_ || !XkbQueryExtension(display_, &opcode, &xkbEvent_, &error, &major, &minor))
            throw std::runtime_error("no XKB on " + display);
        XkbSelectEvents(display_, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
        XSync(display_, False);
    }
    ~BellListener() { XCloseDisplay(display_); }
    BellListener(const BellListener&) = delete;
    BellListener& operator=(const BellListener&) = delete;

    void SetUserBell(int pitch, int duration)
    {
        XKeyboardControl control{};
        control.bell_pitch = pitch;
        control.bell_duration = duration;
        XChangeKeyboardControl(display_, KBBellPitch | KBBellDuration, &control);
        XSync(display_, False);
    }

    Ring UserBell()
    {
        XKeyboardState state{};
        XGetKeyboardControl(display_, &state);
        return {static_cast<int>(state.bell_pitch), static_cast<int>(state.bell_duration)};
    }

    // The rings heard within `wait`, Qt's loop running meanwhile so that the
    // application's requests reach the server; a short grace after the first
    // ring catches the rest of the same beep.
    std::vector<Ring> Listen(std::chrono::milliseconds wait)
    {
        using Clock = std::chrono::steady_clock;
        Clock::time_point end = Clock::now() + wait;
        std::vector<Ring> rings;
        while (Clock::now() < end) {
            QCoreApplication::processEvents();
            XSync(display_, False);
            while (XPending(display_) > 0) {
                XkbEvent event;
                XNextEvent(display_, &event.core);
                if (event.type == xkbEvent_ && event.any.xkb_type == XkbBellNotify) {
                    if (rings.empty())
                        end = std::min(end, Clock::now() + std::chrono::milliseconds(300));
                    rings.push_back({event.bell.pitch, event.bell.duration});
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return rings;
    }

private:
    Display* display_;
    int xkbEvent_ = 0;
};

TEST(QtBeeperTest, MissedPointsRingTheServersBellAt880HzFor100msAndTheUsersBellStays)
{
    BellListener server(test::EnsureXcbApplication());
    server.SetUserBell(523, 250);
    QtBeeper beeper;
    SetBeeper(&beeper);

    PlayBeep(12);
    const std::vector<Ring> rings = server.Listen(std::chrono::seconds(5));
    SetBeeper(nullptr);

    ASSERT_FALSE(rings.empty()) << "the bell never rang";
    for (const Ring& ring : rings) {
        EXPECT_EQ(ring.pitch, 880);
        EXPECT_EQ(ring.duration, 100);
    }
    const Ring user = server.UserBell();
    EXPECT_EQ(user.pitch, 523);
    EXPECT_EQ(user.duration, 250);
}

} // namespace
} // namespace zl
