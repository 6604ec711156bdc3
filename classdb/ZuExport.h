// ZU_EXPORT marks the classes and functions that libZuLib exports; the rest
// of the library is built hidden.
#ifndef ZU_EXPORT_H
#define ZU_EXPORT_H

#define ZU_EXPORT __attribute__((visibility("default")))

#endif
