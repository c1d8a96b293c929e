// A library loaded at its first use: a function it has is bound and called;
// a library or function that is not there is refused with a text naming the
// library file, the function and the package that installs it, and nothing
// is bound.
#include "platform/OnDemandLibrary.h"
#include "platform/RuntimeLibraries.h"

#include <gtest/gtest.h>

#include <string>

using plat::LibraryMissing;
using plat::OnDemandLibrary;

namespace {

// The text LibraryMissing carries, or "" when nothing was thrown.
template <class Load> std::string refusal(Load load) {
    try {
        load();
    } catch (const LibraryMissing& e) {
        return e.what();
    }
    return {};
}

} // namespace

TEST(OnDemandLibrary, BindsAFunctionOfALoadedLibrary) {
    const OnDemandLibrary zlib({"libz.so.1", "zlib1g"}, "compression");
    const char* (*zlibVersion)() = nullptr;
    zlib.bind(zlibVersion, "zlibVersion");
    ASSERT_NE(zlibVersion, nullptr);
    EXPECT_EQ(std::string(zlibVersion()).substr(0, 2), "1.");
}

TEST(OnDemandLibrary, AMissingLibraryOrFunctionIsNamedWithItsPackage) {
    const std::string library = refusal([] { OnDemandLibrary({"libplovan-absent.so.7", "libabsent7"}, "scanning"); });
    EXPECT_NE(library.find("The scanning library libplovan-absent.so.7 could not be loaded"), std::string::npos)
        << library;
    EXPECT_NE(library.find("Install the package libabsent7."), std::string::npos) << library;

    void (*slot)() = nullptr;
    const std::string function = refusal([&slot] {
        const OnDemandLibrary zlib({"libz.so.1", "zlib1g"}, "compression");
        zlib.bind(slot, "plovan_absent_function");
    });
    EXPECT_NE(function.find("The compression library libz.so.1 lacks the function plovan_absent_function"),
              std::string::npos)
        << function;
    EXPECT_NE(function.find("zlib1g"), std::string::npos) << function;
    EXPECT_EQ(slot, nullptr);
}

// Every library the program loads at run time, by the name the configure
// step found for it, loads.
TEST(OnDemandLibrary, EveryLibraryTheBuildNamesLoads) {
    for (const plat::RuntimeLibrary& library : plat::runtime_library::All) {
        SCOPED_TRACE(library.file);
        EXPECT_EQ(refusal([&library] { OnDemandLibrary(library, "run-time"); }), "");
    }
}
