// Uses the installed headers and libraries the way a host program would.
#include <DataIO.h>
#include <String.h>

#include <stdio.h>

int main()
{
  BMallocIO stream;
  BString text("class Sample;\n");
  if (stream.Write(text.String(), text.Length()) != text.Length())
    return 1;
  off_t size = 0;
  if (stream.GetSize(&size) != B_OK || size != text.Length())
    return 1;
  printf("consumer: built and ran against the installed package\n");
  return 0;
}
