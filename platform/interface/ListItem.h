// BListItem: one row of a list view. Subclasses draw it; BStringItem draws
// a line of text.
#ifndef _LIST_ITEM_H
#define _LIST_ITEM_H

#include <Rect.h>
#include <String.h>

class BFont;
class BMessage;
class BView;

class BE_EXPORT BListItem {
public:
  BListItem(uint32 outlineLevel = 0, bool expanded = true);
  virtual ~BListItem();

  virtual status_t Archive(BMessage* archive, bool deep = true) const;
  virtual status_t Perform(uint32 code, void* arg);

private:
  // Room kept in the table of virtual functions, in the platform's order.
  virtual void _ReservedArchivable1();
  virtual void _ReservedArchivable2();
  virtual void _ReservedArchivable3();

public:
  virtual void SetEnabled(bool enabled);
  // Draws the item into the owner (a list view) within frame. complete
  // asks for the background as well as the content.
  virtual void DrawItem(BView* owner, BRect frame, bool complete = false) = 0;
  // Called when the item joins a list view in a window or the owner's font
  // changes: takes the owner's width and the font's line height.
  virtual void Update(BView* owner, const BFont* font);

private:
  virtual void _ReservedListItem1();
  virtual void _ReservedListItem2();

public:

  float Height() const { return fHeight; }
  float Width() const { return fWidth; }
  void SetHeight(float height) { fHeight = height; }
  void SetWidth(float width) { fWidth = width; }
  bool IsSelected() const { return fSelected; }
  void Select() { fSelected = true; }
  void Deselect() { fSelected = false; }
  bool IsEnabled() const { return fEnabled; }
  bool IsExpanded() const { return fExpanded; }
  void SetExpanded(bool expanded) { fExpanded = expanded; }
  uint32 OutlineLevel() const { return fLevel; }

private:
  float fWidth;
  float fHeight;
  uint32 fLevel;
  bool fSelected;
  bool fEnabled;
  bool fExpanded;
};

class BE_EXPORT BStringItem : public BListItem {
public:
  BStringItem(const char* text, uint32 outlineLevel = 0, bool expanded = true);
  ~BStringItem() override;

  void DrawItem(BView* owner, BRect frame, bool complete = false) override;
  void Update(BView* owner, const BFont* font) override;
  virtual void SetText(const char* text);
  const char* Text() const;

private:
  BString fText;
  float fBaselineOffset;
};

#endif
