/*
 * Holds the registered page printer in an atomic pointer, null until one is set.
 */
#include "services/imaging/DocPagePrinter.h"

#include <atomic>

namespace {
std::atomic<DocPagePrinter*> g_printer{nullptr};
}

DocPagePrinter* docPagePrinter() { return g_printer.load(); }
void setDocPagePrinter(DocPagePrinter* printer) { g_printer.store(printer); }
