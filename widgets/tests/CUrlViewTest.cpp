/*
 * Checks a link view's colours, its redraw requests and the program it starts on a click. Colours
 * are read from a Canvas after an update. For clicks, a global test environment points the
 * ZU_HANDLERS variable at a handler table whose script writes each launch to a log, and the tests
 * compare that log. The log is shared by the whole program, so a test that reads it has to call
 * Reset first and Launched after its clicks.
 */
#include "CUrlView.h"

#include "Canvas.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const Rgb kLink{50, 50, 170};
const Rgb kHover{200, 0, 255};

// Installs, for the whole test program, a handler table that sends both
// address types to a script recording "<type> <address>" lines in a log.
class LaunchRecorder : public ::testing::Environment {
public:
  void SetUp() override
  {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp")
                          + "/urlview-XXXXXX";
    // mkdtemp writes the final name into the buffer it is given, so it needs the string's own
    // writable characters.
    char* made = mkdtemp(&pattern[0]);
    ASSERT_NE(made, nullptr);
    fDir = made;
    fLog = fDir + "/log";
    const std::string script = fDir + "/record";
    {
      // The inner block closes the stream before the script is used; until then the text may sit
      // in a buffer, and a file still open for writing may not be runnable.
      std::ofstream out(script);
      out << "#!/bin/sh\nprintf '%s %s\\n' \"$1\" \"$2\" >> '" << fLog << "'\n";
    }
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    const std::string table = fDir + "/handlers";
    {
      std::ofstream out(table);
      // An address type other than the two named ones falls to /bin/false, which writes nothing to
      // the log.
      out << "text/html " << script << " text/html\n"
          << "text/x-email " << script << " text/x-email\n"
          << "* /bin/false\n";
    }
    setenv("ZU_HANDLERS", table.c_str(), 1);
  }

  void TearDown() override
  {
    // A script still running could write the log again after it was deleted, and rmdir fails on a
    // directory that is not empty. So all children are waited for first.
    Reap();
    unlink(fLog.c_str());
    unlink((fDir + "/record").c_str());
    unlink((fDir + "/handlers").c_str());
    rmdir(fDir.c_str());
  }

  // Empties the log.
  void Reset()
  {
    Reap();
    unlink(fLog.c_str());
  }

  // Waits for every launched program and returns the log.
  std::string Launched()
  {
    // Launched programs run beside the test, so their lines are complete only once they have
    // ended. If nothing was launched there is no log file, and the result is an empty string.
    Reap();
    std::ifstream in(fLog);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

private:
  // Waits until waitpid reports that no child is left. An interrupted wait is tried again, so a
  // signal does not end the loop early. It collects any child of the test program, not just the
  // recording script.
  static void Reap()
  {
    int status;
    while (waitpid(-1, &status, 0) > 0 || errno == EINTR) {
    }
  }

  std::string fDir;
  std::string fLog;
};

// Registered while globals are initialised, so the table is in place before the first test runs.
// The test framework owns the object and deletes it; this pointer only gives the tests access to
// the log.
LaunchRecorder* recorder =
  static_cast<LaunchRecorder*>(::testing::AddGlobalTestEnvironment(new LaunchRecorder));

// A label of two full blocks, so that a pixel inside them is exactly the
// text colour.
class UrlViewTest : public ::testing::Test {
protected:
  UrlViewTest() : canvas(60, 15) {}

  CUrlView* Make(const char* name, const char* url, url_type type)
  {
    return canvas.Add(new CUrlView(BRect(0, 0, 59, 14), name, url, type));
  }

  // Redraws first, so the result shows the view's present state and not what was last on screen.
  // The pixel (3, 6) lies inside the first block, so this works only for views labelled with
  // kBlocks.
  Rgb TextColour(CUrlView* view)
  {
    canvas.Redraw(view);
    return canvas.At(3, 6);
  }

  Canvas canvas;
};

const char kBlocks[] = "\xE2\x96\x88\xE2\x96\x88";

TEST_F(UrlViewTest, ConstructionGivesNameAsLabelAndLinkColourOnWhite)
{
  CUrlView* view = Make(kBlocks, "http://example.org/", URL_WEB);
  EXPECT_STREQ(view->Label(), kBlocks);
  EXPECT_STREQ(view->Url(), "http://example.org/");
  EXPECT_EQ(view->ResizingMode(), 0x0204u);
  EXPECT_EQ(view->Flags(), 0x24000000u);
  EXPECT_EQ(TextColour(view), kLink);
  // Baseline 10: the blocks reach below it by the font's descent only;
  // the rest of the view is white.
  EXPECT_EQ(canvas.At(40, 6), kWhite);
  EXPECT_EQ(canvas.At(3, 14), kWhite);
}

TEST_F(UrlViewTest, HoverColourFollowsTransit)
{
  // Entering or being inside switches the hover colour on, and only B_EXITED_VIEW switches it off.
  // B_OUTSIDE_VIEW and the unknown code 77 leave it as it was.
  struct Case {
    std::vector<uint32> transits;
    Rgb colour;
  } cases[] = {
    {{}, kLink},
    {{B_ENTERED_VIEW}, kHover},
    // A view created under a resting pointer switches on its first move.
    {{B_INSIDE_VIEW}, kHover},
    {{B_ENTERED_VIEW, B_INSIDE_VIEW}, kHover},
    {{B_ENTERED_VIEW, B_EXITED_VIEW}, kLink},
    {{B_ENTERED_VIEW, B_EXITED_VIEW, B_INSIDE_VIEW}, kHover},
    {{B_ENTERED_VIEW, B_OUTSIDE_VIEW}, kHover},
    {{B_ENTERED_VIEW, 77}, kHover},
    {{B_EXITED_VIEW}, kLink},
  };
  for (const Case& c : cases) {
    CUrlView* view = Make(kBlocks, "http://example.org/", URL_WEB);
    canvas.Redraw(view);
    for (uint32 transit : c.transits)
      view->MouseMoved(BPoint(3, 3), transit, nullptr);
    EXPECT_EQ(TextColour(view), c.colour) << c.transits.size() << " transits";
    canvas.Bitmap().Lock();
    // Each case needs a new view that is not hovering yet. Once removed, the view no longer
    // belongs to the window and has to be deleted here.
    view->RemoveSelf();
    canvas.Bitmap().Unlock();
    delete view;
  }
}

TEST_F(UrlViewTest, ChangingHoverAsksForRedrawLabelChangeDoesNot)
{
  CUrlView* view = Make(kBlocks, "http://example.org/", URL_WEB);
  canvas.Redraw(view);
  BWindow* window = canvas.Window();
  EXPECT_FALSE(window->NeedsUpdate());

  view->MouseMoved(BPoint(3, 3), B_ENTERED_VIEW, nullptr);
  EXPECT_TRUE(window->NeedsUpdate());
  window->UpdateIfNeeded();
  EXPECT_EQ(canvas.At(3, 6), kHover);

  // The colour does not change here, so no redraw may be asked for; otherwise every pointer move
  // over the link would repaint it.
  view->MouseMoved(BPoint(3, 3), B_INSIDE_VIEW, nullptr);  // already hovering
  EXPECT_FALSE(window->NeedsUpdate());

  view->SetLabel("");
  view->SetUrl("http://example.com/");
  EXPECT_FALSE(window->NeedsUpdate());
  EXPECT_EQ(canvas.At(3, 6), kHover);  // still the old label on screen
  canvas.Redraw(view);
  EXPECT_EQ(canvas.At(3, 6), kWhite);
}

TEST_F(UrlViewTest, EmptyLabelDrawsOnlyWhiteButStillOpens)
{
  recorder->Reset();
  CUrlView* view = Make("", "http://example.org/", URL_WEB);
  canvas.Redraw(view);
  EXPECT_FALSE(canvas.HasInk(0, 0, 59, 14, kWhite));
  view->MouseDown(BPoint(1, 1));
  EXPECT_EQ(recorder->Launched(), "text/html http://example.org/\n");
}

TEST_F(UrlViewTest, ClickOpensAddressByType)
{
  struct Case {
    // A plain int, so that the table can also hold 2 and -1, which are neither of the two types
    // and must launch nothing.
    int type;
    const char* url;
    const char* launched;
  } cases[] = {
    {URL_WEB, "http://example.org/a?b=c", "text/html http://example.org/a?b=c\n"},
    {URL_EMAIL, "someone@example.org", "text/x-email mailto:someone@example.org\n"},
    {URL_EMAIL, "mailto:someone@example.org", "text/x-email mailto:someone@example.org\n"},
    {URL_EMAIL, "write to mailto:x@example.org", "text/x-email write to mailto:x@example.org\n"},
    // "mailto:" is looked for as is, not in capitals.
    {URL_EMAIL, "MAILTO:x@example.org", "text/x-email mailto:MAILTO:x@example.org\n"},
    {URL_WEB, "", ""},
    {URL_EMAIL, "", ""},
    {2, "http://example.org/", ""},
    {-1, "someone@example.org", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    recorder->Reset();
    CUrlView view(BRect(0, 0, 59, 14), "link", c.url, static_cast<url_type>(c.type));
    EXPECT_EQ(view.Type(), static_cast<url_type>(c.type));
    view.MouseDown(BPoint(0, 0));
    EXPECT_EQ(recorder->Launched(), c.launched);
    EXPECT_STREQ(view.Url(), c.url);  // the stored address is not changed
  }
}

TEST_F(UrlViewTest, SetUrlReplacesTheAddressOpened)
{
  recorder->Reset();
  CUrlView view(BRect(0, 0, 59, 14), "link", "someone@example.org", URL_EMAIL);
  view.SetUrl("other@example.org");
  view.MouseDown(BPoint(0, 0));
  view.SetUrl("");
  // The click on an empty address must add no line, so the log still holds just the one from the
  // first click.
  view.MouseDown(BPoint(0, 0));
  EXPECT_EQ(recorder->Launched(), "text/x-email mailto:other@example.org\n");
}

}  // namespace
