# Every outside library of the project, found once. Targets link the imported
# names below; scripts/setup.sh installs the Debian packages behind them.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Sql Network Test)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED)

find_package(PkgConfig REQUIRED)
pkg_check_modules(SQLITE3   REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(POPPLER   REQUIRED IMPORTED_TARGET poppler-qt6)
pkg_check_modules(QPDF      REQUIRED IMPORTED_TARGET libqpdf)
# Our code holds qpdf's objects in std::shared_ptr only, never its old
# PointerHolder; saying so keeps qpdf's headers from warning in every unit.
set_property(TARGET PkgConfig::QPDF APPEND PROPERTY
  INTERFACE_COMPILE_DEFINITIONS POINTERHOLDER_TRANSITION=4)
pkg_check_modules(LIBZIP    REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(LIBXML2   REQUIRED IMPORTED_TARGET libxml-2.0)
pkg_check_modules(LIBXSLT   REQUIRED IMPORTED_TARGET libxslt libexslt)
pkg_check_modules(LIBTIFF   REQUIRED IMPORTED_TARGET libtiff-4)
pkg_check_modules(SANE      REQUIRED IMPORTED_TARGET sane-backends)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)

# The libraries loaded at their first use (plat::OnDemandLibrary) rather than
# linked: their code takes only their headers, through Headers::<name>.
foreach(name SANE XLSXWRITER LIBTIFF LIBZIP LIBXML2 LIBXSLT)
  add_library(Headers::${name} INTERFACE IMPORTED)
  set_target_properties(Headers::${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${${name}_INCLUDE_DIRS}"
    INTERFACE_COMPILE_OPTIONS "${${name}_CFLAGS_OTHER}")
endforeach()

find_path(ZINT_INCLUDE_DIR zint.h REQUIRED)
find_library(ZINT_LIBRARY zint REQUIRED)
add_library(Zint::Zint UNKNOWN IMPORTED)
set_target_properties(Zint::Zint PROPERTIES
  IMPORTED_LOCATION ${ZINT_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${ZINT_INCLUDE_DIR})
add_library(Headers::ZINT INTERFACE IMPORTED)
set_target_properties(Headers::ZINT PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${ZINT_INCLUDE_DIR})
add_library(Headers::OPENSSL INTERFACE IMPORTED)
set_target_properties(Headers::OPENSSL PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${OPENSSL_INCLUDE_DIR})

find_path(CUPS_INCLUDE_DIR cups/cups.h REQUIRED)
find_library(CUPS_LIBRARY cups REQUIRED)
add_library(Cups::Cups UNKNOWN IMPORTED)
set_target_properties(Cups::Cups PROPERTIES
  IMPORTED_LOCATION ${CUPS_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${CUPS_INCLUDE_DIR})

# Barcode reading: tests only (a printed symbol must decode back to its text).
pkg_check_modules(ZXING     REQUIRED IMPORTED_TARGET zxing)

# Their names for loading at run time (platform/RuntimeLibraries.h).
include(PlovanRuntimeLibraries)
find_library(PLOVAN_EXSLT_LIBRARY exslt HINTS ${LIBXSLT_LIBRARY_DIRS} REQUIRED)
find_library(PLOVAN_XSLT_LIBRARY xslt HINTS ${LIBXSLT_LIBRARY_DIRS} REQUIRED)
foreach(pair Zip|LIBZIP|zip Xml|LIBXML2|xml2 Sane|SANE|sane Tiff|LIBTIFF|tiff Xlsxwriter|XLSXWRITER|xlsxwriter)
  string(REPLACE "|" ";" parts ${pair})
  list(GET parts 0 name)
  list(GET parts 1 prefix)
  list(GET parts 2 library)
  find_library(PLOVAN_${prefix}_LIBRARY ${library} HINTS ${${prefix}_LIBRARY_DIRS} REQUIRED)
  plovan_runtime_library(${name} ${PLOVAN_${prefix}_LIBRARY})
endforeach()
plovan_runtime_library(Xslt ${PLOVAN_XSLT_LIBRARY})
plovan_runtime_library(Exslt ${PLOVAN_EXSLT_LIBRARY})
plovan_runtime_library(Zint ${ZINT_LIBRARY})
plovan_runtime_library(Cups ${CUPS_LIBRARY})
plovan_runtime_library(Crypto ${OPENSSL_CRYPTO_LIBRARY})
