#pragma once

#include "ui/PageLayout.h"

#include <QDialog>
#include <QImage>

class QComboBox;
class QScrollArea;

namespace zl {

class IPrinter;
class TPageSetupFrm;
class UiServices;

// The print preview: a picture on a page of the current printer's
// proportions at a chosen zoom, with Print, Page Setup, Copy to Clipboard
// and Close. It keeps its zoom between uses; the picture is only used
// while Preview or PrintBitmap runs.
class TPreviewer final : public QDialog {
    Q_OBJECT
public:
    TPreviewer(IPrinter& printer, TPageSetupFrm& pageSetup, UiServices* ui, QWidget* parent = nullptr);

    // Shows the picture modally, the window with its frame at `frame` on
    // the screen; returns when the window closes.
    void Preview(const QImage& picture, const QRect& frame);
    // Prints the picture at once, without the window. A failure throws.
    void PrintBitmap(const QImage& picture);

    int ZoomIndex() const { return zoomIndex_; }
    // As a choice in the zoom box: the zoom, then the page laid out again.
    void SelectZoom(int index);
    // Places the page panel in the scroll box for the zoom and the printer.
    void LayoutPage();
    // For showing without the modal loop (renders, tests).
    void SetPicture(const QImage& picture) { picture_ = picture; }
    QWidget* PagePanel() const { return panel_; }
    QScrollArea* ScrollBox() const { return scrollBox_; }

    // The actions of the tool bar.
    void PrintAction();
    void PageSetupAction();
    void CopyAction();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class PagePaintBox;
    // Puts the window, its frame included, at `frame` on the screen.
    void PlaceFrame(const QRect& frame);
    void PaintPage(QWidget& box);
    // The picture at `pixels`, every line of it kept; made once per size.
    const QImage& ShownPicture(QSize pixels, qreal ratio);

    IPrinter& printer_;
    TPageSetupFrm& pageSetup_;
    UiServices* ui_;
    int zoomIndex_ = kZoomInitial;
    QImage picture_;
    QImage shown_;
    qint64 shownFrom_ = 0;
    QComboBox* scale_ = nullptr;
    QScrollArea* scrollBox_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* panel_ = nullptr;
};

// The window made at start-up; null before and after.
extern TPreviewer* Previewer;

} // namespace zl
