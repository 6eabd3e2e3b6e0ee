#!/usr/bin/env bash
# Two builds of the same source, in two folders of different names and at
# different times, must give byte-identical unsigned programs, for both
# architectures: the ordinary build in build/win64 and build/win32 (the one
# that is signed and shipped; made first when missing) and a clean build of a
# copy of the source in a folder of another name. Prints one line per
# architecture; exits non-zero on a difference.
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib/common.sh"
export SOURCE_DATE_EPOCH="$(source_date_epoch)"
status=0
declare -A ORDINARY=([x86_64]="$BUILD/win64/kestrane.scr" [i686]="$BUILD/win32/kestrane.scr")
[ -f "${ORDINARY[x86_64]}" ] || build_win64 >/dev/null || status=1
[ -f "${ORDINARY[i686]}" ] || build_win32 >/dev/null || status=1
sleep 2  # a different time for the second build, however quickly the first came

work=$(mktemp -d /tmp/kestrane-repro.XXXXXX)
trap 'rm -rf "$work"' EXIT
tree="$work/second-tree-with-a-longer-name"
mkdir -p "$tree"
# The committed source plus what is not committed yet, without build output.
tar -C "$ROOT" --exclude=./build --exclude=./.git -cf - . | tar -C "$tree" -xf -
for arch in x86_64 i686; do
  cmake -S "$tree" -B "$tree/build/$arch" -DCMAKE_TOOLCHAIN_FILE="$tree/cmake/mingw-w64-$arch.cmake" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null &&
    cmake --build "$tree/build/$arch" -j"$(nproc)" --target kestrane >/dev/null || status=1
done
for arch in x86_64 i686; do
  a=$(sha256sum < "${ORDINARY[$arch]}" | cut -d' ' -f1)
  b=$(sha256sum < "$tree/build/$arch/kestrane.scr" | cut -d' ' -f1)
  if [ -n "$a" ] && [ "$a" = "$b" ]; then
    echo "ok   $arch kestrane.scr is the same in both builds: $a"
  else
    echo "FAIL $arch kestrane.scr differs between the builds: $a vs $b"
    cmp -l "${ORDINARY[$arch]}" "$tree/build/$arch/kestrane.scr" | head -5
    status=1
  fi
done
exit $status
