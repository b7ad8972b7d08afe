#!/usr/bin/env bash
# Compiles one-line probes with the flags a source file of a layer is built with (from the build's
# compile_commands.json): a header of its own layer or one below must be found, each header of a layer
# the file's target does not link must not be. With --unreached, the file itself is preprocessed
# with those flags instead, and none of the headers (of its own target, above it) may be among those
# it includes, directly or through another header.
# Usage: include_probes.sh BUILD_DIR SOURCE_DIR FILE ALLOWED_HEADER FORBIDDEN_HEADER...
#        include_probes.sh --unreached BUILD_DIR SOURCE_DIR FILE HEADER...
set -uo pipefail
unreached=0
if [ "${1:-}" = --unreached ]; then
  unreached=1
  shift
fi
build="$1"
source="$2"
file="$3"
if [ "$unreached" -eq 1 ]; then
  shift 3
else
  allowed="$4"
  shift 4
fi
commands="$build/compile_commands.json"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The compile command of a source, as the shell reads it: the JSON line unescaped.
command_of() {
  awk -v file="$source/$1" '
    /^ *"command": / { line = $0 }
    /^ *"file": / { f = $0; sub(/^ *"file": "/, "", f); sub(/",?$/, "", f); if (f == file) { print line; exit } }' "$commands" |
    sed -e 's/^ *"command": "//' -e 's/",\{0,1\}$//' -e 's/\\\(.\)/\1/g'
}

# The command without its object and source, which give way to what a probe compiles.
without_files() { sed -E -e 's/ -o [^ ]+/ /' -e 's/ -c [^ ]+/ /' <<<"$1"; }

# Runs the command on a probe that includes the header: 0 when it compiles, 1 when the header is not
# found, 2 for any other failure (printed).
probe() {
  local command="$1" header="$2" dir="$3" out
  printf '#include "%s"\n' "$header" >"$work/probe.cpp"
  # Preprocessed only: finding headers is all it asks.
  out=$(cd "$dir" && eval "$(without_files "$command") -E -o /dev/null $work/probe.cpp" 2>&1) && return 0
  if grep -qE "'$header' file not found|$header: No such file" <<<"$out"; then return 1; fi
  echo "$out" | head -n 5
  return 2
}

failures=0
command=$(command_of "$file")
if [ -z "$command" ]; then
  echo "FAIL $file: not in $commands"
  exit 1
fi
dir=$(awk -v file="$source/$file" '
  /^ *"directory": / { d = $0; sub(/^ *"directory": "/, "", d); sub(/",?$/, "", d) }
  /^ *"file": / { f = $0; sub(/^ *"file": "/, "", f); sub(/",?$/, "", f); if (f == file) { print d; exit } }' "$commands")
if [ "$unreached" -eq 1 ]; then
  # Every header the file reaches, one a line, as the preprocessor found it.
  if ! (cd "$dir" && eval "$(without_files "$command") -MM -MF $work/deps $source/$file") 2>"$work/errors"; then
    echo "FAIL $file: does not preprocess"
    head -n 5 "$work/errors"
    exit 1
  fi
  reached=$(tr -s ' \\' '\n\n' <"$work/deps" | sed '/^$/d')
  for header in "$@"; do
    if grep -qE "(^|/)$header\$" <<<"$reached"; then
      echo "FAIL $file: reaches $header"
      failures=$((failures + 1))
    else
      echo "ok   $file: $header not reached"
    fi
  done
  [ "$failures" -eq 0 ]
  exit
fi
if ! probe "$command" "$allowed" "$dir"; then
  echo "FAIL $file: its own layer's $allowed does not compile"
  failures=$((failures + 1))
fi
for header in "$@"; do
  probe "$command" "$header" "$dir"
  case $? in
    0) echo "FAIL $file: $header is found"; failures=$((failures + 1)) ;;
    1) echo "ok   $file: $header not found" ;;
    *) echo "FAIL $file: the probe of $header failed otherwise"; failures=$((failures + 1)) ;;
  esac
done
[ "$failures" -eq 0 ]
