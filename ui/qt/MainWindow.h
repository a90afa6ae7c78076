#pragma once

#include "display/qt/InplacedEdit.h"
#include "ui/MainFrmView.h"
#include "ui/keys/qt/QtSoftKeyView.h"
#include "ui/keys/qt/SoftKeyPages.h"
#include "ui/qt/Cellar.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>

class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;

namespace zl {

class TBorder;
class TMainFrm;
class TLimitEdit;
class TSegmentEdit;

// The main window on screen: the soft-key column on the right, the menu bar,
// the graph area with the four channel windows, the hidden bottom panel for
// the table editors and the status bar. Its objects carry the form's names
// (SoftKeyBar, plGraphArea, BottomBar, bReady/lbReady, ...). Events go to
// the main window's logic; the function keys are seen before any control.
class TMainWindow final : public QWidget, public IMainFrmView {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 800;
    static constexpr int kClientHeight = 616;
    static constexpr int kSoftKeyWidth = 120;

    explicit TMainWindow(TMainFrm& frm, QWidget* parent = nullptr);
    ~TMainWindow() override;

    TMainFrm& Frm() const { return frm_; }
    TKavButtonBar* Page(std::string_view name) const;
    TKavSpeedButton* Key(std::string_view name) const;
    TBorder* Cell(TStatusCell cell) const { return cells_[static_cast<size_t>(cell)]; }
    QLabel* CellLabel(TStatusCell cell) const { return labels_[static_cast<size_t>(cell)]; }
    // The window of channel `index`; null before the delayed start-up and after the shutdown.
    QWidget* ChannelWindow(int index) const { return channels_.at(static_cast<size_t>(index)); }
    QWidget* GraphArea() const { return graphArea_; }
    QWidget* SoftKeyBar() const { return softKeyBar_; }
    QProgressBar* ProgressBar() const { return progress_; }
    // The strip under the channel windows and the editors it holds.
    TCellar* Cellar() const { return cellar_; }
    TSegmentEdit* SegmentEdit() const { return segmentEdit_; }
    TLimitEdit* LimitEdit() const { return limitEdit_; }
    TLimitEdit* RippleEdit() const { return rippleEdit_; }

    // IMainFrmView
    // ISoftKeyView
    void SetKeyCaption(const std::string& key, const std::string& text) override;
    void SetKeySubCaption(const std::string& key, const std::string& text) override;
    void SetKeyShortSubCaption(const std::string& key, const std::string& text) override;
    void SetKeyChecked(const std::string& key, bool checked) override;
    void SetKeyEnabled(const std::string& key, bool enabled) override;
    void PressKey(const std::string& key) override;
    void CheckKeyByTag(const std::string& page, int tag) override;
    void CheckKeyAt(const std::string& page, int position) override;
    void CheckNoKey(const std::string& page) override;
    void SetTitleSubCaption(const std::string& page, const std::string& text) override;
    void ShowPage(const std::string& page) override;
    void ReturnFromPage(const std::string& page) override;
    bool IsPageShown(const std::string& page) const override;
    void SetMenuChecked(const std::string& item, bool checked) override;
    void SetMenuEnabled(const std::string& item, bool enabled) override;
    void SetLabelText(const std::string& label, const std::string& text) override;
    void SetPanelVisible(const std::string& panel, bool visible) override;
    void ArrangeStatusBar() override;

    void SetCaption(const std::string& caption) override;
    void SetCellText(TStatusCell cell, const std::string& text) override;
    void SetCellWarning(TStatusCell cell, bool warning) override;
    void SetCellVisible(TStatusCell cell, bool visible) override;
    void SetCellHint(TStatusCell cell, const std::string& text) override;
    void SetProgress(int position) override;
    std::string FormatDateTime(const LocalTime& time) override;
    void RemoveLastKeys(const std::string& page, int count) override;
    void DeleteMenuItems(const std::vector<std::string>& names) override;
    void FocusSoftKeys() override;
    void PressSoftKey(int position) override;
    TRect GraphClientRect() override;
    void CreateChannelWindow(int index, TRangeView& channel) override;
    void FreeChannelWindow(int index) override;
    void SetChannelVisible(int index, bool visible) override;
    void SetChannelColor(int index, TColor color) override;
    void SetChannelBounds(int index, const TRect& bounds) override;
    TRect WindowBounds() override;
    void SetWindowBounds(const TRect& bounds) override;
    TRect NormalBounds() override;
    void Close() override;
    bool InNestedLoop() override;
    ISegmentTableView* SegmentTable() override;
    void SetStatusFont(int points) override;
    void SetMenuBarFont(int points) override;
    void SetMenuBarVisible(bool visible) override;
    void SetSoftKeyFont(const std::string& name, int points) override;
    void SetFullScreen(bool on) override;
    void RestoreDefaultPlacement() override;
    void ShowAbout() override;
    void PaintGraphArea(TBitmap& into, int x, int y) override;
    std::string EncodePicture(const TBitmap& bitmap, TPictureFormat format) override;
    ILimitTableView* LimitTable(bool ripple) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildStatusBar(QWidget* bottomBar);
    // The graph area and the status bar ask the window for no more width
    // than the screen's work area leaves them beside the soft-key column.
    void KeepWithinScreen();
    void PlaceStatusRow();
    void MoveOntoScreen();
    // `bounds` of the outer place by the place rule, at no less than the
    // window's minimum and the frame's share of the outer size.
    TRect PlacedBounds(const TRect& bounds, int frameWidth, int frameHeight);

    TMainFrm& frm_;
    QWidget* softKeyBar_ = nullptr;
    QWidget* graphArea_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    QWidget* bottomBar_ = nullptr;
    QWidget* statusRow_ = nullptr;
    QProgressBar* progress_ = nullptr;
    TCellar* cellar_ = nullptr;
    TSegmentEdit* segmentEdit_ = nullptr;
    TLimitEdit* limitEdit_ = nullptr;
    TLimitEdit* rippleEdit_ = nullptr;
    TSoftKeyPages pages_;
    TQtSoftKeyView keyView_{pages_, this};
    std::array<TBorder*, kStatusCellCount> cells_{};
    std::array<QLabel*, kStatusCellCount> labels_{};
    std::array<QWidget*, kChannelSlots> channels_{};
    // The outer place and the frame when full screen went on, or the place
    // set since, for when it goes off; there while full screen is on.
    struct TFramedPlace {
        QRect outer;
        QMargins frame;
    };
    std::optional<TFramedPlace> placeBeforeFullScreen_;
};

} // namespace zl
