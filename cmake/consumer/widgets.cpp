// Uses the installed widget kit, host library and add-ons the way a
// designer program would: loads the property add-ons from their installed
// directory, renders a value through one of them, and fits a text to a
// width with the widget kit's TruncString.
#include <CUtils.h>
#include <VPropertie.h>
#include <VPropertieLoader.h>

#include <Message.h>
#include <Rect.h>
#include <String.h>
#include <View.h>

#include <stdio.h>
#include <string.h>

int main()
{
  VPropertieLoader loader;
  int32 loaded = 0;
  if (loader.LoadDirectory(ZU_ADDON_DIR, &loaded) != B_OK || loaded != 5)
    return 1;
  VPropertie* row = loader.Instantiate("RECT");
  if (row == nullptr)
    return 1;
  row->SetPropertyName("frame");
  BMessage message;
  message.AddRect("frame", BRect(10, 20, 110, 70));
  bool ok = row->ValueAsString(&message, 0) == "BRect(10.00,20.00,110.00,70.00)";
  delete row;

  BView view(BRect(0, 0, 99, 19), "view", B_FOLLOW_NONE, B_WILL_DRAW);
  BString text("a text that is far too wide for ten pixels");
  BString fitted;
  TruncString(&view, &text, &fitted, 10);
  ok = ok && fitted.Length() > 0 && fitted.Length() < text.Length();

  if (!ok)
    return 1;
  printf("widgets consumer: built and ran against the installed package\n");
  return 0;
}
