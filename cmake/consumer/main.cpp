// Uses the installed headers and libraries the way a host program would:
// scans a header text into a library in memory and queries it.
#include <zu/ZuLibrary.h>
#include <ZuClass.h>
#include <ZuMethod.h>
#include <ZuPSourceFile.h>

#include <DataIO.h>
#include <String.h>

#include <stdio.h>
#include <string.h>

int main()
{
  BMallocIO stream;
  ZuLibrary library(&stream, nullptr);
  if (library.InitCheck() != B_OK)
    return 1;
  const char text[] = "class Sample : public Base {\npublic:\n  int Count(const char* name = \"x\");\n};\n";
  if (library.Parse(text, sizeof(text) - 1) != B_OK)
    return 1;
  ZuClass* sample = library.GetClass("Sample");
  if (sample == nullptr)
    return 1;
  ZuMethod* method = sample->GetFirstMethod(7);
  bool ok = method != nullptr && strcmp(method->GetName(), "Count") == 0;
  delete method;
  delete sample;

  const char source[] = "void Run(int count) { char* p; }";
  ZuPSourceFile tracker;
  tracker.Parse(source, source + 29);
  ok = ok && strcmp(tracker.CurrentFunction(), "Run") == 0;

  if (!ok)
    return 1;
  printf("consumer: built and ran against the installed package\n");
  return 0;
}
