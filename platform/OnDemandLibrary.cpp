/*
 * Loads a C library with dlopen and looks up its functions with dlsym, turning a null result from
 * either into LibraryMissing with the loader's reason in its text.
 */
#include "platform/OnDemandLibrary.h"

#include <dlfcn.h>

namespace plat {

namespace {

// dlerror hands out its text once and clears it, so each failure reads it a single time; the
// fallback covers a null symbol that left no error.
QString loaderText() {
    const char* text = dlerror();
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("no reason given");
}

} // namespace

OnDemandLibrary::OnDemandLibrary(const RuntimeLibrary& library, const char* purpose)
    : file_(QString::fromLatin1(library.file)), purpose_(QString::fromLatin1(purpose)),
      package_(QString::fromLatin1(library.package)) {
    dlerror();
    // RTLD_NOW resolves the library's functions here, so an unresolved one fails the load, not a
    // later call.
    handle_ = dlopen(library.file, RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        throw LibraryMissing(QStringLiteral("The %1 library %2 could not be loaded (%3). Install the package %4.")
                                 .arg(purpose_, file_, loaderText(), package_));
}

void* OnDemandLibrary::symbol(const char* name) const {
    dlerror();
    void* address = dlsym(handle_, name);
    if (!address)
        throw LibraryMissing(QStringLiteral("The %1 library %2 lacks the function %3 (%4). Install the package %5 "
                                            "in the version this program was built with.")
                                 .arg(purpose_, file_, QString::fromLatin1(name), loaderText(), package_));
    return address;
}

} // namespace plat
