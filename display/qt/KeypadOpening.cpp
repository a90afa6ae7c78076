#include "display/qt/KeypadOpening.h"

#include "display/KeypadOpener.h"

#include <QWidget>

namespace zl {

bool OpenKeypadOver(const QWidget& widget, const QRect& cell, const TValueEditing& editing)
{
    if (!KeypadOpener)
        return false;
    const QPoint origin = widget.mapToGlobal(cell.topLeft());
    // The opener may run a modal loop: it gets its own copy of the callbacks.
    const TKeypadOpener opener = KeypadOpener;
    return opener({origin.x(), origin.y(), origin.x() + cell.width(), origin.y() + cell.height()}, editing);
}

} // namespace zl
