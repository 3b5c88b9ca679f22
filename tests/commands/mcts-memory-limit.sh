#!/usr/bin/env bash
# MctsForest under a memory limit: the search trees of three trees at once (of one per core, on
# fewer cores) do not fit in it, so the forest grows them one at a time, says so in one line, and
# learns; without the limit the line does not appear, nor on one core, where the forest asks for one
# tree at a time anyway. The limit is on the data segment (ulimit -d: the memory the process writes,
# thread stacks included), so that it does not depend on the address space the C library reserves
# per thread. 140 MB: one tree's search at a time needs about 90 MB here; before the search trees were
# made compact, the three searches at once needed more than 180 MB and ended with "Out of memory.".
# Usage: mcts-memory-limit.sh <tovan> <build-dir>
# Exits 77 (skipped) where tovan cannot start under the limit (sanitizer builds).
set -u
tovan="$1"; build="$2"
fixture="$(cd "$(dirname "$0")" && pwd)/fixtures/mcts-memory"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -r "$build/json-schemata" "$fixture"/. "$work/"
cd "$work"
limit=140000
(ulimit -d "$limit" && "$tovan" -h > /dev/null 2>&1) || { echo "skipped: tovan cannot start under ulimit -d $limit"; exit 77; }

fail=0
problem() {
  echo "FAILED: $*"
  [ -n "${output:-}" ] && echo "---- end of the last output:" && tail -n 12 <<<"$output" | cut -c 1-300
  fail=1
}
cores="$(nproc)"
wanted=$((cores < 3 ? cores : 3))
line="MctsForest: 1 tree at a time instead of $wanted"

output="$(ulimit -d "$limit" && timeout 120 "$tovan" learn settings.json 2>&1)"
status=$?
[ "$status" -eq 0 ] || problem "learn under ulimit -d $limit ended with $status, expected 0"
if [ "$wanted" -gt 1 ]; then
  grep -qF -- "$line" <<<"$output" || problem "missing text: $line"
else
  grep -qF -- "MctsForest:" <<<"$output" && problem "a line about trees at a time on one core"
fi
grep -qF -- "Accuracy" <<<"$output" || problem "no evaluation after learning"

output="$(timeout 120 "$tovan" learn settings.json 2>&1)"
status=$?
[ "$status" -eq 0 ] || problem "learn without a limit ended with $status, expected 0"
grep -qF -- "MctsForest:" <<<"$output" && problem "a line about trees at a time without a limit"
exit "$fail"
