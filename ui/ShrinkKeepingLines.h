#pragma once

#include "platform/Bitmap.h"

namespace zl {

// The picture at `width` x `height` (each at least 1) so that every line of
// it still shows: each pixel of the result stands for its own block of the
// source's pixels (the blocks tile the source) and takes the one of them
// that stands out most from the ground around the block. An averaging
// shrink fades a 1-pixel line to nothing and a skipping one drops it; this
// keeps it at its full colour, dark lines on light paper as light lines on
// a dark plot. Every pixel of the result is one of the source's. Where the
// result is larger on an axis, that axis repeats pixels.
TBitmap ShrinkKeepingLines(const TBitmap& source, int width, int height);

} // namespace zl
