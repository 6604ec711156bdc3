/*
 * Draws a text label that acts as a link and hands its address to the system roster when pressed.
 * Pointer moves set a hover flag and invalidate the view, and the next draw picks the text colour
 * from that flag. A press picks a MIME type by the kind of address and launches its handler.
 */
#include "CUrlView.h"

#include <Roster.h>

const rgb_color CUrlView::kLinkColor = {50, 50, 170, 255};
const rgb_color CUrlView::kHoverColor = {200, 0, 255, 255};

namespace {

const uint32 kFollowLeftRight = 0x0204;               // B_FOLLOW_LEFT_RIGHT
const uint32 kUrlViewFlags = 0x24000000;              // B_WILL_DRAW | B_FRAME_EVENTS
const rgb_color kBackground = {255, 255, 255, 255};

void Launch(const char* mimeType, const BString& address)
{
  // be_roster is null while no BApplication exists; a click then does nothing.
  if (be_roster == NULL)
    return;
  char* argv[1] = {const_cast<char*>(address.String())};
  be_roster->Launch(mimeType, 1, argv);
}

}  // namespace

CUrlView::CUrlView(BRect frame, const char* name, const char* url, url_type type)
  : BView(frame, name, kFollowLeftRight, kUrlViewFlags),
    fHover(false),
    fLabel(name),
    fType(type)
{
  SetUrl(url);
  SetViewColor(kBackground);
}

CUrlView::~CUrlView()
{
}

void CUrlView::SetUrl(const char* url)
{
  fUrl.SetTo(url);
}

void CUrlView::SetLabel(const char* label)
{
  fLabel.SetTo(label);
}

void CUrlView::MessageReceived(BMessage* message)
{
  BView::MessageReceived(message);
}

void CUrlView::Draw(BRect)
{
  SetHighColor(ViewColor());
  FillRect(Bounds(), B_SOLID_HIGH);
  // Text edges are blended toward the low colour, so it has to match the fill.
  SetLowColor(ViewColor());
  SetHighColor(fHover ? kHoverColor : kLinkColor);
  if (fLabel.Length() > 0)
    DrawString(fLabel.String(), BPoint(0, 10));
}

void CUrlView::MouseMoved(BPoint, uint32 transit, const BMessage*)
{
  switch (transit) {
    case B_ENTERED_VIEW:
      fHover = true;
      Invalidate();
      break;
    case B_INSIDE_VIEW:
      // Catches a pointer whose entry was not reported, while further moves inside cause no
      // redraw.
      if (!fHover) {
        fHover = true;
        Invalidate();
      }
      break;
    case B_EXITED_VIEW:
      fHover = false;
      Invalidate();
      break;
    default:
      break;
  }
}

void CUrlView::MouseDown(BPoint)
{
  if (fUrl.Length() == 0)
    return;

  // A copy, so an added "mailto:" never reaches fUrl or Url().
  BString address(fUrl);
  switch (fType) {
    case URL_WEB:
      Launch("text/html", address);
      break;
    case URL_EMAIL:
      if (address.FindFirst("mailto:") < 0)
        address.Prepend("mailto:");
      Launch("text/x-email", address);
      break;
    default:
      break;
  }
}
