// BTextView: a view of editable text. Typing (KeyDown) inserts at the
// caret or replaces the selection; backspace and delete remove, the arrows,
// home and end move the caret. Offsets count bytes of UTF-8 text.
#ifndef _TEXT_VIEW_H
#define _TEXT_VIEW_H

#include <String.h>
#include <View.h>

class BE_EXPORT BTextView : public BView {
public:
  // textRect is where the text goes, in the view's coordinates.
  BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode, uint32 flags);
  ~BTextView() override;

  void AttachedToWindow() override;
  void Draw(BRect updateRect) override;
  void MouseDown(BPoint where) override;
  void KeyDown(const char* bytes, int32 numBytes) override;
  void MakeFocus(bool focus = true) override;
  void FrameResized(float newWidth, float newHeight) override;

  void SetText(const char* text);
  void SetText(const char* text, int32 length);
  const char* Text() const;
  int32 TextLength() const;
  void Insert(const char* text);
  void Insert(int32 offset, const char* text, int32 length);
  void Delete();
  void Delete(int32 start, int32 finish);
  void Select(int32 start, int32 finish);
  void SelectAll();
  void GetSelection(int32* start, int32* finish) const;

  void MakeEditable(bool editable = true);
  bool IsEditable() const { return fEditable; }
  void MakeSelectable(bool selectable = true) { fSelectable = selectable; }
  bool IsSelectable() const { return fSelectable; }
  void SetAlignment(alignment flag);
  alignment Alignment() const { return fAlignment; }
  void SetTextRect(BRect rect);
  BRect TextRect() const { return fTextRect; }
  // The number of characters accepted at most (a very large default).
  void SetMaxBytes(int32 max);
  int32 MaxBytes() const { return fMaxBytes; }

  // Called after every change of the text.
  virtual void TextChanged();

private:
  void ReplaceSelection(const char* text, int32 length);

  BString fText;
  BRect fTextRect;
  int32 fSelStart;
  int32 fSelEnd;
  int32 fMaxBytes;
  alignment fAlignment;
  bool fEditable;
  bool fSelectable;
};

#endif
