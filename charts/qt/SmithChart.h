#pragma once

#include "charts/SmithChartCore.h"

#include <QImage>
#include <QWidget>

#include <memory>

class QMenu;

namespace zl {

class TscFreqEdit;
class TQtCanvas;

// The Smith and polar chart control: a trace from a linked data source,
// markers listed as read-out lines, pinned on the trace and dragged along
// a frequency slider, an in-place frequency editor on a double click, and
// zoom with the wheel. The picture is a 24-bit image drawn by the core.
class TrvSmithChart final : public QWidget, private ISmithChartHost {
    Q_OBJECT
public:
    explicit TrvSmithChart(QWidget* parent = nullptr);
    ~TrvSmithChart() override;

    TSmithChartCore& Core() { return core_; }
    const QImage& Picture() const { return offScr_; }
    TscFreqEdit* InplaceFreqEdit() const { return inplace_; }

    void LinkSmithChartData(I_SmithChartData* data) { core_.LinkSmithChartData(data); }
    void UnlinkSmithChartData() { core_.UnlinkSmithChartData(); }
    TscMarker* AddMarker() { return core_.AddMarker(); }
    TscMarker* AddRefMarker() { return core_.AddRefMarker(); }
    bool DeleteMarker(I_scMarker* marker) { return core_.DeleteMarker(marker); }
    void DeleteAllMarkers() { core_.DeleteAllMarkers(); }
    int GetMarkerCount() const { return core_.GetMarkerCount(); }
    I_scMarker* GetMarkers(int i) const { return core_.GetMarkers(i); }
    void SetActiveMarker(I_scMarker* marker) { core_.SetActiveMarker(marker); }
    TscLocale Locale() const { return core_.Locale(); }
    void SetLocale(TscLocale locale);
    void SetMode(TscMode mode) { core_.SetMode(mode); }
    void SetType(TscType type) { core_.SetType(type); }
    void SetUScale(double scale) { core_.SetUScale(scale); }
    void ScaleBy(double factor) { core_.ScaleBy(factor); }
    void SetTitle(const std::string& title) { core_.SetTitle(title); }

    // Host attachments; neither is owned. The edit must be a child of the
    // chart: it shows the active marker's absolute frequency and confirms one.
    void SetFreqEdit(TscFreqEdit* edit);
    // Top-level actions carry their text number in data(); the one of
    // "Add marker" adds a marker and is enabled while linked.
    void SetMarkerMenu(QMenu* menu);

    // Draws the picture again (the core calls it after every change).
    void DrawOffScr();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void PictureChanged() override;
    void ShowFrequency(double hz) override;
    void LinkChanged(bool linked) override;
    int TopOffset() const;
    void SyncSize();
    TQtCanvas& Measure();
    void OnFreqEditConfirm(TscFreqEdit* sender);
    void OnInplaceEscape();
    void UpdateCursor(bool sizing);

    TSmithChartCore core_;
    QImage offScr_;
    QImage overlay_;
    QImage scratch_;
    std::unique_ptr<TQtCanvas> measure_;
    TscFreqEdit* inplace_ = nullptr;
    TscFreqEdit* freqEdit_ = nullptr;
    QMenu* markerMenu_ = nullptr;
    QMetaObject::Connection addMarkerClick_;
    bool skipFocus_ = false;
    int wheelDelta_ = 0;
    bool building_ = true;
};

} // namespace zl
