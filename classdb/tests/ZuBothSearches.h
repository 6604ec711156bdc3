// Tests of the readers that search a text for a few kinds of byte run their
// cases with the narrower searches, then with the wider ones where the
// processor has them, so that a machine with both tests both.
#ifndef ZU_BOTH_SEARCHES_H
#define ZU_BOTH_SEARCHES_H

#include "ZuByteSearch.h"

namespace zu_test {

// Calls body("narrow"), then body("wide") where the processor has the
// wider compares; the choice is restored afterwards.
template <class Body>
void WithEachSearch(Body body)
{
#if defined(ZU_BYTES_WIDE)
  const bool wide = zu_bytes::gWideCompares;
  zu_bytes::gWideCompares = false;
  body("narrow");
  zu_bytes::gWideCompares = wide;
  if (wide)
    body("wide");
#else
  body("narrow");
#endif
}

}  // namespace zu_test

#endif
