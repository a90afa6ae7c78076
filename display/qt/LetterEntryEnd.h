#pragma once

class QWidget;

namespace zl {

// A prefix letter applies its value and closes the editor at once, yet
// people still confirm the entry with Enter. That Enter, when it is the next
// key pressed and goes to `focus` (where the editor gave the focus back),
// ends the letter's entry and does nothing else: on a value key or a table
// it would open the editor again and catch whatever is typed next. Any other
// key or a mouse press first, or `focus` gone, leaves Enter to itself.
void EndLetterEntryWithNextEnter(QWidget* focus);

} // namespace zl
