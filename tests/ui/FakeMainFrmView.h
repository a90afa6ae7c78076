/*
 * Records in plain public members what the main window's logic asks of its view, so a test can
 * compare them without a real window. Most setters overwrite the last value under a cell, page,
 * key or channel index, while progress, deleted menu items, soft key presses and the text log grow
 * in call order. A few members work the other way: a test sets shownPage, client, nested,
 * limitTables or OnClose, and the logic gets them back through the interface. Status cells can be
 * reached by enum or by control name, and both routes end in the same cells array.
 */
#pragma once

#include "ui/MainFrmView.h"

#include <array>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace zl::test {

// The window as the main window's logic leaves it: cell texts and states,
// channel frames, pages and keys touched, in the order things happened.
class FakeMainFrmView final : public IMainFrmView {
public:
    // A cell starts visible and without a warning, so a test that expects it hidden proves that
    // the logic hid it. Channels start the other way round, invisible.
    struct Cell {
        std::string text;
        bool warning = false;
        bool visible = true;
        std::string hint;
    };
    struct Channel {
        bool visible = false;
        TColor color = 0;
        TRect bounds;
    };

    void SetCaption(const std::string& text) override { caption = text; }
    void SetCellText(TStatusCell cell, const std::string& text) override { cells[Index(cell)].text = text; }
    void SetCellWarning(TStatusCell cell, bool warning) override { cells[Index(cell)].warning = warning; }
    void SetCellVisible(TStatusCell cell, bool visible) override { cells[Index(cell)].visible = visible; }
    void SetCellHint(TStatusCell cell, const std::string& text) override { cells[Index(cell)].hint = text; }
    void ArrangeStatusBar() override { ++arranged; }
    void SetProgress(int position) override { progress.push_back(position); }
    std::string FormatDateTime(const LocalTime& t) override
    {
        // Numbers are written without leading zeros and seconds are left out: day 3, month 5, year
        // 2024, hour 9, minute 5 gives "3.5.2024 9:5".
        return std::to_string(t.day) + "." + std::to_string(t.month) + "." + std::to_string(t.year) + " " +
               std::to_string(t.hour) + ":" + std::to_string(t.minute);
    }
    // Counts add up over calls, starting from 0 for a new page: removing 2 keys and then 1 leaves
    // 3.
    void RemoveLastKeys(const std::string& page, int count) override { removedKeys[page] += count; }
    void DeleteMenuItems(const std::vector<std::string>& names) override
    {
        deletedMenuItems.insert(deletedMenuItems.end(), names.begin(), names.end());
    }
    void SetMenuChecked(const std::string& item, bool checked) override { menuChecked[item] = checked; }
    void ShowPage(const std::string& page) override { log.push_back("show " + page); }
    void ReturnFromPage(const std::string& page) override { log.push_back("return " + page); }
    // Answers from shownPage alone. ShowPage and ReturnFromPage write to the log without touching
    // it, so a test has to set shownPage itself.
    bool IsPageShown(const std::string& page) const override { return page == shownPage; }
    void SetTitleSubCaption(const std::string& page, const std::string& text) override { titleSubCaptions[page] = text; }
    void SetKeySubCaption(const std::string& key, const std::string& text) override { keySubCaptions[key] = text; }
    void SetKeyShortSubCaption(const std::string& key, const std::string& text) override
    {
        keyShortSubCaptions[key] = text;
    }
    void CheckKeyByTag(const std::string& page, int tag) override
    {
        // A page has a checked key again, so it leaves noKey. An entry in checkedPositions stays,
        // because tag and position are recorded independently.
        checkedTags[page] = tag;
        noKey.erase(page);
    }
    void PressKey(const std::string& key) override { log.push_back("press " + key); }
    void SetKeyCaption(const std::string& key, const std::string& text) override { keyCaptions[key] = text; }
    void SetKeyChecked(const std::string& key, bool on) override { keyChecked[key] = on; }
    void SetKeyEnabled(const std::string& key, bool on) override { keyEnabled[key] = on; }
    void CheckKeyAt(const std::string& page, int position) override
    {
        checkedPositions[page] = position;
        noKey.erase(page);
    }
    void CheckNoKey(const std::string& page) override
    {
        // Both records go, so a page in noKey has neither a tag nor a position until a later check
        // call adds one.
        checkedTags.erase(page);
        checkedPositions.erase(page);
        noKey.insert(page);
    }
    void SetMenuEnabled(const std::string& item, bool on) override { menuEnabled[item] = on; }
    // Cells by the names of their label ("lbReady") and panel ("bReady").
    void SetLabelText(const std::string& label, const std::string& text) override
    {
        // A name that matches no status cell throws from Named, so a misspelt label fails the test
        // instead of creating a new entry.
        cells[Named(label, "lb")].text = text;
    }
    void SetPanelVisible(const std::string& panel, bool visible) override { cells[Named(panel, "b")].visible = visible; }
    void FocusSoftKeys() override { log.push_back("focus"); }
    void PressSoftKey(int position) override { pressedPositions.push_back(position); }
    TRect GraphClientRect() override { return client; }
    void CreateChannelWindow(int index, TRangeView& channel) override
    {
        // Keeps the address without owning the channel, which must outlive its use here or be
        // released through FreeChannelWindow. An index outside the slots throws std::out_of_range;
        // a negative one does too, since the cast turns it into a huge size_t.
        windows.at(static_cast<size_t>(index)) = &channel;
    }
    void FreeChannelWindow(int index) override { windows.at(static_cast<size_t>(index)) = nullptr; }
    void SetChannelVisible(int index, bool visible) override { channels.at(static_cast<size_t>(index)).visible = visible; }
    void SetChannelColor(int index, TColor color) override { channels.at(static_cast<size_t>(index)).color = color; }
    void SetChannelBounds(int index, const TRect& bounds) override
    {
        channels.at(static_cast<size_t>(index)).bounds = bounds;
    }
    TRect WindowBounds() override { return windowBounds; }
    void SetWindowBounds(const TRect& bounds) override { windowBounds = bounds; }
    void Close() override
    {
        // Counted before the callback runs, so OnClose already sees the new number.
        ++closes;
        if (OnClose)
            OnClose();
    }
    bool InNestedLoop() override { return nested; }
    // Slot 0 is the limit grid and slot 1 the ripple grid; each is null until a test fills it.
    ILimitTableView* LimitTable(bool ripple) override { return limitTables[ripple ? 1 : 0]; }

    const Cell& At(TStatusCell cell) const { return cells[Index(cell)]; }

    std::string caption;
    std::array<Cell, kStatusCellCount> cells{};
    int arranged = 0;
    std::vector<int> progress;
    std::map<std::string, int> removedKeys;
    std::vector<std::string> deletedMenuItems;
    std::map<std::string, bool> menuChecked;
    std::map<std::string, std::string> titleSubCaptions;
    std::map<std::string, std::string> keySubCaptions;
    std::map<std::string, std::string> keyShortSubCaptions;
    std::map<std::string, int> checkedTags;
    std::map<std::string, int> checkedPositions;
    std::set<std::string> noKey; // pages left without a checked key
    std::map<std::string, std::string> keyCaptions;
    // Reading a missing name with [] inserts false, so false can also mean that the logic never
    // set it.
    std::map<std::string, bool> keyChecked, keyEnabled, menuEnabled;
    std::vector<int> pressedPositions;
    // Shown and left pages, pressed keys and soft key focus share this one sequence. Soft key
    // positions go to pressedPositions, so their order relative to these entries is not kept.
    std::vector<std::string> log;
    std::string shownPage; // the page IsPageShown answers for
    std::array<Channel, kChannelSlots> channels{};
    std::array<TRangeView*, kChannelSlots> windows{}; // the channels with a window
    TRect client{0, 0, 640, 480};
    TRect windowBounds{100, 50, 900, 650};
    int closes = 0;
    std::function<void()> OnClose;
    bool nested = false;
    std::array<ILimitTableView*, 2> limitTables{}; // the limit and the ripple grid, when a test gives them

private:
    // No range check: the value must be a real cell below kStatusCellCount.
    static size_t Index(TStatusCell cell) { return static_cast<size_t>(cell); }
    static size_t Named(const std::string& name, std::string_view prefix)
    {
        // Strips the prefix and compares the rest with each cell's name: "lbReady" with "lb"
        // leaves "Ready", as does "bReady" with "b". The prefix is tested first, so substr is
        // never called past the end of a short name.
        for (int i = 0; i < kStatusCellCount; ++i)
            if (name.starts_with(prefix) && name.substr(prefix.size()) == StatusCellName(static_cast<TStatusCell>(i)))
                return static_cast<size_t>(i);
        throw std::invalid_argument("no status cell " + name);
    }
};

} // namespace zl::test
