#pragma once

#include <QMetaObject>

#include <functional>

class QWidget;

namespace zl {

// One in-place editor or pick list is open at a time. Opening one ends the
// one open before (an editor applies its value), as losing the focus would:
// a window that is not the active one gets no focus events at all, so the
// focus alone cannot be trusted to end it.
namespace InplacedTurn {

// `control` opens; `end` ends the one open before it, if any.
void Opening(QWidget* control, std::function<void()> end);
// `control` has ended: nothing is left to end.
void Ended(const QWidget* control);
// The control open now; null when none is.
QWidget* Current();
// A window that is not the active one sends no focus-out: `lost` runs when
// the focus of `control`'s window moves from it to another widget there.
// The control drops the returned connection when it goes.
QMetaObject::Connection WatchWindowFocus(QWidget* control, std::function<void()> lost);
// Where the focus goes back to when a control on `parent` ends: the focus
// widget of the active window, else the one `parent`'s own window had last.
QWidget* FocusToReturn(QWidget* parent);

} // namespace InplacedTurn

} // namespace zl
