// TruncString: fit a text to a pixel width in a view's font.
#ifndef _C_UTILS_H
#define _C_UTILS_H

#include "GUIBrimelExport.h"

#include <String.h>

class BView;

// Copies `source` into `result` and, when the text is wider than `width`
// pixels in `view`'s current font, cuts it at the end and marks the cut
// with an ellipsis so that it fits. A text exactly `width` wide is kept
// whole. `source` and `result` may be the same string. With a null view
// the text is copied unchanged; with a null `result` nothing happens.
GUIBRIMEL_EXPORT void TruncString(BView* view, BString* source, BString* result, float width);

#endif
