/*
 * Stands in for the plot's editors in tests: each call is stored or counted and nothing is shown,
 * so a test can trigger an action on the plot and then inspect what it asked for.
 */
#pragma once

#include "display/plane/PlotEditors.h"

#include <vector>

namespace zl::test {

// Records what the plot opens.
struct FakePlotEditors final : IPlotEditors {
    // Shared by the number editor and the keypad; Keypad tells them apart.
    struct Number {
        TRect Anchor;
        TColor Color = 0;
        TValueEditing Editing;
        bool Keypad = false;
        TEditorGrowth Growth = TEditorGrowth::Centre;
    };
    struct Text {
        TRect Anchor;
        TColor Color = 0;
        std::string Value;
        // Kept and not called, so recording an editor changes no text by itself.
        TOnSetText OnSetText;
    };
    // Each kind has its own list, so the order between different kinds is not recorded.
    std::vector<TPlotList> Lists;
    std::vector<Number> Numbers;
    std::vector<Text> Texts;
    int SegmentTableShown = 0;
    int SegmentTableLeft = 0;

    void OpenList(TPlotList list) override { Lists.push_back(std::move(list)); }
    void OpenNumberEditor(const TRect& anchor, TColor color, TValueEditing editing, TEditorGrowth growth) override
    {
        Numbers.push_back({anchor, color, std::move(editing), false, growth});
    }
    void OpenKeypad(const TRect& anchor, TValueEditing editing) override
    {
        // A keypad request brings no colour or growth; 0 and Centre are fillers.
        Numbers.push_back({anchor, 0, std::move(editing), true});
    }
    void OpenTextEditor(const TRect& anchor, TColor color, const std::string& text, TOnSetText onSetText) override
    {
        Texts.push_back({anchor, color, text, std::move(onSetText)});
    }
    void ShowSegmentTable() override { ++SegmentTableShown; }
    void LeaveSegmentTable() override { ++SegmentTableLeft; }
    // Leaves out the segment table, which has its own counters.
    size_t Opened() const { return Lists.size() + Numbers.size() + Texts.size(); }
};

} // namespace zl::test
