#pragma once

#include "display/qt/Border.h"

#include <functional>

namespace zl {

// The frame of a channel window in the graph area: two bevelled panels in
// the frame colour around the plot. A press anywhere on it activates the
// channel (OnMouseDown).
class TChannelFrame final : public TBorder {
    Q_OBJECT
public:
    explicit TChannelFrame(QWidget* parent = nullptr);

    void SetFrameColor(TColor color);
    // The panel that holds the plot.
    QWidget* Client() const { return client_; }

    std::function<void()> OnMouseDown;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TBorder* inner_;
    QWidget* client_;
};

} // namespace zl
