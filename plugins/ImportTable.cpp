/*
 * Defines the interface's virtual destructor, which has no work of its own.
 */
#include "plugins/ImportTable.h"

ImportTable::~ImportTable() = default;
