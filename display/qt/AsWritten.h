#pragma once

#include <Qt>

namespace zl {

// Qt takes a text for markup when a tag stands on its first line, so a name
// the program did not make ("<b>.cfg", "<img src=pic.png>", "<!--") would be
// drawn as markup or swallowed. A label or a box that shows such a text
// shows it as written.
template <class Widget>
Widget* AsWritten(Widget* widget)
{
    widget->setTextFormat(Qt::PlainText);
    return widget;
}

} // namespace zl
