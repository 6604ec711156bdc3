// CUrlView: a one-line label that opens a web or e-mail address on a click.
#ifndef _C_URL_VIEW_H
#define _C_URL_VIEW_H

#include "GUIBrimelExport.h"

#include <String.h>
#include <View.h>

// The kind of address a label opens. The underlying type is fixed so that
// any other value can be stored; a click on such a label does nothing.
enum url_type : int {
  URL_WEB = 0,   // opened as a "text/html" document
  URL_EMAIL = 1  // opened as a "text/x-email" document, "mailto:" added when missing
};

class GUIBRIMEL_EXPORT CUrlView : public BView {
public:
  // The view's name is also its first label. Follows its parent's left and
  // right edges; the background is opaque white.
  CUrlView(BRect frame, const char* name, const char* url, url_type type);
  virtual ~CUrlView();

  virtual void MessageReceived(BMessage* message);
  // Paints the whole view: white, then the label with its baseline 10
  // pixels below the top, in the link or the hover colour.
  virtual void Draw(BRect updateRect);
  // Opens the address with the preferred application for its type.
  virtual void MouseDown(BPoint where);
  // Tracks whether the pointer is over the view; redraws on every change.
  virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);

  // Neither call redraws; invalidate the view to show a new label.
  void SetUrl(const char* url);
  void SetLabel(const char* label);

  const char* Url() const { return fUrl.String(); }
  const char* Label() const { return fLabel.String(); }
  url_type Type() const { return fType; }
  bool IsHovering() const { return fHover; }

  static const rgb_color kLinkColor;
  static const rgb_color kHoverColor;

private:
  bool fHover;
  BString fLabel;
  BString fUrl;
  url_type fType;
};

#endif
