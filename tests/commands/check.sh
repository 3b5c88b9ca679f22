#!/usr/bin/env bash
# Runs one command-level test of the tovan executable.
# Usage: check.sh <tovan> <build-dir> <expected-status> <fixture-dir|-> [--expect TEXT]... [--absent TEXT]... -- <args...>
# The command runs in a fresh temporary folder holding a copy of json-schemata/ and, when
# given, of the fixture folder's files. Every --expect text must appear in the combined
# standard output and error (as a fixed string), every --absent text must not.
set -u
tovan="$1"; build="$2"; status="$3"; fixture="$4"; shift 4
expects=(); absents=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  case "$1" in
    --expect) expects+=("$2"); shift 2 ;;
    --absent) absents+=("$2"); shift 2 ;;
    *) echo "check.sh: unknown argument $1"; exit 2 ;;
  esac
done
shift
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -r "$build/json-schemata" "$work/"
[ "$fixture" != "-" ] && cp -r "$fixture"/. "$work/"
cd "$work"
output="$(timeout 120 "$tovan" "$@" 2>&1)"
actual=$?
fail=0
if [ "$actual" -ne "$status" ]; then
  echo "expected exit status $status, got $actual"; fail=1
fi
for text in "${expects[@]}"; do
  grep -qF -- "$text" <<<"$output" || { echo "missing text: $text"; fail=1; }
done
for text in "${absents[@]}"; do
  grep -qF -- "$text" <<<"$output" && { echo "unexpected text: $text"; fail=1; }
done
if [ "$fail" -ne 0 ]; then
  echo "---- output of: tovan $*"; echo "$output"
fi
exit "$fail"
