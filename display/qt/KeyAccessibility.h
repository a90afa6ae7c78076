#pragma once

class QWidget;

namespace zl {

// A key drawn greyed stays an enabled widget for Qt (the title key must keep
// the focus and the keys), so its accessible state is taken from the key's
// own flag: assistive tools read a greyed key as disabled. A key that shows
// a check mark reads as checkable, checked while the mark shows. Installed
// once, by the first key made.
void InstallKeyAccessibility();

// Tells assistive tools that a key's own enabled flag changed.
void NotifyKeyEnabledChanged(QWidget* key);

// Tells assistive tools that a key's check state (or whether it has one) changed.
void NotifyKeyCheckedChanged(QWidget* key);

} // namespace zl
