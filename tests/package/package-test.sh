#!/usr/bin/env bash
# Installs the build into a temporary prefix and builds the example consumer
# against that tree alone, once through find_package(Tovrel) and once through
# pkg-config, then once more from the source tree in a host project that adds
# it with add_subdirectory, and runs each on a bundled sample. Also checks
# that the README shows the consumer's files as they are.
#
#   package-test.sh BUILD_DIR SOURCE_DIR CXX LIBDIR "EXTRA_FLAGS"
set -euo pipefail
build=$1 source=$2 cxx=$3 libdir=$4 extra_flags=$5

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tovrel-package.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
fail() {
  echo "package test: $*" >&2
  exit 1
}

# The README quotes each file between "<!-- begin FILE -->" and
# "<!-- end FILE -->", inside a code fence.
check_readme_quotes() {
  local readme=$source/README.md quoted=0 file
  while read -r file; do
    quoted=$((quoted + 1))
    sed -n "\|^<!-- begin $file -->\$|,\|^<!-- end $file -->\$|p" "$readme" |
      sed '1,2d;$d' | sed '$d' >"$tmp/quoted"
    diff -u "$source/$file" "$tmp/quoted" >&2 ||
      fail "README.md shows $file differently from the file; copy the file into the README"
  done < <(sed -n 's/^<!-- begin \(.*\) -->$/\1/p' "$readme")
  [ "$quoted" -gt 0 ] || fail "README.md quotes no file of examples/consumer"
}

# The consumer converts a clean sample and prints its documents; on the
# sample of typical mistakes it prints only errors and exits with 1.
check_consumer() {
  local program=$1 out status
  out=$("$program" 005 1.0 "$source/examples/csv/kind005.csv" 2>/dev/null) ||
    fail "$program failed on the sample (exit $?)"
  [ "$(grep -c '^document [0-9]*: ' <<<"$out")" -eq 3 ] || fail "$program: not 3 documents: $out"
  grep -q '^<?xml-stylesheet .*<TEG840 .*</TEG840>$' <<<"$out" || fail "$program: no XML text: $out"
  status=0
  out=$("$program" 005 1.0 "$source/examples/csv/kind005-mistakes.csv" 2>/dev/null) || status=$?
  [ "$status" -eq 1 ] && grep -q '^error 00001-' <<<"$out" &&
    ! grep -qvE '^error [0-9]{5}-[0-9]{3}-HCD[0-9]{4}E$' <<<"$out" ||
    fail "$program on the mistakes sample: exit $status, output: $out"
}

# Kind and form version of every bundled form.
forms=(001:1.1 002:1.1 003:1.0 004:1.0 005:1.0 006:1.0)

# The installed tool finds the installed definitions by itself, and so does
# the consumer: every clean sample converts into at least one document.
check_every_form() {
  local consumer=$1 form kind version out
  for form in "${forms[@]}"; do
    kind=${form%:*} version=${form#*:}
    "$prefix/bin/tovrel" check --kind "$kind" --form-version "$version" \
      "$source/examples/csv/kind$kind.csv" >/dev/null ||
      fail "the installed tool, without --definitions, fails on kind$kind.csv"
    out=$("$consumer" "$kind" "$version" "$source/examples/csv/kind$kind.csv" 2>/dev/null) ||
      fail "$consumer fails on kind$kind.csv: $out"
    grep -q '^document 1: ' <<<"$out" || fail "$consumer: no document from kind$kind.csv"
  done
}

check_readme_quotes

cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" || {
  cat "$tmp/install.log" >&2
  fail "cmake --install failed"
}
for f in bin/tovrel "$libdir/libtovrel.a" include/tovrel/component/Converter.h \
  "$libdir/cmake/Tovrel/TovrelConfig.cmake" "$libdir/cmake/Tovrel/TovrelConfigVersion.cmake" \
  "$libdir/cmake/Tovrel/TovrelTargets.cmake" "$libdir/pkgconfig/tovrel.pc" \
  share/tovrel/definitions/TEG840_1.0_vld.xml; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done

# Every installed header compiles against the installed headers alone (a
# header that includes one not installed fails here).
(cd "$prefix/include" && find tovrel -name '*.h' | sort | sed 's|^|#include <|; s|$|>|') >"$tmp/all.cpp"
"$cxx" -std=c++17 -fsyntax-only -Wall -Wextra -Wpedantic -Werror $extra_flags \
  -I"$prefix/include" "$tmp/all.cpp" ||
  fail "the installed headers do not compile on their own: a public header includes one" \
    "that is not installed (add it to TOVREL_PUBLIC_HEADERS in cmake/TovrelPackage.cmake)"

# A program with LONG, HRESULT, BSTR, VARIANT and SysAllocString of its own
# in the global namespace builds and links with both interfaces.
# shellcheck disable=SC2086  # the flags are words
"$cxx" -std=c++20 -Wall -Wextra -Wpedantic -Werror $extra_flags -I"$prefix/include" \
  "$source/tests/package/own-windows-names.cpp" -o "$tmp/own-names" \
  "$prefix/$libdir/libtovrel.a" -lxerces-c -pthread ||
  fail "a program with Windows-type names of its own does not build with the library"
"$tmp/own-names" || fail "a program with Windows-type names of its own fails"

# The plain interface's header needs no more than C++17.
# shellcheck disable=SC2086  # the flags are words
"$cxx" -std=c++17 -Wall -Wextra -Wpedantic -Werror $extra_flags -I"$prefix/include" \
  -DTOVREL_DEFINITIONS_DIR="\"$prefix/share/tovrel/definitions\"" \
  "$source/examples/consumer/consumer.cpp" -o "$tmp/consumer17" \
  "$prefix/$libdir/libtovrel.a" -lxerces-c -pthread ||
  fail "the consumer does not build as C++17"
check_consumer "$tmp/consumer17"

# find_package(Tovrel): no package registry, no system prefix of the build's.
cmake -S "$source/examples/consumer" -B "$tmp/consumer" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_STANDARD=17 \
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF \
  -DCMAKE_CXX_FLAGS="-Wall -Wextra -Wpedantic -Werror $extra_flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$extra_flags" >"$tmp/configure.log" || {
  cat "$tmp/configure.log" >&2
  fail "the consumer does not configure"
}
! grep -qE -- '-std=(c|gnu)\+\+2' "$tmp/consumer/CMakeFiles/tovrel-consumer.dir/flags.make" ||
  fail "the package makes a C++17 consumer build as C++20: $(grep CXX_FLAGS "$tmp/consumer/CMakeFiles/tovrel-consumer.dir/flags.make")"
grep -q "^Tovrel_DIR:PATH=$prefix/" "$tmp/consumer/CMakeCache.txt" ||
  fail "find_package(Tovrel) found another tree: $(grep '^Tovrel_DIR' "$tmp/consumer/CMakeCache.txt")"
cmake --build "$tmp/consumer" >"$tmp/build.log" 2>&1 || {
  cat "$tmp/build.log" >&2
  fail "the consumer does not build against the installed tree"
}
check_consumer "$tmp/consumer/tovrel-consumer"
check_every_form "$tmp/consumer/tovrel-consumer"

# pkg-config --cflags --libs tovrel, and nothing else, builds the same file.
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}
pc_flags=$(pkg-config --cflags --libs tovrel) || fail "pkg-config does not know tovrel"
[ "$(pkg-config --variable=definitionsdir tovrel)" -ef "$prefix/share/tovrel/definitions" ] ||
  fail "tovrel.pc: definitionsdir is $(pkg-config --variable=definitionsdir tovrel)"
# shellcheck disable=SC2086  # the flags are words
"$cxx" -std=c++20 -Wall -Wextra -Wpedantic -Werror $extra_flags \
  -DTOVREL_DEFINITIONS_DIR="\"$(pkg-config --variable=definitionsdir tovrel)\"" \
  "$source/examples/consumer/consumer.cpp" -o "$tmp/pc-consumer" $pc_flags ||
  fail "the consumer does not build with: pkg-config --cflags --libs tovrel = $pc_flags"
check_consumer "$tmp/pc-consumer"

# add_subdirectory(<source> tovrel) in a host project: the host builds the
# library and links Tovrel::tovrel, and gets neither the tool nor the tests.
host=$tmp/host
cmake -S "$source/tests/package/subdirectory" -B "$host" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_BUILD_TYPE=Release -DTOVREL_SOURCE="$source" \
  -DCMAKE_CXX_FLAGS="-Wall -Wextra -Wpedantic -Werror $extra_flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$extra_flags" >"$tmp/host-configure.log" || {
  cat "$tmp/host-configure.log" >&2
  fail "the host project that adds the source tree does not configure"
}
cmake --build "$host" -j"${TOVREL_PACKAGE_JOBS:-4}" >"$tmp/host-build.log" 2>&1 || {
  cat "$tmp/host-build.log" >&2
  fail "the host project that adds the source tree does not build"
}
if [ -e "$host/tovrel/tests" ] || [ -e "$host/tovrel/cli" ]; then
  fail "add_subdirectory brought the component's tool or tests into the host's build"
fi
check_consumer "$host/tovrel-consumer"

# The README's snippet of the plain interface compiles as C++17.
awk '/^## Using the library/ { section = 1; next }
  section && /^```cpp$/ { inside = 1; next }
  inside && /^```$/ { exit }
  inside { print }' "$source/README.md" >"$tmp/snippet-body"
[ -s "$tmp/snippet-body" ] || fail "README.md has no C++ snippet under 'Using the library'"
{
  echo '#include <tovrel/tovrel.h>'
  echo 'int main() {'
  cat "$tmp/snippet-body"
  echo '    return r.Succeeded() ? 0 : 1;'
  echo '}'
} >"$tmp/snippet.cpp"
# shellcheck disable=SC2086  # the flags are words
"$cxx" -std=c++17 -fsyntax-only -Wall -Wextra -Wpedantic -Werror $extra_flags -I"$prefix/include" \
  "$tmp/snippet.cpp" || fail "the README's snippet under 'Using the library' does not compile as C++17"

# Moved after its installation, the package still finds its own definitions:
# an Engine made without a folder uses the moved tree's, by find_package.
moved=$tmp/moved
mv "$prefix" "$moved"
cmake -S "$source/tests/package/default-definitions" -B "$tmp/default" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$moved" -DCMAKE_CXX_STANDARD=17 \
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF \
  -DCMAKE_CXX_FLAGS="-Wall -Wextra -Wpedantic -Werror $extra_flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$extra_flags" >"$tmp/default-configure.log" &&
  cmake --build "$tmp/default" >"$tmp/default-build.log" 2>&1 || {
  cat "$tmp/default-configure.log" "$tmp/default-build.log" >&2
  fail "a program with a default Engine does not build against the moved package"
}
out=$("$tmp/default/default-definitions" "$source/examples/csv/kind005.csv") ||
  fail "a default Engine of a moved package does not find its definitions: $out"
[ "$(head -1 <<<"$out")" -ef "$moved/share/tovrel/definitions" ] ||
  fail "a default Engine of a moved package uses $(head -1 <<<"$out")"
