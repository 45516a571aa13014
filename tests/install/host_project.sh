#!/usr/bin/env bash
# A host project outside the tree builds against an installed Kestrum, found
# once through the CMake package and once through pkg-config, and runs: it
# reads a library, adds an item, saves the library and reads it back. The
# installed tree is moved before it is used, so everything must find its
# files relative to where it is.
#
#   host_project.sh BUILD HOST_SOURCE LIBDIR VERSION SOVERSION CXX DATA
set -u
. "$(dirname "$0")/../cli/common.sh"
BUILD=$1 HOST_SOURCE=$2 LIBDIR=$3 VERSION=$4 SOVERSION=$5 CXX=$6 DATA=$7

expect 0 "install into a scratch prefix" -- cmake --install "$BUILD" --prefix "$work/installed"
mv "$work/installed" "$work/moved"
prefix=$work/moved
kestrum=$prefix/bin/kestrum
first=$DATA/icons/depth8.ico
icon=$DATA/icons/multi.ico

# The document's library, made by the installed tool.
expect 0 "the installed tool makes a library" -- \
  "$kestrum" lib add "$work/in.klib" "$first" --type icon --name First --keyword one
in_print=$(fingerprint "$work/in.klib")

# same_place PATH WANTED DESCRIPTION: the path names the wanted file or
# folder, whatever ".." or links it goes through.
same_place() {
  if [ -n "$1" ] && [ "$(realpath -e "$1" 2>/dev/null)" = "$(realpath -e "$2")" ]; then ok "$3"
  else fail "$3: got \"$1\", wanted $2"; fi
}

# Only the installed tree's pkg-config files are seen.
export PKG_CONFIG_LIBDIR=$prefix/$LIBDIR/pkgconfig PKG_CONFIG_PATH=

for way in cmake pkg-config; do
  host=$work/host-$way
  expect 0 "$way: configure" -- cmake -S "$HOST_SOURCE" -B "$host" -DCMAKE_CXX_COMPILER="$CXX" \
    -DCMAKE_PREFIX_PATH="$prefix" -DHOST_FINDS_KESTRUM_WITH="$way" -DHOST_WANTS_VERSION="$VERSION"
  case $way in
    cmake) found=$(sed -n "s/^-- Kestrum $VERSION found in //p" "$work/out") ;;
    pkg-config) found=$(sed -n "s/^-- kestrum.pc $VERSION gives the include folder //p" "$work/out") ;;
  esac
  case $way in
    cmake) want=$prefix/$LIBDIR/cmake/Kestrum ;;
    pkg-config) want=$prefix/include/kestrum ;;
  esac
  same_place "$found" "$want" "$way: version $VERSION found in the moved tree"
  expect 0 "$way: build" -- cmake --build "$host"

  # The host runs on the installed libraries, not the build tree's.
  ldd "$host/host" > "$work/ldd"
  for lib in libkestrum.so.$SOVERSION libafx.so.$SOVERSION; do
    same_place "$(awk -v lib="$lib" '$1 == lib { print $3 }' "$work/ldd")" "$prefix/$LIBDIR/$lib" \
      "$way: $lib comes from the moved tree"
  done

  out=$work/out-$way.klib
  expect 0 "$way: the host adds an item and reads the library back" -- "$host/host" "$work/in.klib" "$icon" "$out"
  has out "loaded 1 items" "$way: the document's item is read"
  has out "added 0x80000001" "$way: the new item gets the next ID"
  has out "read back 2 items, each as it was saved" "$way: every item came back whole"
  has out "item 0x80000000 type 2 $(stat -c %s "$first") bytes \"First\" \"one\"" "$way: the first item is listed as it was"
  has out "item 0x80000001 type 2 $(stat -c %s "$icon") bytes \"Added by the host\" \"installed\"" "$way: the added item is listed"
  unchanged "$work/in.klib" "$in_print" "$way: the document read is left as it was"

  # The saved library, read by the installed tool.
  expect 0 "$way: the tool lists the saved library" -- "$kestrum" lib list "$out"
  has out "2 resources" "$way: the tool sees both items"
  has out "Added by the host" "$way: the tool sees the added item's name"
  expect 0 "$way: the tool extracts the added item" -- "$kestrum" lib extract "$out" 0x80000001 "$work/back.ico"
  cmp -s "$icon" "$work/back.ico" && ok "$way: the added item's bytes are the file's" || fail "$way: the added item's bytes differ"
done

# The package version: a host asking for another minor version is refused.
next=${VERSION%.*}.$(( ${VERSION##*.} + 1 ))
expect 1 "a host asking for $next is refused" -- cmake -S "$HOST_SOURCE" -B "$work/host-next" \
  -DCMAKE_CXX_COMPILER="$CXX" -DCMAKE_PREFIX_PATH="$prefix" -DHOST_WANTS_VERSION="$next"
has err "version: $VERSION" "the refusal names the installed version"
expect 0 "pkg-config gives the version" -- pkg-config --modversion kestrum afx
[ "$(cat "$work/out")" = "$VERSION"$'\n'"$VERSION" ] && ok "kestrum.pc and afx.pc carry $VERSION" \
  || fail "kestrum.pc and afx.pc carry $VERSION: $(cat "$work/out")"

finish
