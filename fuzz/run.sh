#!/usr/bin/env bash
# Runs one libFuzzer target of a TOVAN_FUZZ build for a while, on one core, from its seeds.
# New inputs go to <build>/fuzz-corpus/<target>, findings to <build>/fuzz-artifacts/<target>/.
# Usage: fuzz/run.sh <build-fuzz> <target> <seconds> [extra libFuzzer flags...]
# A finding is fixed where the fault is and its input copied to corpus-regressions/<target>/.
set -euo pipefail
build="$(realpath "$1")"; target="$2"; seconds="$3"; shift 3
here="$(cd "$(dirname "$0")" && pwd)"
corpus="$build/fuzz-corpus/$target"
artifacts="$build/fuzz-artifacts/$target"
mkdir -p "$corpus" "$artifacts"
seeds=("$here/seeds/$target")
[ -d "$here/corpus-regressions/$target" ] && seeds+=("$here/corpus-regressions/$target")
dictionary=()
[ -f "$here/dictionaries/$target.dict" ] && dictionary=(-dict="$here/dictionaries/$target.dict")
# Scratch files of the target live in memory when possible.
[ -d /dev/shm ] && export TMPDIR=/dev/shm
exec "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=1536 \
  -print_final_stats=1 -artifact_prefix="$artifacts/" "${dictionary[@]}" "$@" "$corpus" "${seeds[@]}"
