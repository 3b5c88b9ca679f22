#!/usr/bin/env bash
# What a search resumed with -c takes for a finished point, and what it leaves behind.
# - A batch folder's files are the search's own: a link or a named pipe at a point's table or
#   learner-settings file never passes for a finished point, the point runs again without waiting
#   on the pipe, and its files are written as regular files in place of the entry, leaving what a
#   link points to untouched.
# - A point runs again when anything it learnt from has changed: a data-set settings file holds
#   other text than when it ran (even of the same length and time stamp), or the metadata or a data
#   file it names holds other bytes, or a namesake in another folder stands in for it. Files
#   touched but unchanged, or spelled another way, run nothing; nor does a name that is not UTF-8.
# - A point made without ROC-AUC runs again in a search that computes it; one made with it is read
#   back by a search with or without it, and a search without it sums up no ROC-AUC.
# - The summary beside the grid file is removed as soon as a search changes a batch folder, so a
#   search that fails there leaves none; a search refused before any point keeps it, and a file of
#   that name that holds no summary is never removed.
# Usage: gridsearch-resumed-points.sh <tovan> <build-dir> <fixture-dir>
set -u
tovan="$1"; build="$2"; fixture="$3"
source "$(dirname "$0")/steps.sh"
enterScratch "$build" "$fixture"/metadata.json "$fixture"/train.csv "$fixture"/test.csv \
  "$fixture"/tt-settings.json "$fixture"/cv-settings.json

gridFile full.json '1, 0.5'
# 0.01 of 60 rows is less than one row a tree: refused once the data is read, where point 2 runs.
gridFile refused.json '1, 0.01'
# No trees: refused before any point runs.
gridFile empty.json '1, 0.5' 0
# $at: the output folder's path from the folder the search runs in, when that is not the scratch folder.
at=""
ranPoint() { expect "Learner settings has been read from: ${at}points/batch$1/learner-settings.json"; }
keptPoint() { absent "Learner settings has been read from: ${at}points/batch$1/learner-settings.json"; }
regular() { test -f "$1" && test ! -L "$1"; }
differs() { ! cmp -s "$1" "$2"; }

run 0 gridsearch -o points full.json tt-settings.json
check "the summary is written" test -f results.csv
cp -r points finished
cp results.csv finished-summary.csv
fresh() { rm -rf points && cp -r finished points && cp finished-summary.csv results.csv; }

# ---- entries at a point's files that are not its own regular files: <file>:<kind>
for entry in results.csv:link results.csv:fifo learner-settings.json:link learner-settings.json:fifo; do
  file="points/batch2/${entry%%:*}" kind="${entry#*:}"
  fresh
  rm -f outside
  if [ "$kind" = link ]; then cp "$file" outside && ln -sf "$PWD/outside" "$file"; else rm "$file" && mkfifo "$file"; fi
  run 0 gridsearch -c -o points full.json tt-settings.json
  ranPoint 2; keptPoint 1
  for own in learner-settings.json dataset-settings.json results.csv; do
    check "$entry: $own of point 2 is a regular file again" regular "points/batch2/$own"
  done
  [ "$kind" = link ] && check "$entry: the linked file is untouched" cmp -s outside "finished/batch2/${entry%%:*}"
done

# ---- the table a link to a copy of itself, then a search refused at point 2, twice: the link
# stays, is never written through and never passes for the refused settings' table.
fresh
cp points/batch2/results.csv outside && ln -sf "$PWD/outside" points/batch2/results.csv
for attempt in 1 2; do
  run 1 gridsearch -c -o points refused.json tt-settings.json
  ranPoint 2; keptPoint 1
  expect "\"sampling-proportion\" is 0.01"
  check "the link stays a link (attempt $attempt)" test -L points/batch2/results.csv
  check "the linked table is untouched (attempt $attempt)" cmp -s outside finished/batch2/results.csv
  check "no summary of the earlier search is left (attempt $attempt)" test ! -e results.csv
done
run 0 gridsearch -c -o points full.json tt-settings.json
ranPoint 2
check "the summary is written anew" test -f results.csv

# ---- a search refused before any point changes no batch folder and keeps the summary
fresh
run 1 gridsearch -c -o points empty.json tt-settings.json
expect "Grid point 1 (batch1)"
check "the summary is kept" cmp -s results.csv finished-summary.csv

# ---- a file of the summary's name that no search wrote stays when a search fails at point 2
fresh
echo "my notes" > results.csv
run 1 gridsearch -c -o points refused.json tt-settings.json
check "another file named results.csv stays" grep -qx "my notes" results.csv

# ---- what the points learnt from: <case>:<points that run again>. A point is read back only when
# each data-set settings file is the same file (however it is spelled) holding the same text, and
# the metadata and data files it names hold the same bytes.
stamp() { touch -r finished/batch1/results.csv "$@"; }
cp train.csv tess.csv
mkdir -p sub namesake
for change in cross-validation:both same-length-same-time:both touched-unchanged:none testing-data-replaced:both \
              metadata-edited:both training-data-edited:both data-touched:none spelled-dot:none \
              spelled-absolute:none spelled-through-folder:none namesake-folder:both; do
  expected="${change#*:}" change="${change%%:*}"
  fresh
  cp "$fixture"/tt-settings.json "$fixture"/metadata.json "$fixture"/train.csv "$fixture"/test.csv .
  settings=tt-settings.json grid=full.json out=points
  case "$change" in
  cross-validation) cp cv-settings.json tt-settings.json ;;
  # The testing file renamed to another of the same length, the time stamp kept to the second.
  same-length-same-time) stamp tt-settings.json && sed -i 's/"test.csv"/"tess.csv"/' tt-settings.json &&
    stamp tt-settings.json ;;
  touched-unchanged) touch -d '+1 hour' tt-settings.json ;;
  testing-data-replaced) head -n 11 train.csv > test.csv ;;
  metadata-edited) echo " " >> metadata.json ;;
  training-data-edited) sed -i '2s/^5.1,/5.2,/' train.csv ;;
  data-touched) touch -d '+1 hour' train.csv test.csv metadata.json ;;
  spelled-dot) settings=./tt-settings.json ;;
  spelled-absolute) settings="$PWD/tt-settings.json" ;;
  spelled-through-folder) settings=sub/../tt-settings.json ;;
  # Another folder holding the same settings text, which names that folder's own data files.
  namesake-folder) cp tt-settings.json metadata.json train.csv namesake/ && head -n 11 train.csv > namesake/test.csv &&
    cp -r json-schemata namesake/ && cd namesake && grid=../full.json out=../points at=../ ;;
  esac
  run 0 gridsearch -c -o "$out" "$grid" "$settings"
  [ "$change" = namesake-folder ] && cd ..
  if [ "$expected" = none ]; then
    absent "Running experiment on"
    check "$change: the summary is written anew" cmp -s results.csv finished-summary.csv
  else
    ranPoint 1; ranPoint 2
    check "$change: point 1 records the new inputs" differs points/batch1/dataset-settings.json finished/batch1/dataset-settings.json
  fi
  at=""
done

# ---- ROC-AUC: a search without it reads back points that have it, and its summary holds the 0 of
# none computed on every row (the points' tables keep their figures), also beside a point it runs;
# a point made without it runs again in a search that computes it, whose summary then holds no
# ROC-AUC of 0.
fresh
run 0 gridsearch -c --na -o points full.json tt-settings.json
absent "Running experiment on"
rm points/batch2/results.csv
run 0 gridsearch -c --na -o points full.json tt-settings.json
ranPoint 2
check "under --na every row of the summary holds ROC-AUC 0" test -z "$(awk -F, 'NR > 1 && $3 != 0' results.csv)"
check "point 1's table keeps its ROC-AUC" test -n "$(awk -F, 'NR > 1 && $2 != 0' points/batch1/results.csv)"
run 0 gridsearch -c --na -o points full.json tt-settings.json
absent "Running experiment on"
rm -rf points
run 0 gridsearch --na -o points full.json tt-settings.json
run 0 gridsearch -c -o points full.json tt-settings.json
ranPoint 1; ranPoint 2
check "the summary holds the ROC-AUC of every point" test -z "$(awk -F, 'NR > 1 && $3 == 0' results.csv)"
run 0 gridsearch -c -o points full.json tt-settings.json
absent "Running experiment on"
# A regression search computes no ROC-AUC: its points are the same with or without --na.
cp "$fixture"/regression-grid.json "$fixture"/servo-settings.json "$fixture"/servo-metadata.json "$fixture"/servo.csv .
run 0 gridsearch --na -o regression regression-grid.json servo-settings.json
run 0 gridsearch -c -o regression regression-grid.json servo-settings.json
absent "Running experiment on"

# ---- a data-set settings file whose name is not UTF-8: its record reads back, so -c runs nothing
fresh
name=$'s\xed\xa0\x80.json'
cp tt-settings.json "$name"
run 0 gridsearch -o points full.json "$name"
run 0 gridsearch -c -o points full.json "$name"
absent "Running experiment on"
check "the record holds the name's bytes" grep -q 's%ED%A0%80.json' points/batch1/dataset-settings.json
exit "$fail"
