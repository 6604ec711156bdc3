// GUIBRIMEL_EXPORT marks the classes and functions that libGUIBrimel
// exports; the rest of the library is built hidden.
#ifndef GUIBRIMEL_EXPORT_H
#define GUIBRIMEL_EXPORT_H

#define GUIBRIMEL_EXPORT __attribute__((visibility("default")))

#endif
