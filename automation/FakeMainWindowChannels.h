/*
 * Keeps the state behind IMainWindowChannels in public fields, so a test can drive automation code
 * through the interface and then inspect or preset the outcome. The channel layout limits the
 * channel count, and the count bounds the active index, so the setters clamp again in that order.
 * File and print requests reach no disk or printer; they leave a log entry or raise a counter.
 */
#pragma once

#include "automation/AutoErrors.h"
#include "automation/MainWindowChannels.h"
#include "model/FObject.h"
#include "traces/RangeView.h"
#include "ui/ChannelLayout.h"
#include "ui/PrintOptions.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace zl {

// Four real channel windows for tests and benchmarks, created on `loop`
// with `rangeOwner` as the owner of their ranges (the scanner, or null).
class FakeMainWindowChannels final : public IMainWindowChannels {
public:
    explicit FakeMainWindowChannels(MainLoop& loop, TFObject* rangeOwner = nullptr) : loop_(loop)
    {
        // Fills every slot up front, since GetView dereferences a slot without a null test.
        for (auto& view : views_)
            view = CreateOwned<TRangeView>(loop, rangeOwner);
    }

    int ChannelCount() const override { return channelCount; }
    TRangeView& GetView(int index) const override
    {
        // The bound is the four views that exist, not channelCount: index 3 works while one
        // channel is shown, and 4 or -1 throws.
        if (index < 0 || index >= static_cast<int>(views_.size()))
            throw ScpiError(kErrChannelIndex);
        return *views_[static_cast<size_t>(index)];
    }
    int ActiveViewIndex() const override { return activeView; }
    void SetActiveChannel(int index) override
    {
        // Unlike GetView, an index outside the shown channels is ignored and the old one stays.
        if (index >= 0 && index < channelCount)
            activeView = index;
    }

    int ChannelLayout() const override { return channelLayout; }
    void SetChannelLayout(int layout) override
    {
        channelLayout = std::clamp(layout, 0, kChannelLayouts - 1);
        // The new layout may allow fewer channels, so the current count is passed through its
        // clamp again, which also corrects activeView.
        SetChannelCount(channelCount);
    }
    void SetChannelCount(int count) override
    {
        channelCount = std::clamp(count, 1, ChannelLimit());
        // Keeps activeView below the count: with activeView 3, cutting the count to 2 moves it to
        // 1.
        activeView = std::min(activeView, channelCount - 1);
    }
    int ChannelLimit() const override { return ChannelLimitOf(channelLayout); }

    int channelCount = 1;
    int activeView = 0;
    int channelLayout = 0;

    // The file operations are recorded as "SaveState:name" and so on.
    void SaveState(const std::string& fileName) override { files.push_back("SaveState:" + fileName); }
    void RecallState(const std::string& fileName) override { files.push_back("RecallState:" + fileName); }
    std::string GetSaveTypeText() const override { return saveTypeText; }
    void SetSaveTypeText(std::string_view text) override { saveTypeText = text; }
    void Preset() override { ++presets; }
    int TouchstoneType() const override { return touchType; }
    int TouchstoneFormat() const override { return touchFormat; }
    int TouchstonePort() const override { return touchPort; }
    void SetTouchstoneType(int type) override { touchType = type; }
    void SetTouchstoneFormat(int format) override { touchFormat = format; }
    void SetTouchstonePort(int index) override { touchPort = index; }
    void SaveTouchstone(const std::string& fileName) override { files.push_back("SaveTouchstone:" + fileName); }
    void SavePicture(const std::string& fileName) override { files.push_back("SavePicture:" + fileName); }

    // One log for saves, recalls, Touchstone files and pictures, in call order, so a test can
    // check their sequence too.
    std::vector<std::string> files;
    std::string saveTypeText = "STAT";
    int presets = 0;
    int touchType = 0;
    int touchFormat = 0;
    int touchPort = 0;

    std::string GetPrintImageText() const override { return PrintImageText(printInverted); }
    void SetPrintImageText(std::string_view text) override
    {
        // Text that does not parse leaves the setting as it was, without an error; the print color
        // does the same.
        printInverted = ParsePrintImageText(text).value_or(printInverted);
    }
    std::string GetPrintColorText() const override { return PrintColorText(printColor); }
    void SetPrintColorText(std::string_view text) override
    {
        printColor = ParsePrintColorText(text).value_or(printColor);
    }
    bool GetPrintTime() const override { return printTime; }
    void SetPrintTime(bool on) override { printTime = on; }
    // Counts the prints; a failure text set makes them fail.
    void PrintNow() override
    {
        // Thrown before the count, so a failed print does not show in prints.
        if (!printFailure.empty())
            throw AbortError(0, printFailure);
        ++prints;
    }
    MainLoop& Loop() override { return loop_; }

    int printColor = kPrintBlackWhite;
    bool printInverted = true;
    bool printTime = true;
    std::string printFailure;
    int prints = 0;

private:
    MainLoop& loop_;
    std::array<FOwned<TRangeView>, 4> views_;
};

} // namespace zl
