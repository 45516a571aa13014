# What `cmake --install` puts where. Files a program needs at run time are
# the Runtime component; what a developer builds against is the Development
# component. The Debian packages are made from these two.
#
#   bin/                     kestrum, kestrum-host
#   <libdir>/                libafx.so.<ver>, libkestrum.so.<ver> (Runtime)
#                            libafx.so, libkestrum.so (Development)
#   include/kestrum/         afx/..., kestrum/... : the public headers, with
#                            the include paths a host uses in this tree
#   <libdir>/cmake/Kestrum/  the CMake package
#   <libdir>/pkgconfig/      afx.pc, kestrum.pc
#
# Everything is found relative to where it was installed, so an installed
# tree can be moved or unpacked under another prefix.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
include(${CMAKE_CURRENT_LIST_DIR}/KestrumPublicHeaders.cmake)

# Files made here for installing.
set(_kestrum_generated ${PROJECT_BINARY_DIR}/install)

set(KESTRUM_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/kestrum)
set(KESTRUM_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kestrum)
set(KESTRUM_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The libraries. libkestrum.so finds libafx.so beside itself.
set_target_properties(kestrum PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS afx kestrum EXPORT KestrumTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
  INCLUDES DESTINATION ${KESTRUM_INSTALL_INCLUDEDIR})

# The programs find the libraries from where they are.
file(RELATIVE_PATH _kestrum_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
function(kestrum_install_program target)
  if(TARGET ${target})
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${_kestrum_bin_to_lib}")
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
  endif()
endfunction()
kestrum_install_program(kestrum_cli)
# The sample host, wherever and whenever the tree adds it: the check waits
# for the end of the top directory.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL kestrum_install_program kestrum-host)

# The public headers: the include closure of the umbrella headers, worked
# out when installing so that it is always the tree's current one.
install(CODE "
  include(\"${CMAKE_CURRENT_LIST_DIR}/KestrumPublicHeaders.cmake\")
  kestrum_public_headers(headers \"${PROJECT_SOURCE_DIR}\" ${KESTRUM_UMBRELLA_HEADERS})
  foreach(header IN LISTS headers)
    get_filename_component(folder \"\${header}\" DIRECTORY)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${KESTRUM_INSTALL_INCLUDEDIR}/\${folder}\"
         TYPE FILE FILES \"${PROJECT_SOURCE_DIR}/\${header}\")
  endforeach()
" COMPONENT Development)

# The CMake package: find_package(Kestrum) gives Kestrum::afx and
# Kestrum::kestrum.
install(EXPORT KestrumTargets NAMESPACE Kestrum:: DESTINATION ${KESTRUM_INSTALL_CMAKEDIR} COMPONENT Development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/KestrumConfig.cmake.in
  ${_kestrum_generated}/KestrumConfig.cmake
  INSTALL_DESTINATION ${KESTRUM_INSTALL_CMAKEDIR})
write_basic_package_version_file(${_kestrum_generated}/KestrumConfigVersion.cmake
  COMPATIBILITY ${KESTRUM_COMPATIBILITY})
install(FILES ${_kestrum_generated}/KestrumConfig.cmake ${_kestrum_generated}/KestrumConfigVersion.cmake
  DESTINATION ${KESTRUM_INSTALL_CMAKEDIR} COMPONENT Development)

# pkg-config files. Their prefix is worked out from where the file is
# (${pcfiledir}), so they stay right under any prefix.
file(RELATIVE_PATH _kestrum_pc_to_prefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" _kestrum_pc_to_prefix "${_kestrum_pc_to_prefix}")
function(kestrum_pkg_config name description requires)
  set(PC_NAME ${name})
  set(PC_DESCRIPTION "${description}")
  if(requires)
    set(PC_REQUIRES "Requires: ${requires}")
  else()
    set(PC_REQUIRES "")
  endif()
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/library.pc.in ${_kestrum_generated}/${name}.pc @ONLY)
  install(FILES ${_kestrum_generated}/${name}.pc DESTINATION ${KESTRUM_INSTALL_PKGCONFIGDIR} COMPONENT Development)
endfunction()
kestrum_pkg_config(afx "The framework Kestrum stands on: MFC, Win32, OLE and ADO services over Qt and SQLite" "")
kestrum_pkg_config(kestrum "Kestrum, the resource library module" "afx = ${PROJECT_VERSION}")
