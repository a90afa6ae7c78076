#pragma once

#include "platform/Errors.h"

#include <string>
#include <string_view>

namespace zl {

class MainLoop;
class TRangeView;

// The main window's channels as the automation tree reaches them. The main
// window's adapter implements it; tests use FakeMainWindowChannels.
class IMainWindowChannels {
public:
    virtual ~IMainWindowChannels() = default;

    // The number of channels shown, 1..4.
    virtual int ChannelCount() const = 0;
    // The channel window of slot 0..3 (shown or not). Throws AbortError 201
    // for any other index.
    virtual TRangeView& GetView(int index) const = 0;
    // The slot of the active channel.
    virtual int ActiveViewIndex() const = 0;
    // Makes a shown channel the active one, as a click on it does.
    virtual void SetActiveChannel(int index) = 0;
    // The layout 0..5 of the graph area; the setter clamps and shrinks the
    // count to what the layout holds.
    virtual int ChannelLayout() const = 0;
    virtual void SetChannelLayout(int layout) = 0;
    // Held to 1..the layout's limit.
    virtual void SetChannelCount(int count) = 0;
    // How many channels the current layout holds.
    virtual int ChannelLimit() const = 0;

    // The Save and Recall keys' operations. A bare file name goes to the
    // operation's folder with its extension.
    virtual void SaveState(const std::string& fileName) = 0;
    virtual void RecallState(const std::string& fileName) = 0;
    // "STAT" or "CST".
    virtual std::string GetSaveTypeText() const = 0;
    // AbortError 205 for a text that begins with no save-type keyword.
    virtual void SetSaveTypeText(std::string_view text) = 0;
    // The instrument's defaults, as the preset key gives them.
    virtual void Preset() = 0;
    // The Touchstone export: type 0 one port, 1 two ports; format 0 RI,
    // 1 MA, 2 DB; the one-port file's parameter (0 S11).
    virtual int TouchstoneType() const = 0;
    virtual int TouchstoneFormat() const = 0;
    virtual int TouchstonePort() const = 0;
    virtual void SetTouchstoneType(int type) = 0;
    virtual void SetTouchstoneFormat(int format) = 0;
    virtual void SetTouchstonePort(int index) = 0;
    // The active channel with the options above.
    virtual void SaveTouchstone(const std::string& fileName) = 0;
    // The graph area as it shows, PNG or BMP by the extension.
    virtual void SavePicture(const std::string& fileName) = 0;

    // --- Print options and printing ------------------------------------------
    // The keyword accessors of the main window's print options.
    virtual std::string GetPrintImageText() const = 0;
    virtual void SetPrintImageText(std::string_view text) = 0;
    virtual std::string GetPrintColorText() const = 0;
    virtual void SetPrintColorText(std::string_view text) = 0;
    virtual bool GetPrintTime() const = 0;
    virtual void SetPrintTime(bool on) = 0;
    // Renders the graph area and prints it at once on the current printer;
    // a failure (no printer) throws.
    virtual void PrintNow() = 0;
    // The loop the window runs on; calls that wait watch the sweep on it.
    virtual MainLoop& Loop() = 0;
};

// The channels; error 0 while the channel windows do not exist.
inline IMainWindowChannels& RequireChannels(IMainWindowChannels* channels)
{
    if (!channels)
        throw AbortError(0, "The channel windows do not exist");
    return *channels;
}

} // namespace zl
