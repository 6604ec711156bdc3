// The application and kernel kits: looper locks, message delivery,
// launching the preferred application, add-ons and the clock.
#include <AppDefs.h>
#include <BeTesting.h>
#include <Handler.h>
#include <Invoker.h>
#include <Looper.h>
#include <Message.h>
#include <OS.h>
#include <Roster.h>
#include <image.h>

#include <gtest/gtest.h>

#include <elf.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <link.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "TempDir.h"

namespace {

// Exercises loopers, launching, add-on loading and the clock through their public calls, with
// GoogleTest checking the results. Posted messages stay queued until a test calls
// DispatchPendingMessages, so delivery happens at a known point. Launch tests start real scripts
// chosen by the table that ZU_HANDLERS names, and read back the file those scripts write. The
// add-on tests load a real shared object, then damaged copies of it, and compare the error codes.
// Loopers and windows are ended with Lock followed by Quit, not with delete.
TEST(Looper, LockIsRecursiveAndExcludesOtherThreads)
{
  BLooper* looper = new BLooper("looper");
  BHandler* handler = new BHandler("handler");
  looper->AddHandler(handler);
  EXPECT_EQ(handler->Looper(), looper);

  ASSERT_TRUE(looper->Lock());
  ASSERT_TRUE(handler->LockLooper());
  // One lock came from the looper and one through the handler; both count on the same looper
  // because the handler is attached to it.
  EXPECT_EQ(looper->CountLocks(), 2);
  EXPECT_TRUE(looper->IsLocked());
  // Starts as true, so the false expected below can only come from the other thread's attempt. The
  // timeout of 0 keeps that attempt from waiting for a lock this thread still holds.
  bool otherGotIt = true;
  std::thread other([&] { otherGotIt = looper->LockWithTimeout(0) == B_OK; });
  other.join();
  EXPECT_FALSE(otherGotIt);
  // Each lock needs its own unlock: the count goes from 2 to 1 here and to 0 with the next call.
  handler->UnlockLooper();
  looper->Unlock();
  EXPECT_FALSE(looper->IsLocked());
  // This thread uses the waiting form of Lock. If a lock were left over from above, the join would
  // not return.
  std::thread again([&] {
    otherGotIt = looper->Lock();
    looper->Unlock();
  });
  again.join();
  EXPECT_TRUE(otherGotIt);

  // A handler without a looper cannot lock one.
  BHandler lonely("lonely");
  EXPECT_FALSE(lonely.LockLooper());
  // Once removed, the handler belongs to the test again, which deletes it before the looper goes.
  EXPECT_TRUE(looper->RemoveHandler(handler));
  EXPECT_EQ(handler->Looper(), nullptr);
  delete handler;
  looper->Lock();
  looper->Quit();
}

TEST(Looper, PostedMessagesWaitForDispatchAndReachTheirHandler)
{
  struct Recorder : public BHandler {
    Recorder() : BHandler("recorder") {}
    void MessageReceived(BMessage* message) override { received.push_back(message->what); }
    std::vector<uint32> received;
  };
  BLooper* looper = new BLooper;
  Recorder* recorder = new Recorder;
  looper->AddHandler(recorder);

  BMessage message(1);
  EXPECT_EQ(looper->PostMessage(&message, recorder), B_OK);
  // The same message object is changed and posted again. That 1 and 2 both arrive below shows that
  // posting queues a copy.
  message.what = 2;
  EXPECT_EQ(looper->PostMessage(&message, recorder), B_OK);
  // Posting alone delivers nothing: the recorder is still empty while two messages are queued.
  EXPECT_TRUE(recorder->received.empty());
  EXPECT_EQ(looper->CountQueuedMessages(), 2);
  looper->DispatchPendingMessages();
  EXPECT_EQ(recorder->received, (std::vector<uint32>{1, 2}));

  // An invoker sends a copy of its message to its target.
  BInvoker invoker(new BMessage(3), recorder);
  EXPECT_EQ(invoker.Invoke(), B_OK);
  BInvoker noTarget(new BMessage(4), nullptr);
  // Without a target the result is B_BAD_HANDLER, without a message B_BAD_VALUE. Neither call adds
  // a delivery, so only 3 joins the list below.
  EXPECT_EQ(noTarget.Invoke(), B_BAD_HANDLER);
  BInvoker noMessage(nullptr, recorder);
  EXPECT_EQ(noMessage.Invoke(), B_BAD_VALUE);
  looper->DispatchPendingMessages();
  EXPECT_EQ(recorder->received, (std::vector<uint32>{1, 2, 3}));

  // A handler of another looper is refused.
  BHandler stranger;
  // The refusal comes from PostMessage itself, before any dispatch. This handler was not added to
  // a looper at all.
  EXPECT_EQ(looper->PostMessage(&message, &stranger), B_MISMATCHED_VALUES);
  looper->RemoveHandler(recorder);
  delete recorder;

  // A looper told to quit by a message goes once that message is handled;
  // what was queued behind it is dropped with it.
  struct Watcher : public BLooper {
    explicit Watcher(bool* gone) : fGone(gone) {}
    ~Watcher() override { *fGone = true; }
    // Points at a flag outside the looper, because the looper's own members cannot be read once it
    // is destroyed.
    bool* fGone;
  };
  bool gone = false;
  Watcher* watcher = new Watcher(&gone);
  watcher->PostMessage(B_QUIT_REQUESTED);
  watcher->PostMessage(5);
  // The watcher is destroyed during this call, so its pointer must not be used afterwards, not
  // even for Quit.
  watcher->DispatchPendingMessages();
  EXPECT_TRUE(gone);
  looper->Lock();
  looper->Quit();
}

// A directory with a handler table and a recording handler script, removed
// at the end.
class LaunchFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    const char* tmp = getenv("TMPDIR");
    // mkdtemp replaces the six X characters in place, which is why it gets the string's own
    // buffer. An empty TMPDIR counts as unset.
    dir = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/zu-launch-XXXXXX";
    ASSERT_NE(mkdtemp(&dir[0]), nullptr);
    script = dir + "/record";
    // The handler writes its argument count, then each argument on a line.
    std::ofstream(script) << "#!/bin/sh\n"
                             "out=\"$(dirname \"$0\")/args\"\n"
                             "echo \"$#\" > \"$out\"\n"
                             "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out\"; done\n";
    // The temporary stream above closes at the end of its statement, so the script is complete
    // before it is made executable and started.
    chmod(script.c_str(), 0755);
    table = dir + "/handlers";
    // text/html fits both lines. The tests expect no fixed argument for it, so the exact type has
    // to win over the supertype.
    std::ofstream(table) << "# recording handlers\n"
                            "text/html   " << script << "\n"
                            "text/*      " << script << " fixed-argument\n";
    // The old value is copied into a string before setenv runs, since the pointer from getenv may
    // not survive a change of that variable.
    const char* old = getenv("ZU_HANDLERS");
    hadOld = old != nullptr;
    if (hadOld)
      oldTable = old;
    setenv("ZU_HANDLERS", table.c_str(), 1);
  }
  // A variable that was unset before is unset again rather than set to an empty value. The files
  // go first because rmdir removes only an empty directory.
  void TearDown() override
  {
    if (hadOld)
      setenv("ZU_HANDLERS", oldTable.c_str(), 1);
    else
      unsetenv("ZU_HANDLERS");
    unlink((dir + "/args").c_str());
    unlink(script.c_str());
    unlink(table.c_str());
    rmdir(dir.c_str());
  }
  // Launches and waits for the handler; returns what it recorded.
  std::string LaunchAndRecord(const char* type, int argc, const char* const* argv)
  {
    // Removes the record of an earlier launch; otherwise a handler that wrote nothing would appear
    // to have succeeded with the old contents.
    unlink((dir + "/args").c_str());
    team_id team = -1;
    status_t status = be_roster->Launch(type, argc, argv, &team);
    // Failures are returned as text, so they show up in the comparison message of the calling
    // test.
    if (status != B_OK)
      return "status " + std::to_string(status);
    int exitStatus = -1;
    // The script appends to its record line by line, so the file is read only after the script has
    // ended with status 0.
    if (be_testing::WaitForLaunch(team, &exitStatus) != B_OK || exitStatus != 0)
      return "handler failed";
    std::ifstream in(dir + "/args");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string dir, script, table, oldTable;
  bool hadOld = false;
};

TEST_F(LaunchFixture, TheHandlerGetsTheArgumentsWithoutAShell)
{
  // A shell would split this at the space and the semicolon and run the two embedded commands. A
  // recorded count of 1 with the text unchanged shows that none took part.
  const char* address[] = {"http://example.org/a b;$(touch pwned)&x=`id`"};
  EXPECT_EQ(LaunchAndRecord("text/html", 1, address),
            "1\nhttp://example.org/a b;$(touch pwned)&x=`id`\n");
  struct stat st;
  // The embedded touch would leave its file in the working directory of whoever ran it, so both
  // the scratch directory and the test's own directory are checked.
  EXPECT_NE(stat((dir + "/pwned").c_str(), &st), 0);
  EXPECT_NE(stat("pwned", &st), 0);

  // A supertype line with a fixed argument.
  const char* mail[] = {"mailto:someone@example.org"};
  EXPECT_EQ(LaunchAndRecord("text/x-email", 1, mail), "2\nfixed-argument\nmailto:someone@example.org\n");

  // Waiting for all launches leaves none to wait for.
  team_id team = -1;
  ASSERT_EQ(be_roster->Launch("text/html", 1, address, &team), B_OK);
  be_testing::WaitForAllLaunches();
  // The launch was already collected by the call above, so its team is no longer known.
  EXPECT_EQ(be_testing::WaitForLaunch(team), B_BAD_VALUE);
}

TEST_F(LaunchFixture, AnArgumentLikeAnOptionComesAfterADoubleDash)
{
  // The inserted double dash counts as an argument, hence 2. The address in the test above does
  // not begin with a dash and gets none.
  const char* option[] = {"--help"};
  EXPECT_EQ(LaunchAndRecord("text/html", 1, option), "2\n--\n--help\n");
}

TEST_F(LaunchFixture, FailuresAreReported)
{
  const char* address[] = {"x"};
  EXPECT_EQ(be_roster->Launch(nullptr, 1, address), B_BAD_VALUE);
  EXPECT_EQ(be_roster->Launch("", 1, address), B_BAD_VALUE);
  EXPECT_EQ(be_roster->Launch("text/html", 1, static_cast<const char* const*>(nullptr)), B_BAD_VALUE);
  // Opening the stream truncates the table written by SetUp. The catch-all line names a missing
  // program too, so falling back to it could not turn the failure into a success.
  std::ofstream(table) << "application/x-nothing  " << dir << "/no-such-program\n"
                       << "* " << dir << "/no-such-program\n";
  EXPECT_EQ(be_roster->Launch("application/x-nothing", 1, address), B_LAUNCH_FAILED_APP_NOT_FOUND);
}

TEST_F(LaunchFixture, TablesThatAreNoRegularFilesOrTooLongAreNotRead)
{
  TempDir extra;
  ASSERT_TRUE(extra.Ok());
  // The default handler, found first in PATH, records that it ran.
  ASSERT_TRUE(extra.MakeDir("bin"));
  // Writes to the same args file as the recording script, so LaunchAndRecord can tell from the
  // contents which of the two ran.
  ASSERT_TRUE(extra.Write("bin/xdg-open", "#!/bin/sh\necho default > \"" + dir + "/args\"\n"));
  ASSERT_EQ(chmod((extra / "bin/xdg-open").c_str(), 0755), 0);
  const std::string oldPath = getenv("PATH") != nullptr ? getenv("PATH") : "/usr/bin:/bin";
  // The slash binds before the plus: the scratch path with "bin:" is built first, then the old
  // PATH is appended.
  setenv("PATH", (extra / "bin:" + oldPath).c_str(), 1);

  ASSERT_EQ(mkfifo((extra / "fifo").c_str(), 0600), 0);
  const std::string exact = "text/html " + script;
  // Takes the text by value and fills it with spaces to an exact size, so the cases can sit right
  // at a limit and one byte beyond it.
  auto padded = [](std::string text, size_t size) {
    text.resize(size, ' ');
    return text;
  };
  // The padding falls into a second line that starts with #. The entry itself stays short, and
  // only the file size is put to the test: 65536 bytes here, 65537 in the next file.
  ASSERT_TRUE(extra.Write("at-bound", padded(exact + "\n#", 64 * 1024)));
  ASSERT_TRUE(extra.Write("too-large", padded(exact + "\n#", 64 * 1024 + 1)));
  ASSERT_TRUE(extra.Write("line-at-bound", padded(exact, 4096) + "\n"));
  ASSERT_TRUE(extra.Write("line-too-long", padded(exact, 4097) + "\ntext/* " + script + " fixed-argument\n"));

  const std::string kDefault = "default\n";
  const std::string kExact = "1\nx\n";
  const std::string kSuper = "2\nfixed-argument\nx\n";
  const struct {
    std::string table;
    std::string recorded;
  } cases[] = {
    {extra / "fifo", kDefault},          // opening it for reading would wait
    {"/dev/zero", kDefault},             // reading it would never end
    {extra.Path(), kDefault},
    {extra / "at-bound", kExact},
    {extra / "too-large", kDefault},
    {extra / "line-at-bound", kExact},
    {extra / "line-too-long", kSuper},   // the long line is passed over
  };
  // A table that blocks or reads without end fails the test instead of
  // hanging it.
  alarm(30);
  const char* address[] = {"x"};
  for (const auto& c : cases) {
    setenv("ZU_HANDLERS", c.table.c_str(), 1);
    EXPECT_EQ(LaunchAndRecord("text/html", 1, address), c.recorded) << c.table;
  }
  // Cancels the pending alarm; left running, it would end the whole test process during a later
  // test.
  alarm(0);
  setenv("PATH", oldPath.c_str(), 1);
}

TEST(AddOn, SymbolsAreFoundByNameAndType)
{
  image_id image = load_add_on(ZU_TEST_ADDON);
  ASSERT_GT(image, 0);
  void* function = nullptr;
  ASSERT_EQ(get_image_symbol(image, "zu_test_answer", B_SYMBOL_TYPE_TEXT, &function), B_OK);
  // The symbol arrives as a void pointer and must be cast to its true signature before the call.
  // The add-on's function returns 41 for 20.
  EXPECT_EQ(reinterpret_cast<int (*)(int)>(function)(20), 41);
  void* datum = nullptr;
  ASSERT_EQ(get_image_symbol(image, "zu_test_datum", B_SYMBOL_TYPE_DATA, &datum), B_OK);
  EXPECT_EQ(*static_cast<int*>(datum), 42);
  EXPECT_EQ(get_image_symbol(image, "zu_test_datum", B_SYMBOL_TYPE_ANY, &datum), B_OK);

  // Wrong kind, missing name, a symbol of a library the add-on uses.
  void* untouched = &image;
  EXPECT_EQ(get_image_symbol(image, "zu_test_datum", B_SYMBOL_TYPE_TEXT, &untouched), B_ENTRY_NOT_FOUND);
  EXPECT_EQ(get_image_symbol(image, "zu_test_answer", B_SYMBOL_TYPE_DATA, &untouched), B_ENTRY_NOT_FOUND);
  EXPECT_EQ(get_image_symbol(image, "no_such_symbol", B_SYMBOL_TYPE_ANY, &untouched), B_ENTRY_NOT_FOUND);
  // A plain dlsym on the handle would also search the libraries the add-on depends on and find
  // malloc. The lookup has to be limited to the image itself.
  EXPECT_EQ(get_image_symbol(image, "malloc", B_SYMBOL_TYPE_ANY, &untouched), B_ENTRY_NOT_FOUND);
  EXPECT_EQ(untouched, &image);
  EXPECT_EQ(get_image_symbol(image, nullptr, B_SYMBOL_TYPE_ANY, &untouched), B_BAD_VALUE);

  EXPECT_EQ(unload_add_on(image), B_OK);
  // The id is dead after the first unload, for a second unload as well as for symbol lookups.
  EXPECT_EQ(unload_add_on(image), B_BAD_IMAGE_ID);
  EXPECT_EQ(get_image_symbol(image, "zu_test_answer", B_SYMBOL_TYPE_TEXT, &function), B_BAD_IMAGE_ID);
}

TEST(AddOn, LoadingFailuresHaveThePlatformsCodes)
{
  EXPECT_EQ(load_add_on(nullptr), B_BAD_VALUE);
  EXPECT_EQ(load_add_on(""), B_BAD_VALUE);
  EXPECT_EQ(load_add_on("/nonexistent/zu/addon.so"), B_ENTRY_NOT_FOUND);
  char dir[] = "/tmp/zu-addon-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string text = std::string(dir) + "/not-an-addon";
  std::ofstream(text) << "just some text, no ELF header here\n";
  // A path that exists but holds no add-on gives a different code from a path that does not exist;
  // a directory counts as the former.
  EXPECT_EQ(load_add_on(text.c_str()), B_NOT_AN_EXECUTABLE);
  EXPECT_EQ(load_add_on(dir), B_NOT_AN_EXECUTABLE);
  unlink(text.c_str());
  rmdir(dir);
}

// The bytes of the test add-on, with views of its ELF header and program
// headers for the damaged copies below.
struct AddOnImage {
  // The methods below return pointers into this string, so resizing or replacing it invalidates
  // whatever they returned before.
  std::string bytes;

  AddOnImage()
  {
    std::ifstream in(ZU_TEST_ADDON, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ElfW(Ehdr)* Header() { return reinterpret_cast<ElfW(Ehdr)*>(&bytes[0]); }
  // e_phoff is an offset in bytes, while i counts whole program headers, so it is added after the
  // cast.
  ElfW(Phdr)* Segment(int i) { return reinterpret_cast<ElfW(Phdr)*>(&bytes[Header()->e_phoff]) + i; }
  ElfW(Phdr)* FirstLoad()
  {
    for (int i = 0; i < Header()->e_phnum; i++) {
      if (Segment(i)->p_type == PT_LOAD)
        return Segment(i);
    }
    return nullptr;
  }
  ElfW(Phdr)* SegmentOfType(ElfW(Word) type)
  {
    for (int i = 0; i < Header()->e_phnum; i++) {
      if (Segment(i)->p_type == type)
        return Segment(i);
    }
    return nullptr;
  }
  // The entries of the dynamic section, up to the end of its segment.
  std::vector<ElfW(Dyn)*> DynamicEntries()
  {
    std::vector<ElfW(Dyn)*> entries;
    ElfW(Phdr)* dynamic = SegmentOfType(PT_DYNAMIC);
    // Takes only entries that fit completely: with 16-byte entries and a p_filesz of 40 there are
    // two. It does not stop at DT_NULL, so the terminator and any entries behind it are included.
    for (size_t i = 0; dynamic != nullptr && (i + 1) * sizeof(ElfW(Dyn)) <= dynamic->p_filesz; i++)
      entries.push_back(reinterpret_cast<ElfW(Dyn)*>(&bytes[dynamic->p_offset]) + i);
    return entries;
  }
  ElfW(Dyn)* Dynamic(ElfW(Sxword) tag)
  {
    for (ElfW(Dyn)* entry : DynamicEntries()) {
      if (entry->d_tag == tag)
        return entry;
    }
    return nullptr;
  }
  // The relocations of the DT_RELA table.
  std::vector<ElfW(Rela)*> Relocations()
  {
    std::vector<ElfW(Rela)*> relocations;
    ElfW(Dyn)* table = Dynamic(DT_RELA);
    ElfW(Dyn)* size = Dynamic(DT_RELASZ);
    for (int i = 0; table != nullptr && size != nullptr && i < Header()->e_phnum; i++) {
      ElfW(Phdr)* s = Segment(i);
      // The table's address is a virtual one, so the segment that holds it has to be found to get
      // a file offset. With p_vaddr 0x1000, p_offset 0x400 and a table at 0x1080, the entries
      // start at byte 0x480. The bound is p_filesz, since memory beyond it has no bytes in the
      // file.
      if (s->p_type == PT_LOAD && table->d_un.d_ptr >= s->p_vaddr
          && table->d_un.d_ptr < s->p_vaddr + s->p_filesz) {
        auto* first = reinterpret_cast<ElfW(Rela)*>(&bytes[s->p_offset + (table->d_un.d_ptr - s->p_vaddr)]);
        for (size_t n = 0; n < size->d_un.d_val / sizeof(ElfW(Rela)); n++)
          relocations.push_back(first + n);
      }
    }
    return relocations;
  }
  ElfW(Rela)* FirstRelocation()
  {
    std::vector<ElfW(Rela)*> relocations = Relocations();
    return relocations.empty() ? nullptr : relocations[0];
  }
  // The relocation that fills the first constructor.
  ElfW(Rela)* ConstructorRelocation()
  {
    // The constructor array is filled at load time, so its first slot is the target of a
    // relocation: the one whose r_offset equals the address of the array.
    ElfW(Dyn)* array = Dynamic(DT_INIT_ARRAY);
    for (ElfW(Rela)* r : Relocations()) {
      if (array != nullptr && r->r_offset == array->d_un.d_ptr)
        return r;
    }
    return nullptr;
  }
  ElfW(Phdr)* Load(int n)
  {
    for (int i = 0; i < Header()->e_phnum; i++) {
      // n goes down only on loadable segments, because the right side of && is skipped for others.
      // For Load(1) the first such segment compares 1 and leaves 0, and the second one is
      // returned.
      if (Segment(i)->p_type == PT_LOAD && n-- == 0)
        return Segment(i);
    }
    return nullptr;
  }
  // Where the last segment's bytes end: the file is whole for the loader up
  // to here (what follows, the section headers, it never reads).
  size_t SegmentsEnd()
  {
    size_t end = 0;
    // Takes the largest end rather than that of the last header, so the result does not depend on
    // the order of the headers.
    for (int i = 0; i < Header()->e_phnum; i++)
      end = std::max(end, static_cast<size_t>(Segment(i)->p_offset + Segment(i)->p_filesz));
    return end;
  }
};

TEST(AddOn, FilesThatAreNoWholeSharedObjectOfThisMachineAreRefusedBeforeLoading)
{
  TempDir dir;
  ASSERT_TRUE(dir.Ok());
  AddOnImage image;
  ASSERT_GT(image.bytes.size(), sizeof(ElfW(Ehdr)));
  // The damage functions below use these pointers without checking them, so each part they touch
  // is first shown to exist in the intact add-on.
  ASSERT_NE(image.FirstLoad(), nullptr);
  ASSERT_NE(image.SegmentOfType(PT_DYNAMIC), nullptr);
  ASSERT_NE(image.Dynamic(DT_STRTAB), nullptr);
  ASSERT_NE(image.Dynamic(DT_INIT_ARRAY), nullptr);
  ASSERT_NE(image.FirstRelocation(), nullptr);
  ASSERT_NE(image.ConstructorRelocation(), nullptr);
  ASSERT_NE(image.Load(1), nullptr);
  // The case that relocates into read-only memory aims at this segment, so it must not be
  // writable.
  ASSERT_EQ(image.Load(0)->p_flags & PF_W, 0u);
  const ElfW(Addr) farAway = 0x7fff0000;
  const ElfW(Half) foreignMachine = image.Header()->e_machine == EM_X86_64 ? EM_AARCH64 : EM_X86_64;
  // The first byte after the program header table. A cut one byte earlier splits the last header;
  // a cut exactly here keeps the table but loses segment contents.
  const size_t headersEnd = image.Header()->e_phoff + image.Header()->e_phnum * sizeof(ElfW(Phdr));

  struct Case {
    const char* name;
    // A std::function, because some cases capture the values computed above and so cannot be plain
    // function pointers.
    std::function<void(AddOnImage&)> damage;
  };
  const Case cases[] = {
    {"empty", [](AddOnImage& a) { a.bytes.clear(); }},
    {"cut inside the header", [](AddOnImage& a) { a.bytes.resize(10); }},
    {"header only", [](AddOnImage& a) { a.bytes.resize(sizeof(ElfW(Ehdr))); }},
    {"cut inside the program headers", [&](AddOnImage& a) { a.bytes.resize(headersEnd - 1); }},
    {"header and program headers only", [&](AddOnImage& a) { a.bytes.resize(headersEnd); }},
    {"half copied", [](AddOnImage& a) { a.bytes.resize(a.bytes.size() / 2); }},
    {"last segment one byte short", [](AddOnImage& a) { a.bytes.resize(a.SegmentsEnd() - 1); }},
    {"text named .so", [](AddOnImage& a) { a.bytes = "#!/bin/sh\necho not an add-on\n"; }},
    {"other machine", [&](AddOnImage& a) { a.Header()->e_machine = foreignMachine; }},
    {"other word size", [](AddOnImage& a) {
       a.Header()->e_ident[EI_CLASS] = sizeof(void*) == 8 ? ELFCLASS32 : ELFCLASS64; }},
    {"other byte order", [](AddOnImage& a) {
       a.Header()->e_ident[EI_DATA] = a.Header()->e_ident[EI_DATA] == ELFDATA2LSB ? ELFDATA2MSB
                                                                                 : ELFDATA2LSB; }},
    {"program, not a shared object", [](AddOnImage& a) { a.Header()->e_type = ET_EXEC; }},
    {"relocatable object", [](AddOnImage& a) { a.Header()->e_type = ET_REL; }},
    {"odd program header size", [](AddOnImage& a) { a.Header()->e_phentsize += 8; }},
    {"program headers past the end", [](AddOnImage& a) { a.Header()->e_phoff = a.bytes.size(); }},
    {"program header count kept elsewhere", [](AddOnImage& a) { a.Header()->e_phnum = PN_XNUM; }},
    {"no program headers", [](AddOnImage& a) { a.Header()->e_phnum = 0; }},
    {"segment starts past the end", [](AddOnImage& a) { a.FirstLoad()->p_offset = a.bytes.size(); }},
    {"segment runs past the end", [](AddOnImage& a) { a.FirstLoad()->p_filesz = a.bytes.size() + 4096; }},
    {"segment offset wraps around", [](AddOnImage& a) { a.FirstLoad()->p_offset = ~ElfW(Off){0}; }},
    // What the loader reads and writes through the dynamic section before
    // any code of the object runs.
    {"dynamic section outside the image", [&](AddOnImage& a) {
       a.SegmentOfType(PT_DYNAMIC)->p_vaddr += farAway; }},
    {"dynamic section without an end", [](AddOnImage& a) {
       // DT_NULL ends the dynamic section for the loader. Each one is replaced, since a spare
       // terminator further on would still end it.
       for (ElfW(Dyn)* entry : a.DynamicEntries()) {
         if (entry->d_tag == DT_NULL)
           entry->d_tag = DT_DEBUG;
       } }},
    {"string table outside the image", [&](AddOnImage& a) { a.Dynamic(DT_STRTAB)->d_un.d_ptr = farAway; }},
    {"constructors outside the image", [&](AddOnImage& a) {
       a.Dynamic(DT_INIT_ARRAY)->d_un.d_ptr = farAway; }},
    {"relocation outside the image", [&](AddOnImage& a) { a.FirstRelocation()->r_offset = farAway; }},
    {"relocation into read-only memory", [](AddOnImage& a) { a.FirstRelocation()->r_offset = a.Load(0)->p_vaddr; }},
    {"relocations without their size", [](AddOnImage& a) { a.Dynamic(DT_RELASZ)->d_tag = DT_DEBUG; }},
    {"relocations of another size", [](AddOnImage& a) { a.Dynamic(DT_RELAENT)->d_un.d_val = 16; }},
    {"constructor outside the code", [](AddOnImage& a) { a.ConstructorRelocation()->r_addend = 0; }},
    {"constructor no relocation fills", [](AddOnImage& a) { a.ConstructorRelocation()->r_offset += 8; }},
    {"loadable segments overlap", [](AddOnImage& a) { a.Load(1)->p_vaddr = a.Load(0)->p_vaddr; }},
  };
  for (const Case& c : cases) {
    // Every case starts from a fresh copy of the add-on, so exactly one kind of damage is present
    // at a time.
    AddOnImage damaged;
    c.damage(damaged);
    ASSERT_TRUE(dir.Write("addon.so", damaged.bytes)) << c.name;
    EXPECT_EQ(load_add_on((dir / "addon.so").c_str()), B_NOT_AN_EXECUTABLE) << c.name;
    unlink((dir / "addon.so").c_str());
  }

  // The copy cut after its last segment has all the loader reads: it loads.
  AddOnImage whole;
  // Counterpart to the case that is one byte short: together they show that the limit lies exactly
  // at SegmentsEnd.
  ASSERT_TRUE(dir.Write("whole.so", whole.bytes.substr(0, whole.SegmentsEnd())));
  image_id loaded = load_add_on((dir / "whole.so").c_str());
  ASSERT_GT(loaded, 0);
  EXPECT_EQ(unload_add_on(loaded), B_OK);
}

TEST(AddOn, NodesThatAreNoRegularFilesAreRefusedWithoutWaiting)
{
  TempDir dir;
  ASSERT_TRUE(dir.Ok());
  // Opening a FIFO for reading would wait for a writer; a device would be
  // read without end.
  ASSERT_EQ(mkfifo((dir / "fifo.so").c_str(), 0600), 0);
  EXPECT_EQ(load_add_on((dir / "fifo.so").c_str()), B_NOT_AN_EXECUTABLE);
  EXPECT_EQ(load_add_on("/dev/zero"), B_NOT_AN_EXECUTABLE);
  // The link itself can be opened like any other, so what counts is the kind of node it leads to.
  ASSERT_TRUE(dir.Link(dir / "fifo.so", "link.so"));
  EXPECT_EQ(load_add_on((dir / "link.so").c_str()), B_NOT_AN_EXECUTABLE);
  // A link to a real add-on is followed.
  ASSERT_TRUE(dir.Link(ZU_TEST_ADDON, "good.so"));
  image_id loaded = load_add_on((dir / "good.so").c_str());
  ASSERT_GT(loaded, 0);
  EXPECT_EQ(unload_add_on(loaded), B_OK);
}

// Permissions do not stop the superuser: these loads run as nobody.
int LoadAsNobody(const std::string& unreadable, const std::string& behindClosedDirectory)
{
  // The group must be given up first, because setgid is no longer permitted once the user id has
  // changed. Without superuser rights the step is skipped. The return values 2, 3 and 4 tell which
  // step went wrong.
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
    return 2;
  if (load_add_on(unreadable.c_str()) != B_PERMISSION_DENIED)
    return 3;
  return load_add_on(behindClosedDirectory.c_str()) == B_PERMISSION_DENIED ? 0 : 4;
}

TEST(AddOn, PermissionProblemsAreReportedAsSuch)
{
  TempDir dir;
  ASSERT_TRUE(dir.Ok());
  AddOnImage image;
  ASSERT_TRUE(dir.Write("locked.so", image.bytes));
  ASSERT_EQ(chmod((dir / "locked.so").c_str(), 0), 0);
  ASSERT_TRUE(dir.MakeDir("closed"));
  ASSERT_TRUE(dir.Write("closed/inside.so", image.bytes));
  // Closed only after the file has been written into it. The file keeps its normal mode, so the
  // refusal comes from the directory on its path.
  ASSERT_EQ(chmod((dir / "closed").c_str(), 0), 0);
  // The scratch directory must be passable for nobody.
  ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
  // The statement runs in a child process, so giving up the user id there does not affect later
  // tests. _exit ends the child with the result and skips the exit handlers inherited from the
  // parent.
  EXPECT_EXIT(_exit(LoadAsNobody(dir / "locked.so", dir / "closed/inside.so")),
              ::testing::ExitedWithCode(0), "");
  // Opens the directory again so that its contents can be removed during cleanup.
  chmod((dir / "closed").c_str(), 0700);
}


TEST(Clock, SnoozeAdvancesTheScriptedClockInsteadOfSleeping)
{
  BWindow* window = new BWindow(BRect(0, 0, 9, 9), "clock", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
  // An empty script is enough to switch to the scripted clock; no mouse events are needed.
  be_testing::ScriptMouse(window, {});
  bigtime_t before = system_time();
  EXPECT_EQ(snooze(15000), B_OK);
  EXPECT_EQ(snooze(3600LL * 1000000), B_OK);  // an hour, at once
  // The equality is exact, 3600015000 microseconds, because only the two snoozes move this clock.
  EXPECT_EQ(system_time() - before, 15000 + 3600LL * 1000000);
  EXPECT_EQ(be_testing::ScriptedSnoozes(), 2);
  be_testing::EndMouseScript();
  // With the script ended, snooze no longer runs on the scripted clock, so the test asks for a
  // wait of zero.
  EXPECT_EQ(snooze(0), B_OK);
  window->Lock();
  window->Quit();
}

}  // namespace
