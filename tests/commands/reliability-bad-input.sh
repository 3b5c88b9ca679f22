#!/usr/bin/env bash
# Bad input at command level, one subcommand per run: data files, JSON files and model folders
# that are empty, truncated, binary, of the wrong type, with CRLF line ends, quoted cells, a
# header only, duplicate names, huge numbers, NaN and infinity cells, or a damaged or missing
# file. Every case must end within the time bound with its expected status (1 and a message
# where the input is refused, 0 where it is valid) and without a sanitizer report. Prints one
# table line per case: subcommand | input | status | last line of the output.
# Usage: reliability-bad-input.sh <tovan> <build-dir> <subcommand>
set -u
tovan="$1"; build="$2"; subcommand="$3"
fixtures="$(cd "$(dirname "$0")" && pwd)/reliability-fixtures"
bound=60
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail=0

# ---- every byte value twice, the content of a binary file
for i in $(seq 0 255); do printf "\\$(printf %03o "$i")"; done > "$work/binary"
cat "$work/binary" "$work/binary" > "$work/binary2" && mv "$work/binary2" "$work/binary"

# ---- the prepared folder every case starts from
base="$work/base"
mkdir "$base"
cp -r "$build/json-schemata" "$fixtures"/. "$base/"
cd "$base"
prepare() {
  timeout "$bound" "$tovan" "$@" > prepare.log 2>&1 || { echo "cannot prepare: tovan $*"; cat prepare.log; exit 1; }
}
prepare gen-metadata-settings -o settings.json data.csv # metadata settings of data.csv
prepare gen-metadata -o generated.json settings.json data.csv # metadata and feature-stats.json
prepare learn --na -o model tt.json
prepare learn -o regression-model regression-tt.json
rm -f prepare.log

# ---- one case
fresh() { rm -rf "$work/case"; cp -r "$base" "$work/case"; cd "$work/case"; }
# expect <input description> <status> <text> <tovan arguments...>
expect() {
  local what="$1" status="$2" text="$3"; shift 3
  local output actual last
  output="$(timeout "$bound" "$tovan" "$@" 2>&1)"
  actual=$?
  # The last line, without its time stamp and any progress bar drawn before the message.
  last="$(grep -v '^[[:space:]]*$' <<<"$output" | tail -n 1 | sed 's/^.*([0-9.]*%)//; s/^\[[0-9:]*\] //' | cut -c 1-140)"
  echo "| $subcommand | $what | $actual | $last |"
  local problem=""
  [ "$actual" -eq 124 ] && problem="no end within $bound s"
  [ "$actual" -ne "$status" ] && problem="${problem:+$problem; }status $actual, expected $status"
  [ -n "$text" ] && ! grep -qF -- "$text" <<<"$output" && problem="${problem:+$problem; }missing text: $text"
  [ "$status" -eq 1 ] && [ -z "$last" ] && problem="${problem:+$problem; }no message"
  grep -qE 'Sanitizer|runtime error:' <<<"$output" && problem="${problem:+$problem; }sanitizer report"
  if [ -n "$problem" ]; then
    echo "FAILED ($what): $problem"
    echo "---- tovan $*"; tail -n 30 <<<"$output" | cut -c 1-300
    fail=1
  fi
}

# ---- ways to damage a file
binary() { cp "$work/binary" "$1"; }
truncated() { head -c "$(( $(stat -c %s "$1") / 2 ))" "$1" > "$1.cut" && mv "$1.cut" "$1"; }
crlf() { sed -i 's/$/\r/' "$1"; }
quoted() { sed -i 's/[^,]*/"&"/g' "$1"; }
headerOnly() { head -n 1 "$1" > "$1.head" && mv "$1.head" "$1"; }
# setCell <file> <column name> <text>: the column's cell in the first data row becomes text.
setCell() {
  awk -F, -v OFS=, -v name="$2" -v text="$3" \
    'NR == 1 { for (i = 1; i <= NF; i++) if ($i == name) c = i } NR == 2 && c { $c = text } { print }' "$1" > "$1.set" &&
    mv "$1.set" "$1"
}
# renameColumn <file> <from> <to>: a header cell renamed (to make two columns of one name).
renameColumn() { sed -i "1s/\\b$2\\b/$3/" "$1"; }
# setJson <file> <pattern> <replacement>: sed on a JSON file, which must hold the pattern.
setJson() {
  grep -q -- "$2" "$1" || { echo "FAILED: $1 does not hold $2"; fail=1; }
  sed -i "s/$2/$3/" "$1"
}
firstTree() { find "$1/tree-store" -type f | sort | head -n 1; }

# ---- data-file cases shared by the subcommands that read data. The expected statuses are given
# in the order of the cases: empty, truncated in a line, binary, text in a numerical column, a
# nominal value the metadata does not know, CRLF line ends, quoted cells, a header only, two
# columns of one name, 1e999, a number of 30 digits, nan, -inf. The preparation commands take
# text as nominal and treat neither line ends nor quotes as errors; learn and predict hand every
# kept cell as it is to its attribute.
# dataCases <file> <numerical column> <nominal column> <13 statuses> <tovan arguments...>
dataCases() {
  local file="$1" numeric="$2" nominal="$3"; shift 3
  local -a s=($1); shift
  fresh; : > "$file"; expect "$file empty" "${s[0]}" "" "$@"
  fresh; truncated "$file"; expect "$file truncated in a line" "${s[1]}" "" "$@"
  fresh; binary "$file"; expect "$file binary" "${s[2]}" "" "$@"
  fresh; setCell "$file" "$numeric" abc; expect "$file text in a numerical column" "${s[3]}" "" "$@"
  fresh; setCell "$file" "$nominal" purple; expect "$file unknown nominal value" "${s[4]}" "" "$@"
  fresh; crlf "$file"; expect "$file CRLF line ends" "${s[5]}" "" "$@"
  fresh; quoted "$file"; expect "$file quoted cells" "${s[6]}" "" "$@"
  fresh; headerOnly "$file"; expect "$file header only" "${s[7]}" "" "$@"
  fresh; renameColumn "$file" "$nominal" "$numeric"; expect "$file duplicate column names" "${s[8]}" "" "$@"
  fresh; setCell "$file" "$numeric" 1e999; expect "$file huge number 1e999" "${s[9]}" "" "$@"
  fresh; setCell "$file" "$numeric" 123456789012345678901234567890; expect "$file huge number of 30 digits" "${s[10]}" "" "$@"
  fresh; setCell "$file" "$numeric" nan; expect "$file NaN cell" "${s[11]}" "" "$@"
  fresh; setCell "$file" "$numeric" -inf; expect "$file infinity cell" "${s[12]}" "" "$@"
}
# jsonCases <file> <description of a wrong type> <pattern> <replacement> <number pattern or -> <tovan arguments...>
# A file without numbers (number pattern -) has no huge-number or NaN case.
jsonCases() {
  local file="$1" wrong="$2" pattern="$3" replacement="$4" number="$5"; shift 5
  fresh; : > "$file"; expect "$file empty" 1 "is not a valid JSON" "$@"
  fresh; truncated "$file"; expect "$file truncated" 1 "is not a valid JSON" "$@"
  fresh; binary "$file"; expect "$file binary" 1 "is not a valid JSON" "$@"
  fresh; setJson "$file" "$pattern" "$replacement"; expect "$file $wrong" 1 "" "$@"
  [ "$number" = - ] && return
  fresh; setJson "$file" "$number" ': 1e400'; expect "$file huge number 1e400" 1 "is not a valid JSON" "$@"
  fresh; setJson "$file" "$number" ': NaN'; expect "$file NaN literal" 1 "is not a valid JSON" "$@"
}
# modelCases <model> <tovan arguments...>: damaged and missing files of a model folder.
modelCases() {
  local model="$1"; shift
  fresh; rm "$model/summary.json"; expect "$model without summary.json" 1 "Could not open file" "$@"
  fresh; rm "$model/metadata.json"; expect "$model without metadata.json" 1 "Could not open file" "$@"
  fresh; rm "$(firstTree "$model")"; expect "$model without a tree file" 1 "Could not open file" "$@"
  fresh; truncated "$(firstTree "$model")"; expect "$model truncated tree file" 1 "is not a valid JSON" "$@"
  fresh; binary "$model/summary.json"; expect "$model binary summary.json" 1 "is not a valid JSON" "$@"
  fresh; : > "$model/metadata.json"; expect "$model empty metadata.json" 1 "is not a valid JSON" "$@"
  fresh; setJson "$(firstTree "$model")" '"featureIndex":[0-9]*' '"featureIndex":"0"'
  expect "$model tree with a text feature index" 1 "featureIndex" "$@"
  fresh; setJson "$(firstTree "$model")" '"featureIndex":[0-9]*' '"featureIndex":99999999999999999999'
  expect "$model tree with a huge feature index" 1 "featureIndex" "$@"
  fresh; setJson "$model/summary.json" '"weight":[0-9.]*' '"weight":1e39'; expect "$model tree weight beyond a float" 1 "" "$@"
}

case "$subcommand" in
gen-metadata-settings)
  dataCases data.csv x species "1 0 1 0 0 0 0 0 0 0 0 0 0" gen-metadata-settings -o out.json data.csv
  fresh; expect "missing data file" 105 "" gen-metadata-settings -o out.json absent.csv
  fresh; cut -d, -f1 data.csv > one.csv; expect "one column" 1 "at least two attributes" gen-metadata-settings -o out.json one.csv
  ;;
gen-metadata)
  dataCases data.csv x species "1 0 1 1 0 0 0 0 1 1 0 0 1" gen-metadata -o out.json settings.json data.csv
  jsonCases settings.json "type not a text" '"type": "numerical"' '"type": 7' - gen-metadata -o out.json settings.json data.csv
  ;;
gen-settings)
  # The data files are only named in the settings, not read.
  dataCases data.csv x species "0 0 0 0 0 0 0 0 0 0 0 0 0" gen-settings -v cv -o learn.json generated.json data.csv
  jsonCases generated.json "data type not a text" '"data-type": "u8"' '"data-type": 8' - gen-settings -v cv -o learn.json generated.json data.csv
  ;;
gen-all)
  dataCases data.csv x species "1 0 1 0 0 0 0 0 0 0 0 0 0" gen-all -v cv -o generated data.csv
  ;;
sanitise)
  dataCases data.csv x species "1 0 1 0 0 0 0 0 1 0 0 0 0" sanitise settings.json feature-stats.json generated.json data.csv
  jsonCases feature-stats.json "count not a number" '"number-of-missing-values": 0' '"number-of-missing-values": "none"' \
    ': [0-9]\+' sanitise settings.json feature-stats.json generated.json data.csv
  ;;
draw)
  jsonCases feature-stats.json "count not a number" '"number-of-missing-values": 0' '"number-of-missing-values": "none"' \
    ': [0-9]\+' draw feature-stats.json
  fresh; crlf feature-stats.json; expect "feature-stats.json CRLF line ends" 0 "" draw feature-stats.json
  ;;
learn)
  # The CRLF case passes: its carriage returns end the ignored column "count".
  dataCases train.csv x species "1 1 1 1 1 0 1 1 1 1 0 0 0" learn --na tt.json
  jsonCases tt.json "number of trees as text" '"number-of-trees": 3' '"number-of-trees": "3"' ': [0-9.]\+' learn --na tt.json
  jsonCases metadata.json "bounds as text" '"min": 0.0' '"min": "0"' ': [0-9.]\+' learn --na tt.json
  fresh; crlf tt.json; expect "tt.json CRLF line ends" 0 "Accuracy" learn --na tt.json
  fresh; setJson tt.json '"number-of-trees": 3' '"number-of-trees": 3, "number-of-trees": 0'
  expect "tt.json duplicate member names" 0 "Accuracy" learn --na tt.json
  fresh; setJson tt.json '"number-of-trees": 3' '"number-of-trees": 18446744073709551616'
  expect "tt.json number of trees beyond 64 bits" 1 "" learn --na tt.json
  ;;
predict)
  # The model reads "x" only: the unknown value in "species" is never parsed.
  dataCases data.csv x species "1 1 1 1 0 0 1 1 1 1 0 0 0" predict -o out.csv model data.csv
  modelCases model predict -o out.csv model data.csv
  modelCases regression-model predict -o out.csv regression-model data.csv
  fresh; expect "empty model folder" 1 "" predict -o out.csv empty-model data.csv
  ;;
verify)
  fresh; expect "valid model" 0 "" verify model
  modelCases model verify model
  ;;
gen-gridsearch-settings)
  fresh; expect "mode c" 0 "" gen-gridsearch-settings -m c -o grid-c/grid.json
  fresh; expect "mode r" 0 "" gen-gridsearch-settings -m r -o grid-r/grid.json
  fresh; expect "unknown mode" 1 "" gen-gridsearch-settings -m x -o grid-x/grid.json
  fresh; mkdir taken; expect "output is a folder" 1 "" gen-gridsearch-settings -m c -o taken
  ;;
gridsearch)
  fresh; expect "valid grid" 0 "Grid search completed." gridsearch --na -o results grid.json tt.json
  jsonCases grid.json "number of trees as text" '"number-of-trees": \[2\]' '"number-of-trees": ["2"]' ': \[8\]' \
    gridsearch --na -o results grid.json tt.json
  jsonCases tt.json "validation type not a text" '"type": "TT"' '"type": 2' ': [0-9.]\+' gridsearch --na -o results grid.json tt.json
  fresh; crlf grid.json; expect "grid.json CRLF line ends" 0 "Grid search completed." gridsearch --na -o results grid.json tt.json
  # A damaged batch table of an earlier run, read back with -c: an empty table, or one cut back
  # to its header, has no rows (the point is done); binary rows and carriage returns fail.
  for damage in empty:0 truncated:0 binary:1 crlf:1; do
    expected="${damage#*:}"; damage="${damage%:*}"
    fresh
    timeout "$bound" "$tovan" gridsearch --na -o results grid.json tt.json > /dev/null 2>&1
    table="$(find results -name results.csv -path '*batch*' | head -n 1)"
    case "$damage" in empty) : > "$table" ;; truncated) truncated "$table" ;; binary) binary "$table" ;; crlf) crlf "$table" ;; esac
    expect "batch table $damage, resumed" "$expected" "" gridsearch --na -c -o results grid.json tt.json
  done
  ;;
*)
  echo "unknown subcommand: $subcommand"; exit 2 ;;
esac
exit "$fail"
