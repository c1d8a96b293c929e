#pragma once

#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlreader.h>

namespace plat {

// The XML library's functions, loaded at the first XML read (a deal import,
// a dealer system's reply) rather than at every start (OnDemandLibrary).
struct XmlLibrary {
    decltype(&::xmlFreeDoc) xmlFreeDoc;
    decltype(&::xmlFreeTextReader) xmlFreeTextReader;
    decltype(&::xmlInitParser) xmlInitParser;
    decltype(&::xmlNoNetExternalEntityLoader) xmlNoNetExternalEntityLoader;
    decltype(&::xmlReadFile) xmlReadFile;
    decltype(&::xmlReadMemory) xmlReadMemory;
    decltype(&::xmlReaderForMemory) xmlReaderForMemory;
    decltype(&::xmlSetExternalEntityLoader) xmlSetExternalEntityLoader;
    decltype(&::xmlSetGenericErrorFunc) xmlSetGenericErrorFunc;
    decltype(&::xmlTextReaderConstName) xmlTextReaderConstName;
    decltype(&::xmlTextReaderConstValue) xmlTextReaderConstValue;
    decltype(&::xmlTextReaderHasAttributes) xmlTextReaderHasAttributes;
    decltype(&::xmlTextReaderIsEmptyElement) xmlTextReaderIsEmptyElement;
    decltype(&::xmlTextReaderMoveToElement) xmlTextReaderMoveToElement;
    decltype(&::xmlTextReaderMoveToNextAttribute) xmlTextReaderMoveToNextAttribute;
    decltype(&::xmlTextReaderNodeType) xmlTextReaderNodeType;
    decltype(&::xmlTextReaderRead) xmlTextReaderRead;
    decltype(&::xmlTextReaderSetErrorHandler) xmlTextReaderSetErrorHandler;
    decltype(&::xmlTextReaderSetStructuredErrorHandler) xmlTextReaderSetStructuredErrorHandler;
    // The library's own deallocator, a variable of the library: called as
    // (*xmlFree)(pointer).
    xmlFreeFunc* xmlFree;
};

// Throws LibraryMissing when the library or one of its functions is missing.
const XmlLibrary& xmlLibrary();

} // namespace plat
