#!/usr/bin/env bash
# learn pinned to one core, then to two (cross-validation on iris, 5 trees, the model saved): each
# run ends with status 0 within 60 s and writes the model, and the scheduler prints no warning of
# its own on standard error ("TBB Warning: ..."), since no arena asks for more threads than there
# are cores. The end of a run waits for the scheduler's workers; on one core there are none, and the
# wait must still return. The cores are the first one and the first two the process may use (0, and
# 0 and 1, where nothing is pinned).
# Usage: few-cores.sh <tovan> <build-dir> <iris-folder>
# Exits 77 (skipped) without taskset.
set -u
tovan="$1"; build="$2"; iris="$3"
command -v taskset > /dev/null || { echo "skipped: no taskset"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -r "$build/json-schemata" "$iris"/. "$work/"
cd "$work"
sed 's/"number-of-trees": 100/"number-of-trees": 5/' iris-cv-settings.json > settings.json
grep -qF '"number-of-trees": 5' settings.json || { echo "FAILED: the tree count could not be set"; exit 1; }

# The cores this process may use, one per line, from a list such as "0-3,6".
allowed="$(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' |
  awk -F- '{ last = ($2 == "") ? $1 : $2; for (c = $1; c <= last; ++c) print c }')"
first="$(sed -n 1p <<<"$allowed")"
second="$(sed -n 2p <<<"$allowed")"
[ -n "$first" ] || { echo "skipped: the cores of this process cannot be read"; exit 77; }
[ -n "$second" ] || echo "one core only: the run on two cores is left out"

fail=0
for cores in "$first" ${second:+"$first,$second"}; do
  rm -rf model
  timeout 60 taskset -c "$cores" "$tovan" learn -o model settings.json > out.txt 2> err.txt
  status=$?
  if [ "$status" -ne 0 ]; then
    echo "FAILED: on cores $cores learn ended with $status, expected 0 within 60 s"
    tail -n 12 out.txt err.txt | cut -c 1-300
    fail=1
  fi
  if grep -qF "TBB Warning" err.txt; then
    echo "FAILED: on cores $cores the scheduler warned:"
    cat err.txt
    fail=1
  fi
  [ -f model/summary.json ] || { echo "FAILED: on cores $cores no model was written"; fail=1; }
done
exit "$fail"
