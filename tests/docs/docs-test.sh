#!/usr/bin/env bash
# The tool's man page and bash completion against the tool itself.
#
#   docs-test.sh man TOOL SOURCE_DIR         the man page renders without a
#       warning and names every subcommand and option that the tool's help lists
#   docs-test.sh completion TOOL SOURCE_DIR  the completion script, sourced by
#       bash, registers for tovrel and completes subcommands, every option the
#       help lists, and the values of --kind, --form-version, --lang and codes
#   docs-test.sh readme TOOL SOURCE_DIR      the README's Quick start is two
#       command lines; the first installs the minimal set, the second is CI's
#
# Exits with 77 (skipped) when groff, which renders the man page, is missing.
set -euo pipefail
mode=$1 tool=$2 source=$3
page=$source/docs/man/tovrel.1
script=$source/completion/tovrel.bash

fail() {
  echo "docs test: $*" >&2
  exit 1
}

# The subcommands of `tovrel --help`, then for each the options of its help.
subcommands() {
  "$tool" --help | sed -n '/^Subcommands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p'
}
# A help that lists no --kind has changed its layout: the test would check
# nothing, so it fails instead.
options_of() {
  local options
  options=$("$tool" "$1" --help | grep -oE '^ +(-[a-zA-Z], ?)?--[a-z][a-z-]*' | grep -oE -- '--[a-z-]+')
  [[ $1 == explain || $'\n'$options$'\n' == *$'\n--kind\n'* ]] ||
    fail "found no --kind in the options of 'tovrel $1 --help': $options"
  echo "$options"
}

check_man() {
  command -v groff >/dev/null 2>&1 || {
    echo "docs test: groff is not installed (scripts/install-deps installs it); skipped" >&2
    exit 77
  }
  local warnings sub option
  # -k: the page is UTF-8 (preconv); -ww: every warning; -z: no output.
  warnings=$(groff -k -man -ww -z -Tutf8 "$page" 2>&1) || fail "groff failed on tovrel.1: $warnings"
  [ -z "$warnings" ] || fail "groff warns about tovrel.1: $warnings"

  # Each subcommand and option has an entry of its own: the tag line after
  # a ".TP". In roff source a hyphen is written "\-".
  local listed=0 tags options
  tags=$(awk 'tag { print; tag = 0 } /^\.TP/ { tag = 1 }' "$page")
  for sub in $(subcommands); do
    listed=$((listed + 1))
    grep -qxF ".B ${sub//-/\\-}" <<<"$tags" || fail "tovrel.1 has no entry for the subcommand $sub"
    [ "$sub" != help ] || continue
    options=$(options_of "$sub")
    for option in $options; do
      grep -qE -- "(^| )${option//-/\\\\-}( |\$)" <<<"$tags" ||
        fail "tovrel.1 has no entry for $option of tovrel $sub"
    done
  done
  [ "$listed" -ge 4 ] || fail "found only $listed subcommands in tovrel --help"
  grep -qF 'TOVREL_OUTPUT' "$page" || fail "tovrel.1 does not name TOVREL_OUTPUT"
  grep -q '^\.SH EXIT STATUS' "$page" || fail "tovrel.1 has no EXIT STATUS"
}

# Completes the words given, the last being the one under the cursor, in a
# fresh bash that sourced only the script; prints the candidates, one a line.
complete_words() {
  # shellcheck disable=SC2016  # expanded by the inner bash
  bash --norc --noprofile -c '
    source "$1" || exit 1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    spec=$(complete -p tovrel) || exit 1
    function=$(sed -n "s/.*-F \([^ ]*\) .*/\1/p" <<<"$spec")
    "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}"
  ' completion "$script" "$@"
}

# expect_candidates WORDS... :: EXPECTED...: every expected word is offered.
expect_candidates() {
  local words=() got
  while [ "$1" != "::" ]; do
    words+=("$1")
    shift
  done
  shift
  got=$(complete_words "${words[@]}") || fail "completing '${words[*]}' failed: $got"
  for want in "$@"; do
    grep -qxF -- "$want" <<<"$got" || fail "completing '${words[*]}' offers no $want (offered: ${got//$'\n'/ })"
  done
}

check_completion() {
  local spec sub listed
  # shellcheck disable=SC1090  # the script under test
  spec=$(bash --norc --noprofile -c 'source "$1" && complete -p tovrel' completion "$script") ||
    fail "sourcing completion/tovrel.bash registers no completion for tovrel"
  [[ $spec == *" -F "* ]] || fail "the completion for tovrel is not a function: $spec"

  # The subcommands from the tool's own help, from a prefix and from nothing.
  mapfile -t subs < <(subcommands)
  expect_candidates tovrel "" :: "${subs[@]}" --help --version
  expect_candidates tovrel conv :: convert convert-data
  ! complete_words tovrel conv | grep -qvx 'convert\|convert-data' ||
    fail "completing 'tovrel conv' offers more than convert and convert-data"
  expect_candidates tovrel help c :: check convert convert-data

  # Every option that a subcommand's help lists.
  for sub in "${subs[@]}"; do
    [ "$sub" != help ] || continue
    listed=$(options_of "$sub")
    mapfile -t options <<<"$listed"
    expect_candidates tovrel "$sub" -- :: "${options[@]}"
  done

  # Values: the kinds, the form versions of a definitions folder (of one
  # kind, of all), the languages, the error codes the tool lists, CSV files.
  expect_candidates tovrel check --kind "" :: 001 002 003 004 005 006
  expect_candidates tovrel check --kind = 00 :: 005  # bash splits "--kind=00" at "="
  # A folder of empty definition files: only their names count here.
  defs=$(mktemp -d "${TMPDIR:-/tmp}/tovrel-completion.XXXXXX")
  trap 'rm -rf "$defs"' EXIT
  touch "$defs/TEG840_1.0_vld.xml" "$defs/TEG840_2.0_vld.xml" "$defs/TEG840_2.0_tpl.xml" \
    "$defs/TEG800_1.1_vld.xml" "$defs/notes.txt"
  [ "$(complete_words tovrel check --definitions "$defs" --kind 005 --form-version "")" = \
    $'1.0\n2.0' ] || fail "--form-version of kind 005 is not completed as 1.0 and 2.0"
  [ "$(complete_words tovrel check --kind 001 --definitions = "$defs" --form-version "")" = 1.1 ] ||
    fail "--form-version of kind 001 after --definitions= is not completed as 1.1"
  [ "$(complete_words tovrel check --definitions "$defs" --form-version "")" = $'1.0\n1.1\n2.0' ] ||
    fail "--form-version without a kind is not completed with every version"
  expect_candidates tovrel check --lang "" :: ja en
  expect_candidates "$tool" explain HCD603 :: HCD6034E HCD6036E
  expect_candidates tovrel check "$source/examples/csv/kind005" :: \
    "$source/examples/csv/kind005.csv" "$source/examples/csv/kind005-mistakes.csv"
  # Files without a subcommand: a path as the first word, and after one.
  expect_candidates tovrel "$source/examples/csv/kind005" :: \
    "$source/examples/csv/kind005.csv" "$source/examples/csv/kind005-mistakes.csv"
  expect_candidates tovrel "$source/examples/csv/kind001.csv" "$source/examples/csv/kind005" :: \
    "$source/examples/csv/kind005.csv" "$source/examples/csv/kind005-mistakes.csv"
}

# CI runs the second Quick start line as it stands (.ci/run holds a copy),
# so the block must stay two lines, the second one character for character.
check_readme() {
  local block
  block=$(awk '/^## Quick start/ { on = 1 } on && /^```sh$/ { inside = 1; next }
    inside && /^```$/ { exit } inside' "$source/README.md")
  [ "$(wc -l <<<"$block")" -eq 2 ] || fail "the README's Quick start block is not two lines: $block"
  [[ $(head -n 1 <<<"$block") == "./scripts/install-deps --minimal && "* ]] ||
    fail "the first Quick start line does not start with ./scripts/install-deps --minimal"
  grep -qxF -- "$(tail -n 1 <<<"$block")" "$source/.ci/run" ||
    fail "the second Quick start line is not the line that .ci/run runs: $(tail -n 1 <<<"$block")"
}

case $mode in
  man) check_man ;;
  completion) check_completion ;;
  readme) check_readme ;;
  *) fail "unknown mode $mode" ;;
esac
