#!/usr/bin/env bash
# One search at a time in a folder: a search holds its output folder, and the folder where it writes
# "testSettings.json", for as long as it runs. A second search meeting either, however the folder
# is spelled, is refused at once, naming the folder; once the first search ends, even killed, the
# next one runs. The first search is stopped (SIGSTOP, by the kill shim at its first writing
# step, which comes after it holds its folders), so the test does not depend on timing.
# Usage: gridsearch-one-search.sh <tovan> <build-dir> <fixture-dir> <kill-shim>
set -u
tovan="$1"; build="$2"; fixture="$3"; shim="$4"
source "$(dirname "$0")/steps.sh"
enterScratch "$build" "$fixture"/metadata.json "$fixture"/train.csv "$fixture"/test.csv "$fixture"/tt-settings.json
mkdir data && cp metadata.json train.csv test.csv tt-settings.json data/

gridFile grid.json '1, 0.5'
mkdir points
ln -s points alias

# The first search, stopped while it holds its folders.
LD_PRELOAD="$shim" ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" TOVAN_KILL_AT=1 TOVAN_KILL_SIGNAL=19 \
  "$tovan" gridsearch -o points grid.json tt-settings.json > first.out 2>&1 &
first=$!
trap 'kill -9 "$first" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 600); do
  case "$(ps -o stat= -p "$first")" in T*) break ;; esac
  sleep 0.1
done
check "the first search is stopped" test "$(ps -o stat= -p "$first" | cut -c1)" = T

# <output folder>|<data-set settings>|<folder named in the refusal>|<its role>
while IFS='|' read -r output settings named role; do
  run 1 gridsearch -o "$output" grid.json "$settings"
  expect "Another grid search is using the folder $named ($role); wait until it ends."
  absent "Learner settings has been read from"
done <<TABLE
points|data/tt-settings.json|points|this search's output folder
$PWD/points|data/tt-settings.json|$PWD/points|this search's output folder
./points/|data/tt-settings.json|./points/|this search's output folder
alias|data/tt-settings.json|alias|this search's output folder
elsewhere|tt-settings.json|.|where this search writes testSettings.json
elsewhere|./tt-settings.json|.|where this search writes testSettings.json
TABLE
check "the refused searches changed nothing in the first one's folder" test "$(ls points)" = ""
check "a search refused for its testSettings.json folder makes no output folder" test ! -e elsewhere

# Another output folder and other data-set settings: no folder is shared, so it runs.
run 0 gridsearch -o elsewhere grid.json data/tt-settings.json

# The first search killed: nothing is left to hold, and the next search into its folder runs.
kill -9 "$first"
wait "$first" 2>/dev/null
run 0 gridsearch -c -o points grid.json tt-settings.json
expect "Grid search completed."

# The folders are held open for the whole search, one descriptor a folder however many data-set
# settings files it holds: 60 of them run under a limit of 40 open files.
gridFile one.json 1
output="$(ulimit -n 40 && "$tovan" gridsearch --na -o many one.json $(printf 'tt-settings.json %.0s' $(seq 60)) 2>&1)"
check "60 data-set settings files of one folder run under 40 open files" test "$(grep -c '^' many/batch1/results.csv)" -eq 61
# One descriptor a folder, the lock included: 40 folders of data-set settings, the folder of the data
# files they name and the grid file's make 42, and with the 6 a point needs besides and the 3
# standard streams they run under a limit of 51 open files (two descriptors a folder would need 93).
# Under 50 the search is refused before anything is written, saying what a point needs; under 30,
# saying that it holds each folder open and that the process may open no more files. The searches
# start with the standard streams alone, whatever else the test runner leaves open.
onlyStandardStreams() {
  local fd
  for fd in $(ls "/proc/$BASHPID/fd"); do [ "$fd" -gt 2 ] && eval "exec $fd>&-" 2>/dev/null; done
  return 0
}
folders=()
for i in $(seq 40); do
  mkdir "f$i" && sed -e 's/"metadata.json"/"..\/metadata.json"/' -e 's/"train.csv"/"..\/train.csv"/' \
    -e 's/"test.csv"/"..\/test.csv"/' tt-settings.json > "f$i/tt.json"
  folders+=("f$i/tt.json")
done
output="$(onlyStandardStreams; ulimit -n 51 && "$tovan" gridsearch --na -o folders one.json "${folders[@]}" 2>&1)"
check "40 folders run under 51 open files" test "$(grep -c '^' folders/batch1/results.csv)" -eq 41
output="$(onlyStandardStreams; ulimit -n 50 && "$tovan" gridsearch --na -o few one.json "${folders[@]}" 2>&1)"
expect "The grid search holds 42 folders open until it ends, and a point needs 6 more open files, more than the process may open (errno:24); raise the limit of open files (ulimit -n) or give fewer folders."
check "too few files for a point: nothing written" test ! -e few
output="$(onlyStandardStreams; ulimit -n 30 && "$tovan" gridsearch --na -o few one.json "${folders[@]}" 2>&1)"
expect "the grid search holds open, until it ends, the folder of each data-set settings file and of each file it names ("
expect "held so far), and the process may open no more files (errno:24); raise the limit of open files (ulimit -n) or give fewer folders."
check "too many folders: nothing written" test ! -e few
exit "$fail"
