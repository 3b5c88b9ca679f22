#!/usr/bin/env bash
# Every file and folder a grid search names itself is its own: a link, a named pipe or another
# entry of the wrong kind at its path is replaced (a link itself, never what it leads to), nothing
# is written through it and nothing waits on it; a folder where one of its files belongs is
# refused before the first point, naming it. The output folder that the user names is made only
# once the grid and the data-set settings are judged.
# Usage: gridsearch-own-entries.sh <tovan> <build-dir> <fixture-dir>
set -u
tovan="$1"; build="$2"; fixture="$3"
source "$(dirname "$0")/steps.sh"
enterScratch "$build" "$fixture"/metadata.json "$fixture"/train.csv "$fixture"/test.csv "$fixture"/tt-settings.json

gridFile full.json '1, 0.5'
# 0.01 of 60 rows is less than one row a tree: refused once the data is read, where point 2 runs.
gridFile refused.json '1, 0.01'
# No trees: refused before any point runs.
gridFile empty.json '1, 0.5' 0
cp train.csv train-before.csv
run 0 gridsearch -o points full.json tt-settings.json
cp -r points finished
cp results.csv finished-summary.csv
fresh() { rm -rf points benchmark results.csv testSettings.json outside && cp -r finished points; }
regular() { test -f "$1" && test ! -L "$1"; }
folder() { test -d "$1" && test ! -L "$1"; }

# ---- <path>:<file or folder>, each against a link, a named pipe and a folder at the path
for own in results.csv:file testSettings.json:file benchmark:folder benchmark/learner-settings.json:file \
           points/batch2:folder points/batch2/learner-settings.json:file \
           points/batch2/dataset-settings.json:file points/batch2/results.csv:file; do
  path="${own%%:*}" kind="${own#*:}"
  for entry in link fifo folder; do
    fresh
    mkdir -p "$(dirname "$path")" outside && rm -rf "$path"
    echo "the user's own" > outside/notes
    case "$entry" in
    link) if [ "$kind" = folder ]; then ln -s "$PWD/outside" "$path"; else ln -s "$PWD/outside/notes" "$path"; fi ;;
    fifo) mkfifo "$path" ;;
    folder) mkdir "$path" && echo "the user's own" > "$path/notes" ;;
    esac
    case="$path as a $entry"
    if [ "$kind" = file ] && [ "$entry" = folder ]; then
      run 1 gridsearch -o points full.json tt-settings.json
      expect "$path is a folder, where the grid search writes a file of its own; move or remove it."
      absent "Learner settings has been read from"
      check "$case: the folder stays" test -f "$path/notes"
      continue
    fi
    run 0 gridsearch -o points full.json tt-settings.json
    expect "Grid search completed."
    if [ "$kind" = file ]; then check "$case: a regular file stands there" regular "$path"
    else check "$case: a folder of its own stands there" folder "$path"; fi
    check "$case: what the link led to is untouched" grep -qx "the user's own" outside/notes
    check "$case: nothing else was written there" test "$(ls outside)" = notes
  done
done

# ---- "testSettings.json" a link to the training data: replaced, and the data stays
fresh
ln -s train.csv testSettings.json
run 0 gridsearch -o points full.json tt-settings.json
check "the training data is untouched" cmp -s train.csv train-before.csv
check "testSettings.json is a file of its own" regular testSettings.json

# ---- a summary that is a link, and a search refused at point 2: the link goes when the first
# point runs, so no summary of other settings is left, and the file it led to stays
fresh
mkdir outside && cp finished-summary.csv outside/summary.csv && ln -s "$PWD/outside/summary.csv" results.csv
run 1 gridsearch -c -o points refused.json tt-settings.json
expect "\"sampling-proportion\" is 0.01"
check "no summary is left behind" test ! -e results.csv
check "the linked summary is untouched" cmp -s outside/summary.csv finished-summary.csv

# ---- a batch folder that is a link to a folder of the user's holding a table of its own: -c
# neither reads it back nor writes into it, and a refused search leaves the user's file
fresh
mkdir outside && cp finished/batch2/* outside/ && rm -rf points/batch2 && ln -s "$PWD/outside" points/batch2
run 1 gridsearch -c -o points refused.json tt-settings.json
expect "Learner settings has been read from: points/batch2/learner-settings.json"
check "the user's table stays" cmp -s outside/results.csv finished/batch2/results.csv
check "the user's settings stay" cmp -s outside/learner-settings.json finished/batch2/learner-settings.json
check "the batch folder is a folder of its own" folder points/batch2

# ---- inputs and the output folder where the search writes its own: <case>|<refusal>. The data
# files count as inputs as well as the settings; nothing is written.
fresh
cp tt-settings.json tt-before.json
mkdir -p points/batch1 && cp full.json points/batch1/grid.json
while IFS='|' read -r change refusal; do
  settings=tt-settings.json grid=full.json out=points
  case "$change" in
  training-as-summary) sed 's/"train.csv"/"results.csv"/' tt-before.json > tt-settings.json ;;
  training-as-batch-folder) cp train.csv batch1 && sed 's/"train.csv"/"batch1"/' tt-before.json > tt-settings.json && out=. ;;
  testing-as-table) cp test.csv points/batch2/results.csv &&
    sed 's#"test.csv"#"points/batch2/results.csv"#' tt-before.json > tt-settings.json ;;
  grid-in-batch-folder) grid=points/batch1/grid.json ;;
  output-benchmark) out=benchmark ;;
  output-summary) out=results.csv ;;
  output-in-test-settings) out=./testSettings.json/sub ;;
  esac
  [ "$change" = training-as-summary ] && cp train.csv results.csv
  run 1 gridsearch -o "$out" "$grid" "$settings"
  expect "$refusal"
  absent "Learner settings has been read from"
  check "$change: the training data is untouched" cmp -s train.csv train-before.csv
  cp tt-before.json tt-settings.json
  rm -rf results.csv batch1 benchmark testSettings.json
done <<'TABLE'
training-as-summary|The grid search would overwrite its input file results.csv; rename or move it.
training-as-batch-folder|The grid search would overwrite its input file batch1 (written as ./batch1); rename or move it.
testing-as-table|The grid search would overwrite its input file points/batch2/results.csv; rename or move it.
grid-in-batch-folder|The grid search would write its summary points/batch1/results.csv over a point's table; move the grid file out of the folder points/batch1.
output-benchmark|The output folder benchmark lies at or inside benchmark, which the grid search writes itself; choose another output folder.
output-summary|The output folder results.csv lies at or inside results.csv, which the grid search writes itself; choose another output folder.
output-in-test-settings|The output folder ./testSettings.json/sub lies at or inside testSettings.json, which the grid search writes itself; choose another output folder.
TABLE
check "the data-set settings are untouched" cmp -s tt-settings.json tt-before.json

# ---- the output folder is made only once the grid and the data-set settings are judged
rm -rf made
echo '{"mode": ' > broken.json
run 1 gridsearch -o made broken.json tt-settings.json
check "a grid that is no JSON makes no folder" test ! -e made
run 1 gridsearch -o made empty.json tt-settings.json
expect "Grid point 1 (batch1)"
check "a grid refused before its first point makes no folder" test ! -e made
for entry in dangling file; do
  rm -rf out
  if [ "$entry" = dangling ]; then ln -s missing-folder out; what="a symbolic link to nothing"
  else echo notes > out; what="a file"; fi
  run 1 gridsearch -o out full.json tt-settings.json
  expect "Could not create folder: out: $what stands there."
  absent "filesystem error"
done
exit "$fail"
