// BE_EXPORT marks what the platform layer's shared libraries export: their
// public classes, functions and variables. Everything else in them is built
// hidden, so that programs bind to the layer's interface only.
#ifndef _BE_EXPORT_H
#define _BE_EXPORT_H

#define BE_EXPORT __attribute__((visibility("default")))

#endif
