// BRIMEL_EXPORT marks the classes that libBrimel exports; the rest of the
// library is built hidden. (An add-on's entry point is marked with
// V_PROPERTIE_EXPORT, see VPropertie.h.)
#ifndef BRIMEL_EXPORT_H
#define BRIMEL_EXPORT_H

#define BRIMEL_EXPORT __attribute__((visibility("default")))

#endif
