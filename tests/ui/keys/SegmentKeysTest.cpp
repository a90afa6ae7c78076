/*
 * Checks the keys that edit, save and recall the segment table. A key reads the current row from
 * the grid and edits the active range; the range's change event then runs the stimulus refresh,
 * which hands the range to the grid and updates the keys. The fake grid, view and dialogs record
 * what arrives, and the tests compare that with the range. Dialog answers are queued before the
 * click that uses them.
 */
#include "ui/keys/SegmentKeys.h"

#include "model/Range.h"
#include "platform/FakeUiServices.h"
#include "platform/Folders.h"
#include "tests/support/TestEnv.h"
#include "tests/ui/keys/FakeSoftKeyView.h"
#include "ui/keys/KeyHandlers.h"
#include "ui/keys/KeyTargets.h"
#include "ui/keys/SegmentTableView.h"
#include "ui/keys/StimulusKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace zl {
namespace {

// The grid as the keys leave it: the range it shows, its current segment
// and what it was asked to do.
struct FakeSegmentGrid final : ISegmentTableView {
    // Counts calls even when the range is the same one, so refreshes tells whether a refresh
    // reached the grid at all.
    void SetRange(TRange* r) override
    {
        range = r;
        ++refreshes;
    }
    int CurrentSegment() override { return current; }
    void SetShown(bool on) override { log.push_back(on ? "shown" : "hidden"); }
    void FocusGrid() override { log.push_back("focus"); }

    TRange* range = nullptr;
    int refreshes = 0;
    int current = 0;
    std::vector<std::string> log;
};

// The segment keys and the stimulus refresh on one range, its change event
// running the refresh as the main window subscribes it.
class SegmentKeysTest : public testing::Test, public IKeyTargets {
protected:
    SegmentKeysTest()
    {
        // The stimulus refresh passes the range on to this grid, so it is attached before the
        // change event can run.
        stimulus.SetSegmentTable(&grid);
        stimulus.Register(handlers);
        keys.Register(handlers);
        range->OnChange = [this](TFObject*) { stimulus.UpdateStimulusButtons(); };
    }

    TRange* ActiveRange() override { return active; }
    TScanner* Scanner() override { return nullptr; }

    void Click(const std::string& handler) { handlers.Click(handler)(nullptr); }
    const RangeParam& P() const { return range->Params(); }

    test::FreshHome home;
    FOwned<TRange> range = CreateOwned<TRange>(nullptr);
    // Kept apart from range so that a test can switch the keys to another range, or to none, while
    // range lives on.
    TRange* active = range.get();
    test::FakeSoftKeyView view;
    FakeSegmentGrid grid;
    FakeUiServices dialogs;
    UiServices* ui = &dialogs;
    TKeyHandlers handlers;
    TStimulusKeys stimulus{*this, view};
    TSegmentKeys keys{*this, grid, ui};
};

TEST_F(SegmentKeysTest, PageEventsShowAndHideTheGrid)
{
    handlers.PageEvent("bbSegmEditShow")();
    handlers.PageEvent("bbSegmEditHide")();
    EXPECT_EQ(grid.log, (std::vector<std::string>{"shown", "hidden"}));
}

TEST_F(SegmentKeysTest, KeysEditTheActiveTableAndTheRefreshFollows)
{
    range->SetSegmentStop(0, 100);
    // Setting the stop fired the change event, and the refresh gave the grid its range. With a
    // single segment there is nothing that may be deleted, so that key is disabled.
    EXPECT_EQ(grid.range, range.get());
    EXPECT_FALSE(view.enabled["btSegmDelete"]);

    Click("btSegmAddClick"); // after the first segment, at its stop
    ASSERT_EQ(range->GetSegmentCount(), 2);
    EXPECT_EQ(range->GetSegmentStart(1), 100);
    EXPECT_TRUE(view.enabled["btSegmDelete"]);
    range->SetSegmentStop(1, 200);
    grid.current = 0;
    // Row 0 is current, so the new segment goes in at index 1 and starts at 100, the stop of the
    // first. The old second segment moves to index 2 and keeps its stop of 200.
    Click("btSegmAddClick"); // between the two
    ASSERT_EQ(range->GetSegmentCount(), 3);
    EXPECT_EQ(range->GetSegmentStart(1), 100);
    EXPECT_EQ(range->GetSegmentStop(2), 200);

    grid.current = 2;
    Click("btSegmDeleteClick");
    EXPECT_EQ(range->GetSegmentCount(), 2);
    // With the last row gone, index 1 is the segment added in between, which starts and stops at
    // 100.
    EXPECT_EQ(range->GetSegmentStop(1), 100);
    grid.current = 0;
    Click("btSegmDeleteClick");
    Click("btSegmDeleteClick"); // the only one stays
    EXPECT_EQ(range->GetSegmentCount(), 1);
    EXPECT_FALSE(view.enabled["btSegmDelete"]);

    // With 10001 points in one segment there is no room for another. The key is disabled, and its
    // handler also refuses when called directly.
    range->SetSegmentPoints(0, 10001);
    EXPECT_FALSE(view.enabled["btSegmAdd"]);
    Click("btSegmAddClick");
    EXPECT_EQ(range->GetSegmentCount(), 1);

    Click("btSegmModeClick");
    EXPECT_TRUE(P().SegmentCenterPriority);
    EXPECT_EQ(view.subCaptions["btSegmMode"], "Center / Span");
    Click("btSegmModeClick");
    EXPECT_EQ(view.subCaptions["btSegmMode"], "Start / Stop");
    for (const char* list : {"IFBW", "Power", "Delay"}) {
        SCOPED_TRACE(list);
        Click(std::string("btList") + list + "Click");
        EXPECT_TRUE(view.checked[std::string("btList") + list]);
    }
    EXPECT_TRUE(P().SegmentListIFBW && P().SegmentListPower && P().SegmentListDelay);
    Click("btListPowerClick");
    EXPECT_FALSE(P().SegmentListPower);
    EXPECT_FALSE(view.checked["btListPower"]);

    // Every key leaves the keyboard to the grid.
    EXPECT_EQ(std::count(grid.log.begin(), grid.log.end(), "focus"), 12);
}

TEST_F(SegmentKeysTest, KeysWithoutChannelsChangeNothing)
{
    active = nullptr;
    for (const char* key : {"btSegmAddClick", "btSegmDeleteClick", "btSegmModeClick", "btListIFBWClick",
                            "btSegmSaveClick", "btSegmLoadClick"})
        Click(key);
    // Calls the refresh directly, as no change event fires here; without a range it must leave the
    // grid alone.
    stimulus.UpdateStimulusButtons();
    EXPECT_EQ(grid.refreshes, 0);
    EXPECT_TRUE(dialogs.fileRequests.empty());
}

TEST_F(SegmentKeysTest, SaveAndRecallGoThroughTheDialogs)
{
    range->SetSegmentStop(0, 100);
    range->InsertSegment(0);
    range->SetSegmentStop(1, 250);
    range->SetSegmentListPower(true);

    // Answers are used in order: the first click is cancelled, the second gets "two". Both leave a
    // request, hence the count of 2.
    dialogs.fileAnswers = {std::nullopt, std::string("two")};
    Click("btSegmSaveClick"); // cancelled
    Click("btSegmSaveClick");
    ASSERT_EQ(dialogs.fileRequests.size(), 2u);
    // Refers to an element of fileRequests, so it is read before the next dialog adds another.
    const FileDialogRequest& request = dialogs.fileRequests[1];
    const std::string folder = home.DataFolder() + "Segment/";
    EXPECT_EQ(request.folder, folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(request.fileName, "");
    EXPECT_EQ(request.defaultExtension, ".seg");
    ASSERT_EQ(request.filters.size(), 2u);
    EXPECT_EQ(request.filters[0].description, "Segment files (*.seg)");
    EXPECT_EQ(request.filters[0].pattern, "*.seg");
    EXPECT_EQ(request.filters[1].pattern, "*");
    // The bare name "two" is completed with the segment folder and the extension.
    EXPECT_TRUE(FileExists(folder + "two.seg"));

    FOwned<TRange> other = CreateOwned<TRange>(nullptr);
    // From here the keys act on other, while range keeps the segments to compare with.
    active = other.get();
    std::filesystem::remove_all(folder);
    dialogs.fileAnswers = {std::nullopt};
    Click("btSegmLoadClick"); // cancelled, the folder is there again
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(other->GetSegmentCount(), 1);

    // Removing the folder also deleted the saved file, so it is written again before the recall.
    range->SaveSegmentFile("two");
    dialogs.fileAnswers = {folder + "two.seg"};
    Click("btSegmLoadClick");
    EXPECT_EQ(dialogs.fileRequests.back().folder, folder);
    EXPECT_EQ(other->Segments(), range->Segments());
    EXPECT_TRUE(other->Params().SegmentListPower);
    // Recalling a table also switches the range to the segment sweep, besides restoring the
    // segments and the list columns.
    EXPECT_EQ(other->Params().SweepMode, kSweepSegm);
}

TEST_F(SegmentKeysTest, AFailedSaveIsShown)
{
    // The keys create their own segment folder but not one named in the answer, so this save
    // fails. The first entry in shown is the file dialog, the second the error, which has to name
    // the file.
    dialogs.fileAnswers = {home.Root() + "no such folder/x.seg"};
    Click("btSegmSaveClick");
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].kind, "error");
    EXPECT_NE(dialogs.shown[1].text.find("x.seg"), std::string::npos);
}

} // namespace
} // namespace zl
