/*
 * Splits a column of soft keys into pages with optional up and down keys. Layout derives PageSize
 * and both flags from First; the scrolling methods move First alone, so Layout must run after them
 * before RowAt, LastShown or BreakHide can describe the new page. The topmost row is kept free of
 * keys throughout.
 */
#include "display/SoftKeyPaging.h"

#include <algorithm>

namespace zl {

void TSoftKeyPaging::Layout(int count, int pageHeight, int rowHeight, int upHeight, int downHeight)
{
    if (count <= 0)
        return;
    auto rows = [rowHeight](int height) { return rowHeight > 0 ? std::max(0, height / rowHeight) : 0; };
    // The extra row is the one at position 0. With 20-pixel rows and a 220-pixel page, 10 keys fit
    // exactly and 12 need paging.
    if (static_cast<long long>(count + 1) * rowHeight <= pageHeight) {
        UpShown = DownShown = false;
        First = 0;
        PageSize = count;
        return;
    }
    int free = pageHeight - rowHeight;
    if (First <= 0) {
        First = 0;
        UpShown = false;
        DownShown = true;
        PageSize = rows(free - downHeight);
        return;
    }
    UpShown = true;
    free -= upHeight;
    // Tried without a down key first: with 12 keys on that page, 20-pixel navigation keys and
    // First 9, nine rows are free and First is pulled back to 3, showing keys 3 to 11.
    PageSize = rows(free);
    const int last = count - 1;
    if (last <= First + PageSize - 1) {
        // Everything down to the last key fits: no down key, and no blank
        // rows under the last key.
        DownShown = false;
        First = std::max(0, std::min(First, last - PageSize + 1));
        // First is 0 now, so the nested call takes the first-page branch and goes no deeper.
        if (First == 0) // only with navigation keys higher than a row
            Layout(count, pageHeight, rowHeight, upHeight, downHeight);
    } else {
        DownShown = true;
        PageSize = rows(free - downHeight);
    }
}

int TSoftKeyPaging::LastShown(int count) const { return std::min(First + PageSize - 1, count - 1); }

TBreakType TSoftKeyPaging::BreakHide(int index) const
{
    const bool first = index == First;
    const bool last = index == First + PageSize - 1;
    if (first && last)
        return TBreakType::btBoth;
    if (first)
        return TBreakType::btTop;
    if (last)
        return TBreakType::btBottom;
    return TBreakType::btNone;
}

int TSoftKeyPaging::AdjustSelection(int selected, int count) const
{
    if (PageSize <= 0 || selected < 0)
        return selected;
    const int last = LastShown(count);
    if (selected > last)
        return last;
    if (selected < First)
        return First;
    return selected;
}

bool TSoftKeyPaging::ScrollInView(int index, int count)
{
    if (PageSize <= 0 || index < 0 || index >= count)
        return false;
    if (index > First + PageSize - 1) {
        // Without an up key so far, the one that will appear takes a row.
        First = UpShown ? index - PageSize + 1 : index - PageSize + 2;
        return true;
    }
    if (index < First) {
        // Starting at key 1 would spend the up key's row on hiding key 0 alone.
        First = index == 1 ? 0 : index;
        return true;
    }
    return false;
}

bool TSoftKeyPaging::PageUp()
{
    if (First <= 0)
        return false;
    // The last page has a row that the page above will need for its down key, hence the + 1.
    First = DownShown ? First - PageSize : First - PageSize + 1;
    // A single key above would only trade places with the up key.
    if (First < 2)
        First = 0;
    return true;
}

bool TSoftKeyPaging::PageDown(int count)
{
    if (count - 1 <= First + PageSize - 1)
        return false;
    First += PageSize;
    return true;
}

TSoftKeyPaging::TRow TSoftKeyPaging::RowAt(int pos, int count) const
{
    if (pos <= 0 || count <= 0)
        return {};
    if (UpShown) {
        if (pos == 1)
            return {TRowKind::Up, -1};
        // Skips the up key's row: with First 2, position 2 becomes 1 and yields key 2.
        --pos;
    }
    const int index = First + pos - 1;
    const int last = LastShown(count);
    if (index <= last)
        return {TRowKind::Key, index};
    if (DownShown && index == last + 1)
        return {TRowKind::Down, -1};
    return {};
}

} // namespace zl
