#!/usr/bin/env bash
# JSON files as the commands read them. An object that names a member twice is refused in every
# kind of file (learn settings, metadata, a grid, a model's summary and tree files), naming the
# file and the member, whichever of the two values comes first; nothing is learnt or predicted.
# A path that holds a NUL, which the system would read as ending there, is refused wherever learn
# settings name a file ("metadata-file", and "path" of the training and testing data sets), read
# by learn or, as a data-set settings file, by the grid search (which reads its copy
# testSettings.json); no data is read. A NUL byte, which no JSON text holds, is refused wherever it
# stands in any kind of JSON file (settings, metadata, a grid, metadata settings, statistics, a
# model's files, a schema), naming the file and the byte's offset. A file that never ends (a link to
# /dev/zero) is read no further than its first NUL when it is a JSON file, and refused at once; a
# data file is read until the memory runs out, and the refusal names it.
# Usage: json-files.sh <tovan> <build-dir> <fixtures-dir>
set -u
tovan="$(realpath "$1")"; build="$(realpath "$2")"; fixtures="$(realpath "$3")"
source "$(dirname "$0")/steps.sh"
enterScratch "$build"
mkdir base
cp -r json-schemata "$fixtures"/. base/
(cd base && "$tovan" learn --na -o model tt.json > /dev/null 2>&1) || { echo "cannot learn the model"; exit 1; }
(cd base && "$tovan" gen-all -o gen data.csv > /dev/null 2>&1) || { echo "cannot prepare data.csv"; exit 1; }
# fresh: a case folder copied from base, the working folder.
fresh() { cd "$work" && rm -rf case && cp -r base case && cd case; }
firstTree() { find model/tree-store -type f | sort | head -n 1; }
# edit <file> <perl substitution>: the file changed, which must change.
edit() {
  cp "$1" "$1.was"
  perl -0pi -e "$2" "$1"
  cmp -s "$1" "$1.was" && { echo "FAILED: $2 does not change $1"; fail=1; }
  rm "$1.was"
}

# Members named twice: "file|perl substitution|member|command".
twice=' twice; JSON readers differ on which of the two they take. Remove one of them.'
while IFS='|' read -r file substitution member command; do
  fresh
  [ "$file" = tree ] && file="$(firstTree)"
  edit "$file" "$substitution"
  run 1 $command
  expect "$file: an object names the member \"$member\"$twice"
  absent "Timer("
  check "nothing predicted after $file" test ! -e out.csv
done <<'EOF'
tt.json|s/"number-of-trees": 3/"number-of-trees": 3, "number-of-trees": 0/|number-of-trees|learn --na tt.json
tt.json|s/"number-of-trees": 3/"number-of-trees": 0, "number-of-trees": 3/|number-of-trees|learn --na tt.json
tt.json|s/("metadata-file": "metadata.json")/$1, "metadata-file": "other.json"/|metadata-file|learn --na tt.json
metadata.json|s/"max": 20.0/"max": 20.0, "max": 2.0/|max|learn --na tt.json
grid.json|s/"mode": "classification"/"mode": "classification", "mode": "regression"/|mode|gridsearch --na -o results grid.json tt.json
model/summary.json|s/"mode":"classification"/"mode":"classification","mode":"bogus"/|mode|predict -o out.csv model data.csv
model/metadata.json|s/"name": "x"/"name": "x", "name": "y"/|name|predict -o out.csv model data.csv
tree|s/"threshold":/"threshold":0.5,"threshold":/|threshold|predict -o out.csv model data.csv
EOF

# NUL bytes: "file|offset|command", a NUL put at that offset ("end": after the last byte).
nul() { echo "$1 is not a valid JSON: the file holds a NUL byte at offset $2 (counting from 0), which no JSON text holds."; }
while IFS='|' read -r file offset command; do
  fresh
  [ "$file" = tree ] && file="$(firstTree)"
  [ "$offset" = end ] && offset="$(stat -c %s "$file")"
  edit "$file" "substr(\$_, $offset, 0) = \"\\0\""
  run 1 $command
  expect "$(nul "$file" "$offset")"
  absent "Timer("
  check "nothing written after $file" test ! -e out.csv -a ! -e out.json -a ! -e clean-data.csv
done <<'EOF'
tt.json|0|learn --na tt.json
tt.json|20|learn --na tt.json
metadata.json|end|learn --na tt.json
json-schemata/settings-schema.json|1|learn --na tt.json
grid.json|0|gridsearch --na -o results grid.json tt.json
tt.json|end|gridsearch --na -o results grid.json tt.json
gen/metadata-settings.json|30|gen-metadata -o out.json gen/metadata-settings.json data.csv
gen/feature-stats.json|end|sanitise gen/metadata-settings.json gen/feature-stats.json gen/metadata.json data.csv
gen/feature-stats.json|2|draw gen/feature-stats.json
model/summary.json|end|predict -o out.csv model data.csv
model/metadata.json|0|predict -o out.csv model data.csv
tree|15|predict -o out.csv model data.csv
EOF

# Paths holding a NUL: "member|file it names".
while IFS='|' read -r member name; do
  for command in "learn --na tt.json|tt.json" "gridsearch --na -o results grid.json tt.json|tt.json"; do
    fresh
    edit tt.json "s/(\"$member\": \"$name)\"/\$1\\\\u0000.anything\"/"
    run 1 ${command%|*}
    expect "${command#*|}: member \"$member\" is \"$name\\x00.anything\": a path cannot hold a NUL character."
    absent "loaded from"
  done
done <<'EOF'
metadata-file|metadata.json
path|train.csv
path|test.csv
EOF

# Files that never end. Without a memory limit the run would take the machine's memory, so the
# data files are read under one; sanitizer builds cannot start under a limit of the address space
# (the shadow memory of AddressSanitizer is reserved as such), and skip them.
limited() { # status command...
  local expected="$1"; shift
  output="$(ulimit -v 600000 && timeout 120 "$tovan" "$@" 2>&1)"
  local status=$?
  [ "$status" -eq "$expected" ] || { echo "tovan $* under a memory limit exited with $status, expected $expected"; echo "$output"; fail=1; }
}
limit=yes
(ulimit -v 600000 && "$tovan" -h > /dev/null 2>&1) || { echo "skipped: data files that never end (tovan cannot start under a memory limit)"; limit=; }
# "file|command|message": JSON files, ended at their first NUL; the grid search reads its data-set
# settings files more than once, and refuses one that is not a regular file before reading it.
while IFS='|' read -r file command message; do
  fresh; ln -sf /dev/zero "$file"
  if [ -n "$limit" ]; then limited 1 $command; else run 1 $command; fi
  expect "${message:-$(nul "$file" 0)}"
done <<'EOF'
tt.json|learn --na tt.json|
metadata.json|learn --na tt.json|
grid.json|gridsearch --na -o results grid.json tt.json|
tt.json|gridsearch --na -o results grid.json tt.json|Could not open file: tt.json: it is a character device, not a regular file.
metadata.json|gridsearch --na -o results grid.json tt.json|Could not open file: metadata.json: it is a character device, not a regular file.
EOF
# "file|command": data files, read until the memory runs out.
if [ -n "$limit" ]; then
  while IFS='|' read -r file command; do
    fresh; ln -sf /dev/zero "$file"
    limited 1 $command
    expect "Out of memory while reading file: $file"
  done <<'EOF'
data.csv|predict -o out.csv model data.csv
train.csv|learn --na tt.json
test.csv|learn --na tt.json
data.csv|gen-metadata-settings -o out.json data.csv
EOF
fi
exit "$fail"
