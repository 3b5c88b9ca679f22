#!/usr/bin/env bash
# What a grid search writes and records when its folders or its data change while a point learns.
# The search is stopped (SIGSTOP, by the kill shim) just before it writes the "testSettings.json"
# of point 2, so after point 2's folder and learner settings are made and before its learn run
# reads anything; the test changes the files, lets it go on (SIGCONT) and looks at what it left.
# - Its folders are opened once: a folder moved away keeps receiving its writes, a folder that took
#   the name (another search's) or a link planted in its place receives nothing, and a folder
#   removed ends the search, naming the file it could not write.
# - A point's record states the bytes its runs read: data replaced while a point learns and put back
#   once the search has ended does not pass for what those points learnt from, so -c runs them again.
# Usage: gridsearch-paused-points.sh <tovan> <build-dir> <fixture-dir> <kill-shim>
set -u
tovan="$1"; build="$2"; fixture="$3"; shim="$4"
source "$(dirname "$0")/steps.sh"
enterScratch "$build" "$fixture"/metadata.json "$fixture"/train.csv "$fixture"/test.csv "$fixture"/tt-settings.json

gridFile grid.json '1, 0.5, 0.7'
# Another search's grid and data-set settings, in a folder of their own: leaf size 11.
mkdir other && cp -r json-schemata other/
sed 's/"desired-leaf-size": \[1\]/"desired-leaf-size": [11]/' grid.json > other/grid.json
sed -e 's/"metadata.json"/"..\/metadata.json"/' -e 's/"train.csv"/"..\/train.csv"/' -e 's/"test.csv"/"..\/test.csv"/' \
  tt-settings.json > other/tt-settings.json
# A folder of the user's, which a planted link leads to.
mkdir user && for f in learner-settings.json dataset-settings.json results.csv; do echo mine > "user/$f"; done
cp -r user user-before

withShim() {
  env LD_PRELOAD="$shim" ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" "$@"
}
clean() {
  rm -rf points moved aside benchmark results.csv testSettings.json other/points other/results.csv
  rm -f current/testSettings.json ds/testSettings.json ds2/testSettings.json ds3/testSettings.json
}

# pauseStep: the step before which the search of $datasets stops: the second "testSettings.json"
# it makes, point 2's.
datasets=tt-settings.json
pauseStep() {
  clean
  rm -f steps.count
  TOVAN_KILL_COUNT="$PWD/steps.count" withShim "$tovan" gridsearch -o points grid.json "$datasets" > /dev/null 2>&1
  pause="$(grep -nE '^(open|openat) (.*/)?\.testSettings\.json\.tmp-' steps.count | sed -n 2p | cut -d: -f1)"
  check "point 2 of the search of $datasets writes its testSettings.json" test -n "$pause"
}
pauseStep

# paused <change...>: the search of $datasets from a clean state, stopped at point 2, the change
# made, and the search let go on; $status and $output are its own.
paused() {
  clean
  # env execs the search, so that $! is the search itself.
  env LD_PRELOAD="$shim" ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" TOVAN_KILL_AT="$pause" \
    TOVAN_KILL_SIGNAL=19 "$tovan" gridsearch -o points grid.json "$datasets" > paused.out 2>&1 &
  local search=$!
  for _ in $(seq 600); do
    case "$(ps -o stat= -p "$search")" in T*) break ;; esac
    sleep 0.1
  done
  check "the search is stopped at point 2" test "$(ps -o stat= -p "$search" | cut -c1)" = T
  "$@"
  kill -CONT "$search"
  wait "$search"
  status=$?
  output="$(cat paused.out)"
}
leaf() { grep -q "\"desired-leaf-size\": $1" "$2"; }

# ---- the output folder renamed, and another search run to its end under the same name
otherSearch() { mv points moved && (cd other && "$tovan" gridsearch -o ../points grid.json tt-settings.json > /dev/null) &&
  cp -r points other-before; }
rm -rf other-before
paused otherSearch
check "moved: the first search ends well (status $status)" test "$status" -eq 0
for k in 1 2 3; do
  check "moved: point $k of the first search is in the moved folder" test -f "moved/batch$k/results.csv"
  check "moved: point $k there has the first search's settings" leaf 1 "moved/batch$k/learner-settings.json"
  check "moved: point $k of the other search is its own" leaf 11 "points/batch$k/learner-settings.json"
done
check "moved: the other search's folder is as it left it" diff -r points other-before
rm -rf other-before

# ---- a point's folder, or the benchmark folder, moved aside and a link to the user's folder planted
# <change>|<what the moved folder received>
linkBatch() { mv points/batch2 aside && ln -s "$PWD/user" points/batch2; }
linkBenchmark() { mv benchmark aside && ln -s "$PWD/user" benchmark; }
while IFS='|' read -r change received; do
  paused "$change"
  check "$change: the search ends well (status $status)" test "$status" -eq 0
  check "$change: nothing is written in the user's folder" diff -r user user-before
  for file in $received; do check "$change: the moved folder received $file" test -f "aside/$file"; done
done <<'TABLE'
linkBatch|dataset-settings.json results.csv
linkBenchmark|learner-settings.json
TABLE

# ---- a point's folder removed: the search stops and names the file it could not write
paused rm -rf points/batch2
check "removed: the search ends with status 1 (got $status)" test "$status" -eq 1
expect "Could not create/open file: points/batch2/dataset-settings.json: its folder was removed while the program wrote in it."
check "removed: nothing made at the folder's name" test ! -e points/batch2

# ---- the training data replaced while point 2 learns, and put back after the search
cp train.csv train-kept.csv
swapData() { { head -n 1 train.csv; tail -n +2 train.csv | sort -r; } > swapped.csv &&
  awk -F, 'BEGIN { OFS = "," } NR > 1 { $NF = ($NF == "setosa") ? "virginica" : "setosa" } 1' swapped.csv > train.csv; }
paused swapData
check "swapped: the search ends well (status $status)" test "$status" -eq 0
cp train-kept.csv train.csv
run 0 gridsearch -c -o points grid.json tt-settings.json
absent "Learner settings has been read from: points/batch1/learner-settings.json"
expect "Learner settings has been read from: points/batch2/learner-settings.json"
expect "Learner settings has been read from: points/batch3/learner-settings.json"
run 0 gridsearch -c -o points grid.json tt-settings.json
absent "Running experiment on"

# ---- the training data replaced by a named pipe while point 2 learns: refused, never waited on
pipeData() { mv train.csv train-kept.csv && mkfifo train.csv; }
paused pipeData
check "piped: the search ends with status 1 (got $status)" test "$status" -eq 1
expect "Could not open file: train.csv: it is a FIFO, not a regular file."
rm -f train.csv && mv train-kept.csv train.csv

# ---- the data-set settings folder switched, replaced or moved, or a folder of its data switched,
# while point 2 learns: every run learns from the settings the search wrote for it and from the
# files they name, read through the folders it opened, and the record names the folder of the
# data-set settings. The other folder holds a testSettings.json of its own (leaf size 11) and a
# training file of 30 rows (the search's has 60), so a run that read there would say so. The paths
# printed stay as given.
# v1 and v2 beside a link "current" (to v1); ds, which is moved away and copied back changed; ds2,
# whose data lie in the folder above it, moved into another folder; ds3, whose data lie behind its
# link "data" to d1, switched to d2.
mkdir v1 v2 ds ds2 ds3 d1 d2
cp metadata.json train.csv test.csv tt-settings.json v1/ && cp metadata.json train.csv test.csv tt-settings.json ds/
cp metadata.json test.csv tt-settings.json v2/ && head -n 31 train.csv > v2/train.csv
own11='"learner-settings": {"mode": "classification", "reduction-strategy": "none", "grower-settings": {"forest-settings": {"type": "ClassicForest", "number-of-trees": 3, "sampling-proportion": 1.0, "oob-proportion": 0.05}, "tree-settings": {"type": "GreedyNarrow1D", "max-depth": 8, "desired-leaf-size": 11, "feature-proportion": "sqrt"}}}'
sed "s/\"learner-settings\": {}/$own11/" tt-settings.json > v2/testSettings.json
cp v2/testSettings.json v2-settings-before.json
ln -s v1 current
sed -e 's/"metadata.json"/"..\/metadata.json"/' -e 's/"train.csv"/"..\/train.csv"/' -e 's/"test.csv"/"..\/test.csv"/' \
  tt-settings.json > ds2/tt-settings.json
sed -e 's/"metadata.json"/"data\/metadata.json"/' -e 's/"train.csv"/"data\/train.csv"/' -e 's/"test.csv"/"data\/test.csv"/' \
  tt-settings.json > ds3/tt-settings.json
cp metadata.json train.csv test.csv d1/ && cp metadata.json test.csv d2/ && head -n 31 train.csv > d2/train.csv
ln -s ../d1 ds3/data
switchLink() { ln -sfn v2 current; }
replaceFolder() { mv ds ds-moved && cp -r ds-moved ds && head -n 31 train.csv > ds/train.csv &&
  cp v2-settings-before.json ds/testSettings.json && cp ds/testSettings.json ds-settings-before.json; }
moveFolder() { mkdir elsewhere && cp metadata.json test.csv elsewhere/ && head -n 31 train.csv > elsewhere/train.csv &&
  mv ds2 elsewhere/ds2 && mkdir ds2 && cp elsewhere/ds2/tt-settings.json ds2/ &&
  cp v2-settings-before.json ds2/testSettings.json && cp ds2/testSettings.json ds2-settings-before.json; }
switchDataLink() { ln -sfn ../d2 ds3/data; }
# <data-set settings>|<change>|<folder the runs read>|<folder at the path afterwards, or ->|<training file as printed>
while IFS='|' read -r given change readFolder other training; do
  datasets="$given"
  pauseStep
  paused "$change"
  check "$change: the search ends well (status $status)" test "$status" -eq 0
  check "$change: every run read the 60 rows of the folder opened" \
    test "$(grep -c "60 training instances have been loaded from: $training" <<<"$output")" -eq 3
  absent "30 training instances"
  check "$change: the folder opened holds the last point's testSettings.json" grep -q '"sampling-proportion": 0.699' \
    "$readFolder/testSettings.json"
  [ "$other" = - ] ||
    check "$change: the other folder's testSettings.json is untouched" cmp -s "$other/testSettings.json" "$other-settings-before.json"
  for k in 2 3; do
    check "$change: point $k's record names the folder its runs read" \
      grep -q "/$readFolder/tt-settings.json\"" "points/batch$k/dataset-settings.json"
  done
  run 0 gridsearch -c -o points grid.json "$given"
  expect "Learner settings has been read from: points/batch2/learner-settings.json"
  expect "Learner settings has been read from: points/batch3/learner-settings.json"
done <<'TABLE'
current/tt-settings.json|switchLink|v1|v2|current/train.csv
ds/tt-settings.json|replaceFolder|ds-moved|ds|ds/train.csv
ds2/tt-settings.json|moveFolder|elsewhere/ds2|ds2|ds2/../train.csv
ds3/tt-settings.json|switchDataLink|ds3|-|ds3/data/train.csv
TABLE
exit "$fail"
