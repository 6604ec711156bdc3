// The class declaration parser.
#include "ZuParser.h"

status_t ZuParser::DoClass(const char**, const char*, const char*, int32)
{
  // The declaration parser lands in the next change.
  return B_ERROR;
}
