#include "CUtils.h"

#include <Font.h>
#include <View.h>

void TruncString(BView* view, BString* source, BString* result, float width)
{
  if (result == NULL)
    return;
  if (source == NULL) {
    result->SetTo("");
    return;
  }
  if (source != result)
    result->SetTo(source->String());
  if (view == NULL)
    return;

  // The width is measured on the source, which is still whole here even
  // when it is also the result.
  if (view->StringWidth(source->String()) > width) {
    BFont font;
    view->GetFont(&font);
    font.TruncateString(result, B_TRUNCATE_END, width);
  }
}
