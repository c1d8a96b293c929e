/*
 * Fills a table of function pointers from the XML library at the first call and returns that same
 * table from then on. Code that needs the library calls through the table.
 */
#include "platform/XmlLibrary.h"

#include "platform/OnDemandLibrary.h"
#include "platform/RuntimeLibraries.h"

namespace plat {

const XmlLibrary& xmlLibrary() {
    // Threads that arrive together wait for one of them to build the table. If the load throws,
    // nothing is kept and the next call tries again.
    static const XmlLibrary library = [] {
        const OnDemandLibrary loaded(runtime_library::Xml, "XML");
        // The pointers start as null, so a field added to the struct needs its own bind line here.
        XmlLibrary functions{};
        loaded.bind(functions.xmlFreeDoc, "xmlFreeDoc");
        loaded.bind(functions.xmlFreeTextReader, "xmlFreeTextReader");
        loaded.bind(functions.xmlInitParser, "xmlInitParser");
        loaded.bind(functions.xmlNoNetExternalEntityLoader, "xmlNoNetExternalEntityLoader");
        loaded.bind(functions.xmlReadFile, "xmlReadFile");
        loaded.bind(functions.xmlReadMemory, "xmlReadMemory");
        loaded.bind(functions.xmlReaderForMemory, "xmlReaderForMemory");
        loaded.bind(functions.xmlSetExternalEntityLoader, "xmlSetExternalEntityLoader");
        loaded.bind(functions.xmlSetGenericErrorFunc, "xmlSetGenericErrorFunc");
        loaded.bind(functions.xmlTextReaderConstName, "xmlTextReaderConstName");
        loaded.bind(functions.xmlTextReaderConstValue, "xmlTextReaderConstValue");
        loaded.bind(functions.xmlTextReaderHasAttributes, "xmlTextReaderHasAttributes");
        loaded.bind(functions.xmlTextReaderIsEmptyElement, "xmlTextReaderIsEmptyElement");
        loaded.bind(functions.xmlTextReaderMoveToElement, "xmlTextReaderMoveToElement");
        loaded.bind(functions.xmlTextReaderMoveToNextAttribute, "xmlTextReaderMoveToNextAttribute");
        loaded.bind(functions.xmlTextReaderNodeType, "xmlTextReaderNodeType");
        loaded.bind(functions.xmlTextReaderRead, "xmlTextReaderRead");
        loaded.bind(functions.xmlTextReaderSetErrorHandler, "xmlTextReaderSetErrorHandler");
        loaded.bind(functions.xmlTextReaderSetStructuredErrorHandler, "xmlTextReaderSetStructuredErrorHandler");
        // This is the address of the library's variable, so a call through it uses the deallocator
        // set at that moment.
        loaded.bind(functions.xmlFree, "xmlFree");
        return functions;
    }();
    return library;
}

} // namespace plat
