#pragma once

class QWidget;

namespace zl {

// A key drawn greyed stays an enabled widget for Qt (the title key must keep
// the focus and the keys), so its accessible state is taken from the key's
// own flag: assistive tools read a greyed key as disabled. Installed once,
// by the first key made.
void InstallKeyAccessibility();

// Tells assistive tools that a key's own enabled flag changed.
void NotifyKeyEnabledChanged(QWidget* key);

} // namespace zl
