#pragma once

#include <QString>
#include <stdexcept>

namespace plat {

// A library to load at run time: its file as the dynamic loader looks it up
// (with its ABI version, "libsane.so.1") and the Debian package that installs
// it. The program's own come from the configure step
// (platform/RuntimeLibraries.h), never typed by hand.
struct RuntimeLibrary {
    const char* file;
    const char* package;
};

// An outside library, or a function of it, that could not be loaded. The text
// names the library file (and the function), the loader's reason and the
// Debian package that installs it.
class LibraryMissing : public std::runtime_error {
public:
    explicit LibraryMissing(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// A C library the program loads at its first use rather than at its start:
// most starts never scan, write a workbook or read a TIFF page, and a library
// the program is linked with costs every start the dynamic loader's work for
// it and for every library it pulls in. The library stays loaded to the end
// of the process.
//
// A use names the functions it calls through bind(), each checked: a missing
// library or function throws LibraryMissing at the first use instead of the
// start failing. Bound through the functions' own declarations
// (decltype(&::name)), a call that skips the table fails the build's link.
class OnDemandLibrary {
public:
    // `purpose` says what the library is for, as a clerk reads it
    // ("scanning"). Throws LibraryMissing when it cannot be loaded.
    OnDemandLibrary(const RuntimeLibrary& library, const char* purpose);

    // Sets `slot` to the library's function `name`; throws LibraryMissing
    // when it lacks it.
    template <class Fn> void bind(Fn& slot, const char* name) const { slot = reinterpret_cast<Fn>(symbol(name)); }

private:
    void* symbol(const char* name) const;

    void* handle_ = nullptr;
    QString file_, purpose_, package_;
};

} // namespace plat
