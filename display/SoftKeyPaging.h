#pragma once

#include "display/KavButtons.h"

namespace zl {

// The scroll arithmetic of a soft-key page: which of its keys show under the
// title key, and whether the up and down navigation keys take a row. Keys
// are counted top to bottom from 0; every key is one row of the title key's
// height. The page widget applies the result to its keys.
class TSoftKeyPaging {
public:
    int First = 0;    // index of the first key shown
    int PageSize = 0; // number of keys shown at once
    bool UpShown = false;
    bool DownShown = false;

    // Lays out `count` keys in a page of `pageHeight` pixels whose title key
    // (and every key row) is `rowHeight` high. Nothing for an empty page.
    void Layout(int count, int pageHeight, int rowHeight, int upHeight, int downHeight);

    // Index of the last key shown.
    int LastShown(int count) const;
    bool IsShown(int index, int count) const { return index >= First && index <= LastShown(count); }

    // Separators at the edges of the shown part are never drawn.
    TBreakType BreakHide(int index) const;

    // The key to select so that a selection scrolled out of the shown part
    // comes back into it; `selected` itself when it needs no change or when
    // nothing is selected (-1).
    int AdjustSelection(int selected, int count) const;

    // Moves First so that the key at `index` shows; true when First moved
    // and the page must be laid out again.
    bool ScrollInView(int index, int count);

    // The navigation keys: true when First moved (lay out again). False
    // means the page was already at that end: the up key then selects the
    // first key, the down key the last key shown.
    bool PageUp();
    bool PageDown(int count);

    // The row at `pos` under the title key, counted from 1: the up key when
    // shown, the keys shown, the down key when shown.
    enum class TRowKind { None, Up, Key, Down };
    struct TRow {
        TRowKind Kind = TRowKind::None;
        int Index = -1; // the key's index for TRowKind::Key
    };
    TRow RowAt(int pos, int count) const;
};

} // namespace zl
