# Installs the build into a scratch prefix and checks what is there against
# the public set: the libraries and their link names, the programs, the CMake
# package and the pkg-config files, and exactly the public headers (the
# include closure of the umbrella headers), each compiling on its own for a
# host that has neither Qt nor SQLite.
#
#   cmake -DSOURCE=... -DBUILD=... -DWORK=... -DCXX=... -DBUILD_TYPE=...
#         -DBINDIR=... -DLIBDIR=... -DINCLUDEDIR=... -DSOVERSION=...
#         -DPROGRAMS=kestrum;... -P check_installed_files.cmake
include(${SOURCE}/cmake/KestrumPublicHeaders.cmake)

set(failures "")
macro(fail what)
  string(APPEND failures "\n  ${what}")
endmacro()

file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${err}")
endif()

file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${prefix} ${prefix}/*)
list(SORT installed)
string(REPLACE ";" "\n  " listing "${installed}")
message(STATUS "installed:\n  ${listing}")

# Everything outside the include folder, by name.
string(TOLOWER "${BUILD_TYPE}" config)
set(expected_files
  ${LIBDIR}/libafx.so ${LIBDIR}/libafx.so.${SOVERSION}
  ${LIBDIR}/libkestrum.so ${LIBDIR}/libkestrum.so.${SOVERSION}
  ${LIBDIR}/cmake/Kestrum/KestrumConfig.cmake ${LIBDIR}/cmake/Kestrum/KestrumConfigVersion.cmake
  ${LIBDIR}/cmake/Kestrum/KestrumTargets.cmake ${LIBDIR}/cmake/Kestrum/KestrumTargets-${config}.cmake
  ${LIBDIR}/pkgconfig/afx.pc ${LIBDIR}/pkgconfig/kestrum.pc)
foreach(program IN LISTS PROGRAMS)
  list(APPEND expected_files ${BINDIR}/${program})
endforeach()
set(headers "")
set(others "")
foreach(file IN LISTS installed)
  if(file MATCHES "^${INCLUDEDIR}/(.*)$")
    list(APPEND headers "${CMAKE_MATCH_1}")
  else()
    list(APPEND others "${file}")
  endif()
endforeach()
foreach(file IN LISTS expected_files)
  if(NOT EXISTS ${prefix}/${file})
    fail("not installed: ${file}")
  endif()
endforeach()
foreach(file IN LISTS others)
  list(FIND expected_files "${file}" at)
  if(at EQUAL -1)
    fail("installed but not expected: ${file}")
  endif()
endforeach()
foreach(lib afx kestrum)
  if(NOT IS_SYMLINK ${prefix}/${LIBDIR}/lib${lib}.so)
    fail("lib${lib}.so is no link to the versioned library")
  endif()
  execute_process(COMMAND readelf -d ${prefix}/${LIBDIR}/lib${lib}.so.${SOVERSION} OUTPUT_VARIABLE dynamic)
  if(NOT dynamic MATCHES "Library soname: \\[lib${lib}\\.so\\.${SOVERSION}\\]")
    fail("lib${lib}.so.${SOVERSION} does not carry the SONAME lib${lib}.so.${SOVERSION}")
  endif()
endforeach()

# The headers: none private, exactly the tree's public set, and closed (what
# an installed header includes is installed too).
foreach(header IN LISTS headers)
  if(header MATCHES "_p\\.h$")
    fail("private header installed: ${header}")
  endif()
endforeach()
kestrum_public_headers(public ${SOURCE} ${KESTRUM_UMBRELLA_HEADERS})
kestrum_public_headers(closure ${prefix}/${INCLUDEDIR} ${KESTRUM_UMBRELLA_HEADERS})
if(NOT headers STREQUAL public)
  set(missing ${public})
  list(REMOVE_ITEM missing ${headers})
  set(extra ${headers})
  list(REMOVE_ITEM extra ${public})
  fail("installed headers differ from the public set; missing: ${missing}; not public: ${extra}")
endif()
set(unreached ${headers})
list(REMOVE_ITEM unreached ${closure})
if(unreached)
  fail("installed headers that no installed umbrella header reaches: ${unreached}")
endif()
list(LENGTH headers count)
message(STATUS "${count} headers installed")

# Each header on its own, as the first include of a host's file, with only
# the installed include folder: Qt's headers are not on the compiler's path,
# and an include of SQLite's meets an error.
file(WRITE ${WORK}/no-sqlite/sqlite3.h "#error \"a public header includes SQLite\"\n")
# Included twice, to show that it is guarded.
foreach(header IN LISTS headers)
  file(WRITE ${WORK}/standalone.cpp "#include \"${header}\"\n#include \"${header}\"\n")
  execute_process(
    COMMAND ${CXX} -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I${prefix}/${INCLUDEDIR} -I${WORK}/no-sqlite
            ${WORK}/standalone.cpp
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    fail("${header} does not compile on its own:\n${err}")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "the installed tree is not the public set:${failures}")
endif()
file(REMOVE_RECURSE ${WORK})
message(STATUS "the installed tree is the public set")
