#!/usr/bin/env bash
# A point that runs again into a folder holding the table of earlier settings, and whose run ends
# before its own table (refused once the data is read, or killed), leaves no table beside its new
# settings: the next search with -c runs the point again instead of reading back the earlier
# figures. The kill comes right after the point's learner-settings file is renamed into place
# (the kill shim, at the step that follows), so the test does not depend on timing.
# Usage: gridsearch-unfinished-points.sh <tovan> <build-dir> <fixture-dir> <kill-shim>
set -u
tovan="$1"; build="$2"; fixture="$3"; shim="$4"
source "$(dirname "$0")/steps.sh"
enterScratch "$build" "$fixture"/metadata.json "$fixture"/train.csv "$fixture"/test.csv "$fixture"/tt-settings.json

gridFile full.json '1, 0.5'
# 0.01 of 60 rows is less than one row a tree: refused once the data is read.
gridFile refused.json '1, 0.01'
gridFile other.json '1, 0.7'

# Refused: the earlier table of point 2 goes, and every resumed search runs point 2 again.
run 0 gridsearch -o points full.json tt-settings.json
check "point 2 has a table" test -f points/batch2/results.csv
for attempt in 1 2; do
  run 1 gridsearch -c -o points refused.json tt-settings.json
  expect "Learner settings has been read from: points/batch2/learner-settings.json"
  expect "\"sampling-proportion\" is 0.01: each tree of \"ClassicForest\" would draw on average 0.6 of the 60 training rows"
  absent "Learner settings has been read from: points/batch1/learner-settings.json"
  absent "Grid search completed."
  # Refused where the point runs, not ahead of the search: no line names the point.
  absent "Grid point"
  check "no table beside the refused settings (attempt $attempt)" test ! -e points/batch2/results.csv
done

# Killed: the same, with a run that ends without a message.
run 0 gridsearch -o killed full.json tt-settings.json
withShim() {
  timeout 120 env LD_PRELOAD="$shim" ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" "$tovan" "$@"
}
# The writing steps of the resumed search, counted on a copy of the folder's state.
cp -r killed saved
TOVAN_KILL_COUNT="$PWD/steps.count" withShim gridsearch -c -o killed other.json tt-settings.json > /dev/null 2>&1
rm -rf killed && mv saved killed
# Point 1 is read back, so the first learner settings renamed into place (relative to the point's
# folder) are point 2's.
renamed="$(grep -n '^renameat \.learner-settings\.json\.' steps.count | head -n 1 | cut -d: -f1)"
check "the settings of point 2 are renamed into place while counting" test -n "$renamed"
output="$(TOVAN_KILL_AT=$((renamed + 1)) withShim gridsearch -c -o killed other.json tt-settings.json 2>&1)"
status=$?
check "killed after the settings of point 2 (status $status)" test "$status" -eq 137
check "the new settings of point 2 are written" grep -q '"sampling-proportion": 0.699999988079071' \
  killed/batch2/learner-settings.json
check "no table beside the new settings" test ! -e killed/batch2/results.csv
run 0 gridsearch -c -o killed other.json tt-settings.json
expect "Learner settings has been read from: killed/batch2/learner-settings.json"
absent "Learner settings has been read from: killed/batch1/learner-settings.json"
check "point 2 has its own table" test -f killed/batch2/results.csv
exit "$fail"
