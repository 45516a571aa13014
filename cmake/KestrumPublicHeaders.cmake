# The public headers are the ones a host can reach: the umbrella headers and
# every header they include, followed include by include. A header becomes
# public by being included from one, so the set follows the tree as it grows
# and never needs a list kept by hand.

# The umbrella headers a host includes, relative to the include root, and the
# module's resource numbers, which a host that maps a button of the finder
# includes on their own (kestrum.h leaves them out, so that they do not meet
# the names of the host's own resource.h).
set(KESTRUM_UMBRELLA_HEADERS kestrum/kestrum.h afx/afx.h afx/afxwin.h kestrum/res/resource.h)

# kestrum_public_headers(<out-var> <root> <header>...)
#
# Sets <out-var> to the sorted include closure of the headers, as paths
# relative to <root>. Every quoted include names a path from <root>, as the
# tree's own includes do; angle-bracket includes are the system's and are not
# followed. A private header (*_p.h) reached from a public one, or an include
# that names no file under <root>, is a fault of the tree: it stops with a
# message that names both headers, since a host could not compile the
# including header.
function(kestrum_public_headers out root)
  set(pending ${ARGN})
  set(found "")
  while(pending)
    list(POP_FRONT pending header)
    # list(FIND) rather than IN_LIST: install scripts run without policies.
    list(FIND found "${header}" seen)
    if(NOT seen EQUAL -1)
      continue()
    endif()
    list(APPEND found "${header}")
    file(STRINGS "${root}/${header}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" included "${line}")
      if(included MATCHES "_p\\.h$")
        message(FATAL_ERROR "public header ${header} includes the private header ${included}")
      endif()
      if(NOT EXISTS "${root}/${included}" OR IS_DIRECTORY "${root}/${included}")
        message(FATAL_ERROR "public header ${header} includes ${included}, which is not under ${root}")
      endif()
      list(APPEND pending "${included}")
    endforeach()
  endwhile()
  list(SORT found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()
