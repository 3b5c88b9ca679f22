#!/usr/bin/env bash
# Makes the seed corpus of the model-folder fuzz target: models learned by tovan from the
# learn fixture (forests of every reduction, bool labels, a value forest, regression) and the
# hand-written two-stump model, each packed with a data file into one archive ("@@ <name>" lines,
# see FuzzSupport.h). The other seeds of the folder are written by hand (damaged or unusual
# forms of the two-stump model) and stay as they are. Usage: fuzz/make-model-seeds.sh <tovan>
set -euo pipefail
tovan="$(realpath "$1")"
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/seeds/model-folder"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
cp -r "$here/../json-schemata" "$here"/fixtures/learn/* "$here"/seeds/learn-settings/*.json "$work/"
cd "$work"

pack() { # archive model-folder data-file [explain]
  {
    (cd "$2" && find . -type f | sort | sed 's|^\./||') | while read -r file; do
      echo "@@ model/$file"; cat "$2/$file"; echo
    done
    echo "@@ data.csv"; cat "$3"
    [ "${4:-}" = explain ] && echo "@@ explain"
    true
  } > "$out/$1"
}

sed 's/"ClassicForest"/"SimpleValueForest"/' u8-tt.json > value-tt.json
for settings in u8-tt bool-tt u8-cv-one-vs-rest u8-cv-one-vs-one regression-f32 value-tt; do
  "$tovan" learn --na -o "model-$settings" "$settings.json" > /dev/null
done
pack forest-u8 model-u8-tt test.csv explain
pack forest-bool model-bool-tt test.csv
pack one-vs-rest model-u8-cv-one-vs-rest data.csv
pack one-vs-one model-u8-cv-one-vs-one data.csv
pack regression-f32 model-regression-f32 data.csv explain
pack value-forest model-value-tt test.csv
stumps="$here/../tests/commands/fixtures/verify"
pack two-stumps "$stumps/two-stumps" "$stumps/stumps-data.csv" explain
