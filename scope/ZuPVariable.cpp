/*
 * Zeroes a new record's integers, otherwise indeterminate; its strings start empty.
 */
#include "ZuPVariable.h"

ZuPVariable::ZuPVariable() : pointerLevel(0), position(0) {}

ZuPVariable::~ZuPVariable() {}
