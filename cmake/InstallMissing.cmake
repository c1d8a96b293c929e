# Copies every file under SRC to the same place under DST unless a file is
# already there, so files a site changed or replaced (its real state forms,
# the saved configuration) survive a rebuild.
#
# SUPERSEDED (optional) names a file of lines "<relative path> <sha256>": the
# earlier shipped versions of files that were mended since. A file at DST
# that is byte for byte such a version is no site's own and is replaced.
cmake_policy(SET CMP0057 NEW)
set(superseded)
if(DEFINED SUPERSEDED AND EXISTS ${SUPERSEDED})
  file(STRINGS ${SUPERSEDED} superseded)
endif()
file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*)
foreach(rel ${files})
  set(copy FALSE)
  if(NOT EXISTS ${DST}/${rel})
    set(copy TRUE)
  else()
    file(SHA256 ${DST}/${rel} installed)
    if("${rel} ${installed}" IN_LIST superseded)
      set(copy TRUE)
    endif()
  endif()
  if(copy)
    get_filename_component(dir ${DST}/${rel} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(COPY_FILE ${SRC}/${rel} ${DST}/${rel})
  endif()
endforeach()
