# Debian packages made by CPack (`make package`): "kestrum" holds the
# Runtime component (the libraries and the programs), "kestrum-dev" the
# Development component (headers, link names, the CMake package and the
# pkg-config files) and depends on kestrum of the same version.
#
# The runtime package's dependencies are worked out from its binaries by
# dpkg-shlibdeps, so they follow what the libraries link (Qt 6, SQLite, libpq,
# the C++ runtime) without a list to keep.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrum)
set(CPACK_PACKAGE_VENDOR "Kestrum developers")
set(CPACK_PACKAGE_CONTACT "Kestrum developers <maintainers@users.noreply.c-seed-df9d187a.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Debuggers find the symbols in the build tree; the packages carry none.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Runtime Development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A shlibs file, so that packages built against these libraries get their
# dependency on kestrum from dpkg-shlibdeps in turn, and the ldconfig
# trigger.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME kestrum)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME kestrum-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "Resource library for Linux desktop applications: development files
The headers of libkestrum and libafx, their link names, the CMake package
(find_package(Kestrum)) and the pkg-config files kestrum.pc and afx.pc.")
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS Runtime)

# The runtime package's description names its programs, which are known
# once the whole tree has been read. A description's first line is the
# package's summary.
function(kestrum_make_packages)
  set(programs "the kestrum command-line tool")
  if(TARGET kestrum-host)
    string(APPEND programs " and the sample host kestrum-host")
  endif()
  set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "Resource library for Linux desktop applications
Kestrum keeps media resources (icons, cursors, images, GIF animations,
video, Flash movies, HTML archives) in libraries stored inside a host's
documents and in a shared database, an SQLite file or a PostgreSQL
server. This package holds the shared libraries libkestrum and libafx and ${programs}.")
  include(CPack)
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL kestrum_make_packages)
