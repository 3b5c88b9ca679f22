#!/usr/bin/env bash
# Names given twice. Every reader finds a column by its name, so the second of two columns, two
# attributes or two features of one name would never be used: a data file whose header names a
# column twice is refused by each preparation command that reads its header and by learn (its
# training and testing files) and predict, and a metadata file in which two attributes, or two
# features, share a name by each command that reads one. The message names the file and the name
# (control characters escaped), or the columns without a name where two or more have none;
# nothing is written. A repeat that is no name (a first line of data, a feature named as its
# attribute) is read as before.
# Usage: repeated-names.sh <tovan> <build-dir>
set -u
tovan="$1"; build="$2"
source "$(dirname "$0")/steps.sh"
enterScratch "$build"

# rows <header>: the header and 40 rows of four columns; the class follows the second column.
rows() {
  printf '%s\n' "$1"
  awk 'BEGIN { for (i = 0; i < 40; i++) print i % 7 "," (i * 3) % 11 "," i % 5 "," ((i * 3) % 11 < 5 ? "a" : "b") }'
}
rows x,y,z,cls > d.csv
run 0 gen-all -o g d.csv
sed -i 's/"number-of-trees": 100/"number-of-trees": 5/' g/settings.json
run 0 learn -o model g/settings.json
expect "Saving classifier to: model"

headerRefusal=' twice; every reader looks columns up by name, so the second would never be used. Rename one of them.'
unnamedRefusal='); every reader looks columns up by name, so only the first of them would ever be used. Name them or remove them.'
# header <header> <name as shown>: every preparation command that reads the header refuses it.
# unnamed <header> <count> <column numbers>: the same for columns without a name.
header() { headerRefused "$1" "the header names the column \"$2\"$headerRefusal"; }
unnamed() { headerRefused "$1" "the header has $2 columns without a name (columns $3$unnamedRefusal"; }
headerRefused() {
  rows "$1" > dup.csv
  local message="dup.csv: $2"
  rm -rf out clean-dup.csv
  for command in "gen-metadata-settings -o out/s.json dup.csv" "gen-metadata -o out/m.json g/metadata-settings.json dup.csv" \
                 "sanitise g/metadata-settings.json g/feature-stats.json g/metadata.json dup.csv" "gen-all -o out dup.csv"; do
    run 1 $command
    expect "$message"
    check "$command wrote nothing" test ! -e out/s.json -a ! -e out/m.json -a ! -e out/metadata.json -a ! -e clean-dup.csv
  done
}
header x,x,z,cls x                       # the second x decides the class
header '"x",x,z,cls' x                   # double quotes are no part of a name
header "$(printf 'a\tb,a\tb,z,cls')" 'a\tb'
unnamed x,,z, 2 '2 and 4'                 # a column and a trailing comma without a name
unnamed 'x,y,z,cls,,' 2 '5 and 6'         # trailing commas of a spreadsheet
unnamed 'x,"",z,cls,,' 3 '2, 5 and 6'
# Learn and predict: a column added before the others under the name of one of them ("y",
# which decides the class), or without a name as a trailing comma is, or a second class column
# that no model reads. "file|command".
perl -0pe 's/"type": "CV",\s*"number-of-runs": 1,\s*"number-of-partitions": 10/"type": "TT", "testing-dataset": {"type": "CSV", "path": "..\/dup.csv"}/' \
  g/settings.json > g/tt.json
sed 's/"\.\.\/d\.csv"/"..\/dup.csv"/' g/settings.json > g/cv.json
while IFS='|' read -r file command; do
  for header in "y,x,y,z,cls|names the column \"y\"$headerRefusal" \
                ",x,y,z,cls,|has 2 columns without a name (columns 1 and 6$unnamedRefusal"; do
    rows x,y,z,cls | sed -e "1s/.*/${header%%|*}/" -e '2,$s/^/0,/' > dup.csv
    rm -rf out p.csv
    run 1 $command
    expect "$file: the header ${header#*|}"
    check "$command wrote nothing" test ! -e out -a ! -e p.csv
  done
done <<'EOF'
g/../dup.csv|learn -o out g/cv.json
g/../dup.csv|learn -o out g/tt.json
dup.csv|predict -o p.csv model dup.csv
EOF
rows x,y,z,cls | sed -e '1s/$/,cls/' -e '2,$s/$/,a/' > dup.csv
run 1 predict -o p.csv model dup.csv
expect "dup.csv: the header names the column \"cls\"$headerRefusal"
# Without a header line, line 1 is data: its repeated values are no names.
rows x,y,z,cls | tail -n +2 > headerless.csv
run 0 gen-all --nh -o nh headerless.csv
expect "Done."

namesRefusal() { # <entries> <name as shown>
  case "$1" in
  attributes) echo "two attributes are named \"$2\"; features find their attribute by name, so the second would never be used. Rename or remove one of them." ;;
  features) echo "two features are named \"$2\"; a data file's columns are found by feature name, so the second would never be used. Rename or remove one of them." ;;
  esac
}
# metadata <file> <entries> <name as shown>: gen-settings, sanitise, learn, predict and verify
# refuse the metadata file (as a model's metadata.json for the last two).
metadata() {
  local file="$1" text
  text="$(namesRefusal "$2" "$3")"
  rm -rf out clean-d.csv g/clean-"$file" dup-model
  run 1 gen-settings -o out/s.json "g/$file" d.csv
  expect "g/$file: $text"
  run 1 sanitise g/metadata-settings.json g/feature-stats.json "g/$file" d.csv
  expect "g/$file: $text"
  check "sanitise wrote nothing" test ! -e clean-d.csv -a ! -e g/clean-"$file"
  sed "s/\"metadata.json\"/\"$file\"/" g/settings.json > g/dup-settings.json
  run 1 learn -o out g/dup-settings.json
  expect "g/$file: $text"
  cp -r model dup-model
  cp "g/$file" dup-model/metadata.json
  run 1 predict -o p.csv dup-model d.csv
  expect "dup-model/metadata.json: $text"
  run 1 verify dup-model
  expect "dup-model/metadata.json: $text"
  check "nothing written for $file" test ! -e out -a ! -e p.csv
}
# edit <file> <perl substitution>: a copy of the metadata with one name changed.
edit() { perl -0777 -pe "$2" g/metadata.json > "g/$1"; }
edit two-attributes.json 's/"name": "z"/"name": "y"/; s/"attribute-name": "z"/"attribute-name": "y"/'
metadata two-attributes.json attributes y
edit two-features.json 's/"feature-name": "z"/"feature-name": "y"/'
metadata two-features.json features y
edit bell-features.json 's/"feature-name": "[yz]"/"feature-name": "y\\u0007"/g'
metadata bell-features.json features 'y\x07'
exit "$fail"
