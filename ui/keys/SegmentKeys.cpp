/*
 * Connects the keys of the segment page to the active range and to the grid that shows its
 * segments. Most click handlers share one wrapper, which finds the range at the press, runs the
 * action if there is one and then focuses the grid in either case. Adding and deleting take the
 * grid's current segment at that moment. Save and Recall look up the range themselves, because
 * they also need the dialog service, which may still be null.
 */
#include "ui/keys/SegmentKeys.h"

#include "model/Range.h"
#include "platform/Errors.h"
#include "platform/Folders.h"
#include "platform/UiServices.h"
#include "ui/keys/KeyHandlers.h"
#include "ui/keys/KeyTargets.h"
#include "ui/keys/SegmentTableView.h"

namespace zl {

namespace {

// Shared by Save and Recall, so both dialogs start in the same folder with the same filters and
// extension.
FileDialogRequest SegmentFileRequest()
{
    FileDialogRequest request;
    request.folder = DataSubfolder("Segment", true);
    request.filters = {{"Segment files (*.seg)", "*.seg"}, {"All files (*.*)", "*"}};
    request.defaultExtension = ".seg";
    return request;
}

} // namespace

void TSegmentKeys::Register(TKeyHandlers& handlers)
{
    handlers.SetPageEvent("bbSegmEditShow", [this] { grid_.SetShown(true); });
    handlers.SetPageEvent("bbSegmEditHide", [this] { grid_.SetShown(false); });

    // Each key acts on the active range, then leaves the keyboard to the grid.
    auto key = [this](void (*act)(TSegmentKeys&, TRange&)) {
        // The action is a plain function pointer, copied into the handler, so it outlives this
        // method. Such lambdas capture nothing, which is why the object is passed in as a
        // parameter for those that need the grid.
        return [this, act](const TKeySender*) {
            if (TRange* range = targets_.ActiveRange())
                act(*this, *range);
            grid_.FocusGrid();
        };
    };
    handlers.SetClick("btSegmModeClick", key([](TSegmentKeys&, TRange& r) {
        r.SetSegmentCenterPriority(!r.Params().SegmentCenterPriority);
    }));
    handlers.SetClick("btListIFBWClick",
                      key([](TSegmentKeys&, TRange& r) { r.SetSegmentListIFBW(!r.Params().SegmentListIFBW); }));
    handlers.SetClick("btListPowerClick",
                      key([](TSegmentKeys&, TRange& r) { r.SetSegmentListPower(!r.Params().SegmentListPower); }));
    handlers.SetClick("btListDelayClick",
                      key([](TSegmentKeys&, TRange& r) { r.SetSegmentListDelay(!r.Params().SegmentListDelay); }));
    handlers.SetClick("btSegmAddClick",
                      key([](TSegmentKeys& k, TRange& r) { r.InsertSegment(k.grid_.CurrentSegment()); }));
    handlers.SetClick("btSegmDeleteClick",
                      key([](TSegmentKeys& k, TRange& r) { r.DeleteSegment(k.grid_.CurrentSegment()); }));
    handlers.SetClick("btSegmSaveClick", [this](const TKeySender*) {
        Save();
        grid_.FocusGrid();
    });
    handlers.SetClick("btSegmLoadClick", [this](const TKeySender*) {
        Recall();
        grid_.FocusGrid();
    });
}

void TSegmentKeys::Save()
{
    TRange* range = targets_.ActiveRange();
    if (!range || !ui_)
        return;
    // Without a name from the dialog the method ends quietly, with nothing written and no message.
    const auto name = ui_->SaveFile(SegmentFileRequest());
    if (!name)
        return;
    try {
        range->SaveSegmentFile(*name);
    } catch (const FileError& e) {
        // The old file is still there; the user learns that this one was not written.
        ui_->Error(e.what());
    }
}

void TSegmentKeys::Recall()
{
    TRange* range = targets_.ActiveRange();
    if (!range || !ui_)
        return;
    const auto name = ui_->OpenFile(SegmentFileRequest());
    if (!name)
        return;
    try {
        range->LoadSegmentFile(*name);
    } catch (const FileError& e) {
        // The table and the sweep stay as they were; the user learns why.
        ui_->Error(e.what());
    }
}

} // namespace zl
