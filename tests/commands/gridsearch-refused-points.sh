#!/usr/bin/env bash
# A grid search judges every point on every data-set settings file before the first point runs; a
# refusal there names, on the line above its own text, the point (its batch folder) and the
# data-set settings file it was judged on. Each case: the data-set settings files, the grid's lists
# and the two lines. A refusal met while a point runs, and any other fault, has no such line.
# Ordinary mistakes are refused there too, before anything is written: grid values that the
# settings schema refuses, a grid whose mode does not fit a data set's output, a folder the search
# cannot write into, a grid with an empty list, and any input that is not a regular file.
# Usage: gridsearch-refused-points.sh <tovan> <build-dir> <fixture-dir>
set -u
tovan="$1"; build="$2"; fixture="$3"
source "$(dirname "$0")/steps.sh"
enterScratch "$build" "$fixture"/metadata.json "$fixture"/train.csv "$fixture"/test.csv "$fixture"/tt-settings.json \
  "$fixture"/cv-settings.json "$fixture"/regression-grid.json "$fixture"/servo-metadata.json "$fixture"/servo.csv \
  "$fixture"/servo-settings.json

sed 's/"number-of-runs": 1/"number-of-runs": 0/' cv-settings.json > no-runs.json
mkdir sets
sed -e 's/"metadata.json"/"..\/metadata.json"/' -e 's/"train.csv"/"..\/train.csv"/' -e 's/"test.csv"/"..\/test.csv"/' \
  -e 's/"ignored-features": \[\]/"ignored-features": ["Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"]/' \
  tt-settings.json > sets/no-inputs.json

# grid <lists>: a grid of "ClassicForest" with the lists given and one value in every other list.
grid() {
  local lists="$1" text='{"mode": "classification"' key
  local defaults=('"reduction-strategy": ["none"]' '"forest-type": ["ClassicForest"]' '"number-of-trees": [3]'
                  '"sampling-proportion": [1]' '"oob-proportion": [0.05]' '"tree-type": ["GreedyNarrow1D"]'
                  '"max-depth": [8]' '"desired-leaf-size": [1]' '"feature-proportion": ["sqrt"]')
  [ -n "$lists" ] && text="$text, $lists"
  for entry in "${defaults[@]}"; do
    key="${entry%%:*}"
    grep -qF -- "$key" <<<"$lists" || text="$text, $entry"
  done
  echo "$text}" > grid.json
}
# refusedAt <data-set settings files> <grid lists> <heading> <refusal>: the search ends with the
# refusal right below the heading, before anything is written or run.
refusedAt() {
  local files="$1" heading="$3" refusal="$4"
  rm -rf points
  grid "$2"
  run 1 gridsearch -o points grid.json $files
  expect "$heading"
  expect "$refusal"
  local below
  below="$(grep -A1 -F -- "$heading" <<<"$output" | tail -n 1)"
  check "\"$refusal\" right below \"$heading\" (got \"$below\")" grep -qF -- "$refusal" <<<"$below"
  check "one line names a point" test "$(grep -c 'Grid point' <<<"$output")" -eq 1
  absent "Running experiment"
  check "nothing written before the refusal of $files" test ! -e points/batch1
}

trees='learner-settings/grower-settings/forest-settings: member "number-of-trees" is 0: a forest without trees'
# A data-set settings file that cannot work, at the first point.
refusedAt "tt-settings.json no-runs.json" '"feature-proportion": ["sqrt", 0.5]' \
  "Grid point 1 (batch1) on data-set settings no-runs.json:" \
  'Cross-validation needs at least one run ("number-of-runs" is 0).'
# A point that cannot work, on the first file.
refusedAt "tt-settings.json cv-settings.json" '"number-of-trees": [3, 0]' \
  "Grid point 2 (batch2) on data-set settings tt-settings.json:" "$trees"
# A proportion is judged as the grid rounds it, to hundredths: a sampling proportion of 0.004 is 0.
refusedAt "tt-settings.json" '"sampling-proportion": [1, 0.004]' \
  "Grid point 2 (batch2) on data-set settings tt-settings.json:" \
  'learner-settings/grower-settings/forest-settings: member "sampling-proportion" is 0: each tree of "ClassicForest" would draw no row'
# An unknown tree type is left to the run at point 1; point 2 is refused on the second file.
refusedAt "tt-settings.json sets/no-inputs.json" '"tree-type": ["NoTree", "GreedyNarrow1D"]' \
  "Grid point 2 (batch2) on data-set settings sets/no-inputs.json:" "The learning problem has no input features."

# A data-set settings file that cannot serve is refused before anything is written, below a line
# that names it, with the message its first run would give: <case>|<edit>|<message>.
mkdir -p folder.csv && mkfifo pipe.csv pipe.json
while IFS='|' read -r name edit message; do
  rm -rf points testSettings.json benchmark
  sed -E "$edit" tt-settings.json > "$name.json"
  grid '"number-of-trees": [3, 0]'
  run 1 gridsearch -o points grid.json tt-settings.json "$name.json"
  expect "Data-set settings $name.json:"
  expect "$message"
  below="$(grep -A1 -F -- "Data-set settings $name.json:" <<<"$output" | tail -n 1)"
  check "$name: the message right below the line naming the file (got \"$below\")" grep -qF -- "$message" <<<"$below"
  absent "Grid point"
  check "$name: nothing written" test ! -e points -a ! -e testSettings.json -a ! -e benchmark
done <<'EOF'
missing-brace|$s/\}//|missing-brace.json is not a valid JSON: 
twice|s/"output-feature": "Species"/"output-feature": "Species", "output-feature": "Species"/|twice.json: an object names the member "output-feature" twice
schema|s/"type": "CSV",//|Input JSON (schema.json) is invalid according to the schema: settings-schema.json
no-learner|/"learner-settings"/d|Input JSON (no-learner.json) is invalid according to the schema: settings-schema.json
missing-metadata|s/"metadata.json"/"gone.json"/|Could not open file: gone.json
output-feature|s/"Species"/"Specie"/|Unknown feature: Specie
ignored-output|s/"ignored-features": \[\]/"ignored-features": ["Species"]/|Unknown feature: Species
validation|s/"TT"/"tt"/|Unknown validation method:tt
data-type|s/"CSV"/"csv"/|Unknown data type: csv
missing-training|s/"train.csv"/"gone.csv"/|Could not open file: gone.csv
testing-folder|s/"test.csv"/"folder.csv"/|Could not open file: folder.csv: it is a folder, not a file.
testing-pipe|s/"test.csv"/"pipe.csv"/|Could not open file: pipe.csv: it is a FIFO, not a regular file.
metadata-pipe|s/"metadata.json"/"pipe.json"/|Could not open file: pipe.json: it is a FIFO, not a regular file.
numerical-output|s/"output-feature": "Species"/"output-feature": "Petal.Width"/|Output feature type must be nominal.
EOF
# A grid whose mode does not fit the output of a data set: <grid>|<data-set settings>|<message>.
while IFS='|' read -r gridName settings message; do
  rm -rf points testSettings.json benchmark
  run 1 gridsearch -o points "$gridName" "$settings"
  expect "Data-set settings $settings:"
  expect "$message"
  check "$gridName on $settings: nothing written" test ! -e points -a ! -e testSettings.json -a ! -e benchmark
done <<'EOF'
regression-grid.json|tt-settings.json|Output feature type must be numerical.
grid.json|servo-settings.json|Output feature type must be nominal.
EOF
# A data-set settings file that is a pipe, as a shell's process substitution gives it.
rm -rf points
run 1 gridsearch -o points grid.json <(cat tt-settings.json)
expect "Data-set settings /dev/fd/"
expect "it is a FIFO, not a regular file."
check "a piped data-set settings file: nothing written" test ! -e points

# Grid values that the settings schema refuses, at whichever point: <lists>|<the refusal>.
while IFS='|' read -r lists refusal; do
  rm -rf points testSettings.json benchmark
  grid "$lists"
  run 1 gridsearch -o points grid.json tt-settings.json cv-settings.json
  expect "grid.json: $refusal"
  absent "Running experiment"
  check "$lists: nothing written" test ! -e points -a ! -e testSettings.json -a ! -e benchmark
done <<'EOF'
"desired-leaf-size": [1, -4]|grid point 2 (batch2) sets "desired-leaf-size" to -4, which settings-schema.json refuses; the point is "reduction-strategy": "none", "forest-type": "ClassicForest", "number-of-trees": 3, "sampling-proportion": 1, "oob-proportion": 0.05, "tree-type": "GreedyNarrow1D", "max-depth": 8, "desired-leaf-size": -4, "feature-proportion": "sqrt".
"number-of-trees": [-3, 3]|grid point 1 (batch1) sets "number-of-trees" to -3, which settings-schema.json refuses
"max-depth": [8, 4], "feature-proportion": [0.3, "sqrt"], "desired-leaf-size": [1, -1]|grid point 3 (batch3) sets "desired-leaf-size" to -1, which settings-schema.json refuses; the point is "reduction-strategy": "none", "forest-type": "ClassicForest", "number-of-trees": 3, "sampling-proportion": 1, "oob-proportion": 0.05, "tree-type": "GreedyNarrow1D", "max-depth": 8, "desired-leaf-size": -1, "feature-proportion": 0.3.
EOF

# A grid with an empty or a missing list spans no point: the line above the summary's sentence says
# which, and nothing is written. <lists>|<the line>.
while IFS='|' read -r lists line; do
  rm -rf points
  if [ "$lists" = missing ]; then grid "" && sed -i 's/, "max-depth": \[8\]//' grid.json; else grid "$lists"; fi
  run 1 gridsearch -o points grid.json tt-settings.json
  below="$(grep -A1 -F -- "$line" <<<"$output" | tail -n 1)"
  check "$lists: the summary's sentence right below \"$line\" (got \"$below\")" \
    grep -qF "No learner settings in the grid search output!" <<<"$below"
  check "$lists: nothing written" test ! -e points
done <<'EOF'
"tree-type": []|grid.json: the list "tree-type" is empty, so the grid has no point.
"tree-type": [], "forest-type": []|grid.json: the lists "forest-type" and "tree-type" are empty, so the grid has no point.
missing|grid.json: the list "max-depth" is missing, so the grid has no point.
EOF

# A folder that the search cannot write into, refused naming it before anything is written:
# <folder made read-only>|<grid file>|<data-set settings>|<output folder>|<working folder>|<the folder and its role>.
# Read-only is the immutable attribute for root (whom permissions do not stop), permissions for others.
locked=()
lockFolder() {
  if [ "$(id -u)" -eq 0 ]; then chattr +i "$1" 2>/dev/null || return 1; else chmod a-w "$1" || return 1; fi
  locked+=("$1")
}
unlockFolders() {
  for folder in "${locked[@]}"; do chattr -i "$folder" 2>/dev/null; chmod u+w "$folder" 2>/dev/null; done
  locked=()
}
trap 'unlockFolders; rm -rf "$work"' EXIT
mkdir probe
if lockFolder probe && ! touch probe/file 2>/dev/null; then
  unlockFolders
  grid ""
  mkdir g sets2 ro out wd && cp grid.json g/ && cp -r json-schemata wd/
  sed -e 's/"metadata.json"/"..\/metadata.json"/' -e 's/"train.csv"/"..\/train.csv"/' -e 's/"test.csv"/"..\/test.csv"/' \
    tt-settings.json > sets2/tt.json
  while IFS='|' read -r folder gridName settings outputFolder working named; do
    rm -rf points testSettings.json benchmark sets2/testSettings.json
    lockFolder "$folder"
    pushd "$working" > /dev/null
    run 1 gridsearch -o "$outputFolder" "$gridName" "$settings"
    popd > /dev/null
    unlockFolders
    expect "The grid search cannot write into the folder $named): "
    absent "Running experiment"
    check "$folder read-only: nothing written" \
      test ! -e points -a ! -e ro/points -a ! -e testSettings.json -a ! -e sets2/testSettings.json -a ! -e benchmark
    check "$folder read-only: nothing written in the output folder" test -z "$(ls out)"
  done <<'EOF'
g|g/grid.json|tt-settings.json|points|.|g (where the summary results.csv is written, beside the grid file
sets2|grid.json|sets2/tt.json|points|.|sets2 (where testSettings.json is written, beside sets2/tt.json
ro|grid.json|tt-settings.json|ro/points|.|ro (where the output folder ro/points is made
out|grid.json|tt-settings.json|out|.|out (the output folder
wd|../grid.json|../tt-settings.json|../points|wd|. (the working directory, where the folder benchmark is made
EOF
  # A search that reads every point back writes only its summary: folders it does not write into
  # may be read-only.
  rm -rf points && run 0 gridsearch -o points grid.json sets2/tt.json
  rm results.csv
  lockFolder sets2 && lockFolder points
  run 0 gridsearch -c -o points grid.json sets2/tt.json
  unlockFolders
  absent "Running experiment"
  check "a search that reads every point back writes its summary" test -f results.csv
  # A point that runs again writes into its own folder, which must be writable, and into the output
  # folder only to make it: a point made without ROC-AUC runs again in a search that computes it.
  sed -i 's/"roc-auc": true/"roc-auc": false/' points/batch1/dataset-settings.json
  lockFolder points/batch1
  run 1 gridsearch -c -o points grid.json sets2/tt.json
  unlockFolders
  expect "The grid search cannot write into the folder points/batch1 (the folder of grid point 1): "
  check "a refused resumed search keeps the summary" test -f results.csv
  lockFolder points
  run 0 gridsearch -c -o points grid.json sets2/tt.json
  unlockFolders
  expect "Running experiment on sets2/tt.json"
else
  unlockFolders
  echo "skipped: read-only folders (neither the immutable attribute nor permissions stop this user)"
fi

# A fault that is no refusal, met where the point runs, has no heading.
grid '"tree-type": ["NoTree"]'
run 1 gridsearch -o points grid.json tt-settings.json
expect "Unknown tree grower settings: NoTree"
absent "Grid point"
exit "$fail"
