// The extended recogniser: reads the class definitions of a header text into
// class models (ZuClassModel.h), without touching any library file.
//
// It is a word-level reader, not a C++ parser. Each construct has a
// function of its own (ZuParserExtended.cpp): the class head, an access
// label, a declaration with its type and declarators, a method with its
// parameter list and default values, an operator, a macro statement, a
// typedef or using, a friend, a nested type, a preprocessor line. What it
// records is described in docs/file-format.md, "The extended recogniser".
//
// Recognising is separate from storing so that a scan may recognise the
// texts of several headers at once, one thread each, and store the models
// in file order on one thread:
//
//   std::vector<ZuClassModel> models;
//   zu_rec::Recognize(text, length, &models);            // any thread
//   status_t status = parser.StoreClasses(models, path, time);  // in order
//
// Recognize reads only [text, text + length) and shared constant tables. It
// allocates; between calls it keeps only the room its thread wrote into
// (emptied at each call, and given back when it grew large), so that calls
// on different threads do not interfere and no call sees another's text.
// The models it appends hold their own text (ZuClassModel::text).
#ifndef ZU_EXTENDED_RECOGNIZER_H
#define ZU_EXTENDED_RECOGNIZER_H

#include "ZuClassModel.h"

#include <stddef.h>

#include <vector>

namespace zu_rec {

// Appends one model per class definition of the text to *classes, in the
// order in which their bodies end (a nested class before the class around
// it). Forward declarations and unnamed classes give no model. Returns
// false when the text ends inside a class (whose model is then left out).
bool Recognize(const char* text, size_t length, std::vector<ZuClassModel>* classes);
// Recognize for a text the caller lets change: the lines of the branches
// not read are blanked in the text itself rather than in a copy of it.
bool RecognizeInPlace(char* text, size_t length, std::vector<ZuClassModel>* classes);

// Reads one class definition whose keyword ("class", or "struct" when
// isStruct) ends just before *cursor, as a header scan does from there on,
// and leaves the cursor behind it. Returns false when the text ends inside
// the class or the class has no name; the models read up to then are kept.
bool RecognizeClassAt(const char** cursor, const char* end, bool isStruct,
                      std::vector<ZuClassModel>* classes);

// The text with every line of the #if branches that are not read blanked
// (each byte but line feeds made a space, so that offsets and lines stay),
// under the rule of ZuConditional.h. Returns false, with out untouched,
// when every line is read.
bool BlankSkippedBranches(const char* text, size_t length, std::string* out);

}  // namespace zu_rec

#endif
