#!/usr/bin/env bash
# Bad input at command level, one subcommand per run: data files, JSON files and model folders
# that are empty, truncated, binary, of the wrong type, with CRLF or lone carriage-return line
# ends, a byte-order mark, quoted cells, a quoted header cell holding a comma, a header name that
# is not UTF-8, a header only, duplicate names, huge numbers, NaN and infinity cells, nesting a
# million levels deep, a folder where a file belongs, or a damaged, missing, linked-out or special
# (FIFO) file. Every case must end within the time bound with its expected status (1 and a message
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
sed 's/"ClassicForest"/"SimpleValueForest"/' tt.json > value-tt.json
prepare learn --na -o value-model value-tt.json
rm -f prepare.log

# ---- one case
fresh() { rm -rf "$work/case"; cp -r "$base" "$work/case"; cd "$work/case"; }
# The last n lines of an output that hold something, without their time stamps.
lastLines() { grep -v '^[[:space:]]*$' <<<"$2" | tail -n "$1" | sed 's/^\[[0-9:]*\] //'; }
lastLine() { lastLines 1 "$1"; }
# expect <input description> <status> <text> <tovan arguments...>
# A message starts on a line of its own, also when a progress bar was being drawn.
expect() {
  local what="$1" status="$2" text="$3"; shift 3
  local output actual last
  output="$(timeout "$bound" "$tovan" "$@" 2>&1)"
  actual=$?
  lastOutput="$output"
  last="$(lastLine "$output")"
  echo "| $subcommand | $what | $actual | $(cut -c 1-140 <<<"$last") |"
  local problem=""
  [ "$actual" -eq 124 ] && problem="no end within $bound s"
  [ "$actual" -ne "$status" ] && problem="${problem:+$problem; }status $actual, expected $status"
  [ -n "$text" ] && ! grep -qF -- "$text" <<<"$output" && problem="${problem:+$problem; }missing text: $text"
  [ "$status" -eq 1 ] && [ -z "$last" ] && problem="${problem:+$problem; }no message"
  [ "$status" -eq 1 ] && grep -q '([0-9.]*%)' <<<"$last" && problem="${problem:+$problem; }message glued to a progress bar"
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
loneCr() { tr '\n' '\r' < "$1" > "$1.cr" && mv "$1.cr" "$1"; }
byteOrderMark() { { printf '\357\273\277'; cat "$1"; } > "$1.bom" && mv "$1.bom" "$1"; }
asFolder() { rm -f "$1" && mkdir "$1"; }
# The first header cell quoted with a comma in it, which splits it in two.
commaInHeader() { sed -i '1s/^[^,]*/"&,1"/' "$1"; }
# The first header cell quoted and a carriage return after the second, in a file whose lines end
# with a line feed: both go from the names.
returnInHeader() { sed -i '1s/^\([^,]*\),\([^,]*\)/"\1",\2\r/' "$1"; }
# A header cell renamed to a name in Latin-1, not UTF-8.
latin1Header() { sed -i "1s/\\b$2\\b/esp\xe8ce/" "$1"; }
# A member (or, in an array, an element) nested a million arrays deep after the root's first
# bracket: two megabytes that every reader must answer in time linear in the file.
deepen() {
  perl -0777 -pi -e 'my $n = 1000000; s/^(\s*)([\[{])/$1 . $2 . ($2 eq "{" ? "\"deep\": " : "") . ("[" x $n) . ("]" x $n) . ","/e' "$1"
}
quoted() { sed -i 's/[^,]*/"&"/g' "$1"; }
# A NUL byte and text that is no JSON after the file's document, and the refusal that names the
# NUL's offset; the first string of the file begun with a lone low surrogate escape.
nulAppended() { printf '\0 not JSON {{{' >> "$1"; }
nulRefusal() { echo "is not a valid JSON: the file holds a NUL byte at offset $(stat -c %s "$1") (counting from 0)"; }
loneSurrogate() { perl -0777 -pi -e 's/"/"\\uDC00/' "$1"; }
headerOnly() { head -n 1 "$1" > "$1.head" && mv "$1.head" "$1"; }
# A cell that holds something added to the first data row; two empty cells (trailing commas) added
# to every data row.
extraCell() { sed -i '2s/$/,junk/' "$1"; }
trailingCommas() { sed -i '2,$s/$/,,/' "$1"; }
# absentText <description> <text>: the last case's output must not hold the text.
absentText() { grep -qF -- "$2" <<<"$lastOutput" && { echo "FAILED ($1): unexpected text: $2"; fail=1; }; return 0; }
# setCell <file> <column name> <text>: the column's cell in the first data row becomes text.
setCell() {
  awk -F, -v OFS=, -v name="$2" -v text="$3" \
    'NR == 1 { for (i = 1; i <= NF; i++) if ($i == name) c = i } NR == 2 && c { $c = text } { print }' "$1" > "$1.set" &&
    mv "$1.set" "$1"
}
# edgeData <file> [text]: 100 rows whose columns v (1.5 to 100.5) and w hold 100 distinct numbers
# each, so that the metadata describes them as numerical, and c two classes; with a text, v's
# first cell (1.5) becomes that text.
edgeData() {
  awk 'BEGIN { print "v,w,c"; for (i = 1; i <= 100; i++) print (i + 0.5) "," ((i * 37) % 101 + 0.25) "," (i % 2 ? "a" : "b") }' > "$1"
  [ $# -lt 2 ] || setCell "$1" v "$2"
}
# jsonText <file>: the JSON file on one line without blanks, for matching a member's content.
jsonText() { tr -d ' \n' < "$1"; }
# renameColumn <file> <from> <to>: a header cell renamed (to make two columns of one name).
renameColumn() { sed -i "1s/\\b$2\\b/$3/" "$1"; }
# setJson <file> <pattern> <replacement>: sed on a JSON file, which must hold the pattern.
setJson() {
  grep -q -- "$2" "$1" || { echo "FAILED: $1 does not hold $2"; fail=1; }
  sed -i "s/$2/$3/" "$1"
}
# editCase <file> <pattern> <replacement> <description> <status> <text> <tovan arguments...>: one
# case on a copy whose file is changed by setJson.
editCase() {
  local file="$1" pattern="$2" replacement="$3"; shift 3
  fresh; setJson "$file" "$pattern" "$replacement"; expect "$@"
}
# schemaCase <file> <pattern> <replacement> <description> <schema file> <tovan arguments...>: the
# file changed so that it breaks its schema. The refusal is its one line, the last of the output:
# nothing says where the file breaks which rule.
schemaCase() {
  local file="$1" what="$4" message="Input JSON ($1) is invalid according to the schema: $5"
  editCase "$1" "$2" "$3" "$what" 1 "$message" "${@:6}"
  [ "$(lastLine "$lastOutput")" = "$message" ] || { echo "FAILED ($what): the refusal is not its one line"; fail=1; }
}
firstTree() { find "$1/tree-store" -type f | sort | head -n 1; }
# sideFileCases <side file> <tovan arguments...>: the file a command writes beside the data file
# exists as a link to another file, a named pipe or (where this user may make one) a device. Each
# is refused before any work, the linked file stays as it was, and no command waits on the pipe.
sideFileCases() {
  local side="$1"; shift
  fresh; ln -s train.csv "$side"
  expect "$side a link to another file" 1 "Refusing to write $side beside the data file: it exists and is a symbolic link" "$@"
  cmp -s train.csv "$fixtures/train.csv" || { echo "FAILED: the linked file was written"; fail=1; }
  fresh; mkfifo "$side"; expect "$side a FIFO" 1 "it exists and is a FIFO, not a regular file" "$@"
  fresh
  if mknod "$side" c 1 3 2> /dev/null; then expect "$side a device" 1 "it exists and is a character device, not a regular file" "$@"; fi
}
# asFifo <file>: the file replaced by a named pipe that nobody writes to.
asFifo() { rm -f "$1" && mkfifo "$1"; }
# combModel <model>: the model's trees replaced by three combs of 40000 leaves on its first
# feature, whose rules take billions of condition tests to combine.
combModel() {
  perl -e '
    my ($folder, $n) = ($ARGV[0], 40000);
    for my $t (0 .. 2) {
      my $text = "";
      for my $i (1 .. $n - 1) {
        $text .= sprintf("{\"weight\":1.0,\"featureIndex\":0,\"threshold\":%.6f,\"left\":{\"aggregate\":[1.0,0.0,0.0]},\"right\":",
                         ($i + $t / 3) * 20.0 / $n);
      }
      $text .= "{\"aggregate\":[0.0,1.0,0.0]}" . ("}" x ($n - 1));
      open(my $file, ">", "$folder/tree-store/comb$t.json") or die;
      print $file $text;
      close $file;
    }' "$1"
  perl -pi -e 's/"trees":\[.*\]/"trees":[{"weight":1.0,"path":"tree-store\/comb0.json"},{"weight":1.0,"path":"tree-store\/comb1.json"},{"weight":1.0,"path":"tree-store\/comb2.json"}]/' "$1/summary.json"
}

# setWeights <summary.json> <weights>: the "weight" of the summary's tree entries set in order from
# a comma-separated list, one per tree; "-" removes the member.
setWeights() {
  perl -pi -e 'BEGIN { @w = split /,/, shift @ARGV }
               s/"weight":[-0-9.e+]*,/my $w = shift @w; $w eq "-" ? "" : "\"weight\":$w,"/ge' -- "$2" "$1"
}
# prepareReductionModels: one-vs-rest-model and one-vs-one-model in the prepared folder, three
# bool sub-models each.
prepareReductionModels() {
  (cd "$base" && for reduction in one-vs-rest one-vs-one; do
     sed "s/\"reduction-strategy\": \"none\"/\"reduction-strategy\": \"$reduction\"/" tt.json > $reduction-tt.json
     prepare learn --na -o $reduction-model $reduction-tt.json
   done; rm -f prepare.log)
}
# firstSubModel <model>: the folder of its first sub-model, as the model's summary joins it.
firstSubModel() { (cd "$base" && find "$1/classifier-store" -mindepth 1 -maxdepth 1 -type d | sort | head -n 1); }
# weightCases <summary.json> <status> <tovan arguments...>: the forest of the summary with tree
# weights that sum to 0 (all 0, all absent, cancelling out). A classification forest divides each
# row's class weights by their sum, so it is refused on loading, naming the summary (status 1); a
# regression forest takes the plain mean of its trees, and a sub-model of a one-vs-rest or
# one-vs-one model adds zeros beside sub-models of weight: both read as before (status 0).
weightCases() {
  local summary="$1" status="$2"; shift 2
  local text="" how=""
  [[ " $* " == *" -e "* ]] && how=" (-e)"
  [ "$status" -eq 1 ] && text="$summary: the \"weight\" values of \"trees\" sum to 0 (an absent \"weight\" counts as 0); a forest of no total weight predicts nothing."
  for weights in 0,0,0 -,-,- 2,-1,-1; do
    fresh; setWeights "$summary" "$weights"; expect "$summary tree weights $weights$how" "$status" "$text" "$@"
  done
}
# subModelWeightCases <reduction> <tovan arguments...>: the sub-models of <reduction>-model (one-vs-rest
# or one-vs-one) with tree weights that sum to 0. A sub-model without weight adds zeros to its
# classes and the others decide, so the model reads with its first sub-model so (each weightCases
# pattern); with every sub-model so (one pattern each) it predicts nothing and is refused, naming
# its summary.
subModelWeightCases() {
  local reduction="$1"; shift
  weightCases "$(firstSubModel "$reduction-model")/summary.json" 0 "$@"
  local patterns=(0,0,0 -,-,- 2,-1,-1) i=0
  fresh
  for summary in "$reduction-model"/classifier-store/*/summary.json; do setWeights "$summary" "${patterns[i++ % 3]}"; done
  expect "$reduction-model every sub-model without tree weight" 1 "$reduction-model/summary.json: the \"weight\" values of \"trees\" sum to 0 in every $reduction sub-model (an absent \"weight\" counts as 0); a $reduction model none of whose sub-models has total weight predicts nothing." "$@"
}

# ---- data-file cases shared by the subcommands that read data. The expected statuses are given
# in the order of the cases: empty, truncated in a line, binary, text in a numerical column, a
# nominal value the metadata does not know, CRLF line ends, quoted cells, a header only, two
# columns of one name, 1e999, a number of 30 digits, nan, -inf, a byte-order mark, lone carriage
# returns as line ends, a quoted header cell holding a comma, a header name in Latin-1, a folder
# in the file's place, a cell beyond the header's that holds something, empty cells beyond the
# header's (trailing commas), a carriage return inside a header cell. The preparation commands take text as nominal, treat neither line
# ends nor quotes as errors and count the cells a short row lacks as missing, but refuse rows with
# more cells than the header (beyond empty ones), a header that names a column twice and names
# that would make their JSON files invalid; learn and predict hand every kept cell as it is to its attribute and refuse rows with
# too few or too many cells.
# dataCases <file> <numerical column> <nominal column> <21 statuses> <tovan arguments...>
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
  fresh; byteOrderMark "$file"; expect "$file with a byte-order mark" "${s[13]}" "" "$@"
  local loneCrText="" folderText=""
  [ "${s[14]}" -eq 1 ] && loneCrText="$file: its lines end with a lone carriage return (\r), which is no line end here"
  [ "${s[17]}" -eq 1 ] && folderText="Could not open file: $file: it is a folder, not a file."
  fresh; loneCr "$file"; expect "$file lone carriage-return line ends" "${s[14]}" "$loneCrText" "$@"
  fresh; commaInHeader "$file"; expect "$file quoted header cell with a comma" "${s[15]}" "" "$@"
  fresh; latin1Header "$file" "$nominal"; expect "$file header name in Latin-1" "${s[16]}" "" "$@"
  fresh; asFolder "$file"; expect "$file a folder" "${s[17]}" "$folderText" "$@"
  local tooManyText=""
  [ "${s[18]}" -eq 1 ] && tooManyText="Too many cells in line 2: $file"
  fresh; extraCell "$file"; expect "$file a cell beyond the header's" "${s[18]}" "$tooManyText" "$@"
  fresh; trailingCommas "$file"; expect "$file trailing commas" "${s[19]}" "" "$@"
  fresh; returnInHeader "$file"; expect "$file carriage return inside a header cell" "${s[20]}" "" "$@"
}
# jsonCases <file> <description of a wrong type> <pattern> <replacement> <number pattern or -> <tovan arguments...>
# A file without numbers (number pattern -) has no huge-number or NaN case.
jsonCases() {
  local file="$1" wrong="$2" pattern="$3" replacement="$4" number="$5" refusal; shift 5
  fresh; : > "$file"; expect "$file empty" 1 "is not a valid JSON" "$@"
  fresh; truncated "$file"; expect "$file truncated" 1 "is not a valid JSON" "$@"
  fresh; binary "$file"; expect "$file binary" 1 "is not a valid JSON" "$@"
  fresh; setJson "$file" "$pattern" "$replacement"; expect "$file $wrong" 1 "" "$@"
  fresh; byteOrderMark "$file"; expect "$file with a byte-order mark" 0 "" "$@"
  fresh; refusal="$file $(nulRefusal "$file")"; nulAppended "$file"
  expect "$file followed by a NUL and text" 1 "$refusal" "$@"
  fresh; loneSurrogate "$file"
  expect "$file with a lone low surrogate" 1 "$file is not a valid JSON: The surrogate pair in string is invalid." "$@"
  fresh; deepen "$file"; expect "$file nested a million levels deep" 1 "nests arrays and objects more than 64 levels" "$@"
  fresh; asFolder "$file"; expect "$file a folder" 1 "it is a folder, not a file" "$@"
  [ "$number" = - ] && return
  fresh; setJson "$file" "$number" ': 1e400'; expect "$file huge number 1e400" 1 "is not a valid JSON" "$@"
  fresh; setJson "$file" "$number" ': NaN'; expect "$file NaN literal" 1 "is not a valid JSON" "$@"
}
# modelCases <model> <tovan arguments...>: damaged and missing files of a model folder.
modelCases() {
  local model="$1" refusal; shift
  fresh; rm "$model/summary.json"; expect "$model without summary.json" 1 "Could not open file" "$@"
  fresh; rm "$model/metadata.json"; expect "$model without metadata.json" 1 "Could not open file" "$@"
  fresh; rm "$(firstTree "$model")"; expect "$model without a tree file" 1 "Could not open file" "$@"
  fresh; truncated "$(firstTree "$model")"; expect "$model truncated tree file" 1 "is not a valid JSON" "$@"
  fresh; refusal="$(nulRefusal "$(firstTree "$model")")"; nulAppended "$(firstTree "$model")"
  expect "$model tree file followed by a NUL and text" 1 "$refusal" "$@"
  fresh; refusal="$model/metadata.json $(nulRefusal "$model/metadata.json")"; nulAppended "$model/metadata.json"
  expect "$model metadata.json followed by a NUL and text" 1 "$refusal" "$@"
  fresh; binary "$model/summary.json"; expect "$model binary summary.json" 1 "is not a valid JSON" "$@"
  fresh; : > "$model/metadata.json"; expect "$model empty metadata.json" 1 "is not a valid JSON" "$@"
  fresh; setJson "$(firstTree "$model")" '"featureIndex":[0-9]*' '"featureIndex":"0"'
  expect "$model tree with a text feature index" 1 "featureIndex" "$@"
  fresh; setJson "$(firstTree "$model")" '"featureIndex":[0-9]*' '"featureIndex":99999999999999999999'
  expect "$model tree with a huge feature index" 1 "featureIndex" "$@"
  fresh; setJson "$model/summary.json" '"weight":[0-9.]*' '"weight":1e39'; expect "$model tree weight beyond a float" 1 "" "$@"
  fresh; deepen "$model/summary.json"; expect "$model summary.json nested a million levels deep" 1 "nests arrays" "$@"
  # Tree files nest as deep as their trees and have no bound; a member they do not hold is skipped.
  fresh; deepen "$(firstTree "$model")"; expect "$model tree file nested a million levels deep" 0 "" "$@"
  fresh; ln -sf "$work/binary" "$(firstTree "$model")"
  expect "$model tree file linked out of the folder" 1 "leads out of the model folder through a symbolic link" "$@"
  fresh; ln -sf "$work/binary" "$model/metadata.json"
  expect "$model metadata.json linked out of the folder" 1 "leads out of the model folder through a symbolic link" "$@"
  # A FIFO would make a reader wait for ever: every file the folder names is refused unless regular.
  fresh; asFifo "$(firstTree "$model")"; expect "$model tree file a FIFO" 1 "it is a FIFO, not a regular file" "$@"
  fresh; asFifo "$model/summary.json"; expect "$model summary.json a FIFO" 1 "it is a FIFO, not a regular file" "$@"
  fresh; asFifo "$model/metadata.json"; expect "$model metadata.json a FIFO" 1 "it is a FIFO, not a regular file" "$@"
  # Tree entries read as the format defines: a path beginning with '/' stays below the folder, an
  # entry without a weight weighs 0. A path holding a NUL is refused: it would end there.
  fresh; setJson "$model/summary.json" '"path":"tree-store' '"path":"\/tree-store'
  expect "$model tree path beginning with /" 0 "" "$@"
  fresh; setJson "$model/summary.json" '"path":"\(tree-store[^"]*\)"' '"path":"\1\\u0000\/..\/..\/elsewhere"'
  expect "$model tree path holding a NUL" 1 "\\x00/../../elsewhere\": a path cannot hold a NUL character." "$@"
  fresh; setJson "$model/summary.json" '"weight":[-0-9.e+]*,' ''; expect "$model tree entry without a weight" 0 "" "$@"
  # A path spelled with "." or empty segments is read as joined while it stays inside the folder.
  for spelling in '.\/tree-store\/' 'tree-store\/\/' 'tree-store\/.\/' '.\/\/tree-store\/.\/\/'; do
    fresh; setJson "$model/summary.json" '"path":"tree-store\/' "\"path\":\"$spelling"
    expect "$model tree path spelled ${spelling//\\/}" 0 "" "$@"
  done
  fresh; setJson "$model/summary.json" '"path":"tree-store\/' '"path":".\/..\/'"$model"'\/tree-store\/'
  expect "$model tree path ./../$model/tree-store/" 1 "\"path\" must be a relative path inside the model folder: ./../$model/tree-store/" "$@"
  fresh; setJson "$model/summary.json" '"template":\[[^]]*\]' '"template":[]'
  expect "$model template without features" 1 "\"template\" lists no input feature" "$@"
}

case "$subcommand" in
gen-metadata-settings)
  # A quoted header cell holding a comma makes one column more, whose rows are all short.
  dataCases data.csv x species "1 0 1 0 0 0 0 0 1 0 0 0 0 0 1 0 1 1 1 0 0" gen-metadata-settings -o out.json data.csv
  fresh; sed -i '3s/,[^,]*$//' data.csv; expect "data.csv a row ending before the last column" 0 "Done." \
    gen-metadata-settings -o out.json data.csv
  fresh; expect "missing data file" 105 "" gen-metadata-settings -o out.json absent.csv
  fresh; cut -d, -f1 data.csv > one.csv; expect "one column" 1 "at least two attributes" gen-metadata-settings -o out.json one.csv
  fresh; mkdir out; expect "output is a folder" 1 "Could not create/open file: out, errno:21" gen-metadata-settings -o out data.csv
  sideFileCases data-w-header.csv gen-metadata-settings --nh -o out.json data.csv
  # Cells at the edges of the numbers ("text:type of v"): minus infinity is a number and keeps v
  # numerical; plus infinity and NaN are neither numbers nor place-holders while probing.
  for edge in -inf:numerical -1e999:numerical inf:nominal 1e999:nominal nan:nominal; do
    fresh; edgeData edge.csv "${edge%%:*}"
    expect "edge.csv v holding ${edge%%:*}" 0 "Done." gen-metadata-settings -o out.json edge.csv
    jsonText out.json | grep -qF "{\"name\":\"v\",\"type\":\"${edge#*:}\"}" || { echo "FAILED: v is not ${edge#*:}"; fail=1; }
  done
  ;;
gen-metadata)
  dataCases data.csv x species "1 0 1 1 0 0 0 0 1 1 0 0 0 0 1 1 1 1 1 0 0" gen-metadata -o out.json settings.json data.csv
  # A short row counts a missing value in the columns it does not reach.
  fresh; sed -i '3s/,[^,]*$//' data.csv
  expect "data.csv a row ending before the last column" 0 "data.csv need to be sanitised !" \
    gen-metadata -o out.json settings.json data.csv
  grep -qF '"number-of-missing-values": 1' feature-stats.json || { echo "FAILED: the short row counted no missing value"; fail=1; }
  jsonCases settings.json "type not a text" '"type": "numerical"' '"type": 7' - gen-metadata -o out.json settings.json data.csv
  # Cells at the edges of the numbers in v, declared numerical ("text:missing values of v"): minus
  # infinity is a number of v, but its bounds and statistics are those of the finite numbers 2.5
  # to 100.5 (JSON holds no infinity); NaN is a place-holder; plus infinity ends the run.
  for edge in -inf:0 -1e999:0 nan:1 inf:- 1e999:-; do
    text="${edge%%:*}" missing="${edge#*:}"
    fresh; edgeData edge.csv; prepare gen-metadata-settings -o edge-settings.json edge.csv; setCell edge.csv v "$text"
    if [ "$missing" = - ]; then
      expect "edge.csv v holding $text" 1 "Can't parse value: $text" gen-metadata -o edge.json edge-settings.json edge.csv
      continue
    fi
    expect "edge.csv v holding $text" 0 "" gen-metadata -o edge.json edge-settings.json edge.csv
    jsonText edge.json | grep -qF '"name":"v","data-type":"f32","bounds":{"min":2.5,"max":100.5}' ||
      { echo "FAILED: the bounds of v in edge.json"; fail=1; }
    jsonText feature-stats.json |
      grep -qF "\"attribute-name\":\"v\",\"type\":\"numerical\",\"number-of-missing-values\":$missing,\"stats\":{\"min\":2.5,\"max\":100.5,\"mean\":51.5}" ||
      { echo "FAILED: the statistics of v in feature-stats.json"; fail=1; }
  done
  ;;
gen-settings)
  # The data files are only named in the settings, not read.
  dataCases data.csv x species "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0" gen-settings -v cv -o learn.json generated.json data.csv
  jsonCases generated.json "data type not a text" '"data-type": "u8"' '"data-type": 8' - gen-settings -v cv -o learn.json generated.json data.csv
  ;;
gen-all)
  dataCases data.csv x species "1 0 1 0 0 0 0 0 1 0 0 0 0 0 1 1 1 1 1 0 0" gen-all -v cv -o generated data.csv
  # What the run says instead of "Done." when it cannot describe the rows: every row is short of
  # the column a quoted header cell holding a comma adds, and sanitising would leave none.
  fresh; printf '"x,1",y\n1,a\n2,b\n3,a\n' > comma.csv
  expect "comma.csv quoted header cell holding a comma, named" 1 \
    "Every row of file comma.csv would be left out of its cleaned copy: of its 3 rows, 3 with too few cells." \
    gen-all -v cv -o generated comma.csv
  sideFileCases clean-data.csv gen-all -v cv -o generated data.csv
  [ ! -e generated ] || { echo "FAILED: gen-all worked before refusing its side file"; fail=1; }
  sideFileCases data-w-header.csv gen-all --nh -v cv -o generated data.csv
  sideFileCases clean-data-w-header.csv gen-all --nh -v cv -o generated data.csv
  # A header only gives metadata and statistics of columns without values.
  fresh; headerOnly data.csv
  expect "data.csv header only, described" 0 "Done." gen-all -v cv -o generated data.csv
  grep -qF '"values": []' generated/metadata.json && grep -qF '"number-of-missing-values": 0' generated/feature-stats.json ||
    { echo "FAILED: no metadata or statistics of a header-only file"; fail=1; }
  fresh; latin1Header data.csv species
  expect "data.csv header name in Latin-1, named" 1 "Line 1 of file data.csv is not UTF-8 text: a,x,flag,esp\\xe8ce,count" \
    gen-all -v cv -o generated data.csv
  ;;
sanitise)
  dataCases data.csv x species "1 0 1 0 0 0 0 0 1 0 0 0 0 0 1 1 1 1 1 0 0" sanitise settings.json feature-stats.json generated.json data.csv
  jsonCases feature-stats.json "count not a number" '"number-of-missing-values": 0' '"number-of-missing-values": "none"' \
    ': [0-9]\+' sanitise settings.json feature-stats.json generated.json data.csv
  # Every row has a missing value and the strategies remove such rows: no cleaned copy without rows.
  fresh; printf 'a,b,c\n1,?,p\nNA,y,q\n2,x,?\n' > gaps.csv
  prepare gen-metadata-settings -o gaps-settings.json gaps.csv
  prepare gen-metadata -o gaps-metadata.json gaps-settings.json gaps.csv
  expect "gaps.csv every row removed" 1 "Every row of file gaps.csv would be left out of its cleaned copy: of its 3 rows, 3 with a missing value under the remove strategy." \
    sanitise -c remove -n remove gaps-settings.json feature-stats.json gaps-metadata.json gaps.csv
  [ -z "$(find . -name 'clean-gaps.csv' -o -name '.clean-gaps.csv.*')" ] || { echo "FAILED: a cleaned copy without rows was left"; fail=1; }
  sideFileCases clean-data.csv sanitise settings.json feature-stats.json generated.json data.csv
  # Rows left out: a short row is reported, with the rows a missing value under "remove" left out.
  fresh; printf 'a,b,c\n1,?,p\nNA,y,q\n2,x,r\n3,y\n4,x,p\n' > gaps.csv
  prepare gen-metadata-settings -o gaps-settings.json gaps.csv
  prepare gen-metadata -o gaps-metadata.json gaps-settings.json gaps.csv
  expect "gaps.csv rows removed and a short row" 0 \
    "gaps.csv: 3 rows were left out of the cleaned copy: 2 with a missing value under the remove strategy, 1 with too few cells." \
    sanitise -c remove -n remove gaps-settings.json feature-stats.json gaps-metadata.json gaps.csv
  [ "$(cat clean-gaps.csv)" = "$(printf 'a,b,c\n2,x,r\n4,x,p')" ] || { echo "FAILED: clean-gaps.csv:"; cat clean-gaps.csv; fail=1; }
  # Metadata of two attributes, or of one (a column of one value is left out of it): refused
  # before any file is written.
  for few in 'a,b\n1,x\n?,y\n2,x\n:two attributes' 'a,b\n1,x\n?,x\n2,x\n:one attribute'; do
    fresh; printf "${few%:*}" > few.csv
    prepare gen-metadata-settings -o few-settings.json few.csv
    prepare gen-metadata -o few-metadata.json few-settings.json few.csv
    expect "few.csv metadata of ${few##*:}" 1 "At least two features must be considered to produce a valid dataset" \
      sanitise few-settings.json feature-stats.json few-metadata.json few.csv
    [ -z "$(find . -name 'clean-*' -o -name '.clean-*')" ] || { echo "FAILED: the refused run left files"; fail=1; }
  done
  # Cells at the edges of the numbers in v, numerical in the metadata ("text:cell written"): a
  # cleaned copy keeps minus infinity as it is and replaces plus infinity and NaN by the mean of v.
  for edge in -inf:-inf -1e999:-1e999 inf:51.000000 1e999:51.000000 nan:51.000000; do
    fresh; edgeData edge.csv
    prepare gen-metadata-settings -o edge-settings.json edge.csv
    prepare gen-metadata -o edge-metadata.json edge-settings.json edge.csv
    setCell edge.csv v "${edge%%:*}"
    expect "edge.csv v holding ${edge%%:*}" 0 "Sanitised datafile has been saved: clean-edge.csv" \
      sanitise edge-settings.json feature-stats.json edge-metadata.json edge.csv
    [ "$(sed -n 2p clean-edge.csv)" = "${edge#*:},37.25,a" ] || { echo "FAILED: clean-edge.csv row 1: $(sed -n 2p clean-edge.csv)"; fail=1; }
  done
  ;;
draw)
  jsonCases feature-stats.json "count not a number" '"number-of-missing-values": 0' '"number-of-missing-values": "none"' \
    ': [0-9]\+' draw feature-stats.json
  fresh; crlf feature-stats.json; expect "feature-stats.json CRLF line ends" 0 "" draw feature-stats.json
  schemaCase feature-stats.json '"number-of-missing-values": 0' '"number-of-missing-values": -1' "feature-stats.json negative count" \
    feature-stats-schema.json draw feature-stats.json
  ;;
learn)
  # The CRLF case passes: its carriage returns end the ignored column "count".
  dataCases train.csv x species "1 1 1 1 1 0 1 1 1 1 0 0 0 0 1 1 1 1 1 0 0" learn --na tt.json
  # Rows may end before the columns that are not kept ("flag" and "count" are ignored), not
  # before a kept one.
  fresh; sed -i '2,$s/,[^,]*$//' train.csv
  expect "train.csv rows ending before the ignored last column" 0 "Accuracy" learn --na tt.json
  fresh; sed -i '3s/,.*//' train.csv; expect "train.csv a row ending before the output" 1 "Too few cells in line 3: train.csv" learn --na tt.json
  # Bounds are judged for the kept features only; a null bound is an absent bound.
  editCase metadata.json '"min": 0,' '"min": 0.5,' "metadata.json bound of the ignored i32 count with a fraction" 0 "Accuracy" learn --na tt.json
  editCase metadata.json '"min": 0,' '"min": null,' "metadata.json null bound of the ignored count" 0 "Accuracy" learn --na tt.json
  editCase metadata.json '"max": 20.0' '"max": 20' "metadata.json integer bound of the f32 input x" 1 "such as 4.0" learn --na tt.json
  grep -qF "Bound does not fit the data type of attribute: x" <<<"$lastOutput" || { echo "FAILED: the refusal's first line"; fail=1; }
  # Bounds that a tree type's split search reads and the metadata leaves out (null or absent): refused
  # before anything is learnt, naming the attribute and the tree type, in train-and-test and
  # cross-validation alike. Regression trees draw within the node's own values and need none.
  xMaxNull() { setJson metadata.json '"max": 20.0' '"max": null'; }
  xWithoutBounds() { perl -0pi -e 's/,\s*"bounds": \{\s*"min": 0.0,\s*"max": 20.0\s*\}//' metadata.json; }
  xWithoutMin() { perl -0pi -e 's/"min": 0.0,\s*("max": 20.0)/$1/' metadata.json; }
  crossValidation() { setJson tt.json '"type": "TT"' '"type": "CV", "number-of-runs": 1, "number-of-partitions": 2'; }
  for case in "GreedyNarrow1D|ClassicForest|xMaxNull|x\" has no \"max\"" \
              "GreedyNarrowH1D|SimpleForest|xWithoutBounds crossValidation|x\" has no bounds" \
              "RdGreedy1D|EaForest|xWithoutMin|x\" has no \"min\"" \
              "SimpleTreeGrower|CascadeForest|xMaxNull crossValidation|x\" has no \"max\"" \
              "DistTreeGrower|MctsForest|xWithoutBounds|x\" has no bounds"; do
    IFS='|' read -r tree forest edits missing <<<"$case"
    fresh; setJson tt.json '"GreedyNarrow1D"' "\"$tree\""; setJson tt.json '"ClassicForest"' "\"$forest\""
    for edit in $edits; do $edit; done
    expect "metadata.json $edits, $tree in $forest" 1 \
      "Attribute \"$missing: tree type \"$tree\" needs its \"min\" and \"max\" in the metadata." learn --na tt.json
    absentText "metadata.json $edits, $tree in $forest" "Timer("
  done
  # A forest that grows its own kind of trees says itself what it needs; an unknown tree type is
  # reported as such.
  fresh; setJson tt.json '"ClassicForest"' '"PsoForest"'; xMaxNull
  expect "metadata.json xMaxNull, PsoForest" 1 \
    "PsoForest needs the bounds of every numerical input feature; the metadata gives none for: x" learn --na tt.json
  fresh; setJson tt.json '"GreedyNarrow1D"' '"NoTree"'; xMaxNull
  expect "metadata.json xMaxNull, an unknown tree type" 1 "Unknown tree grower settings: NoTree" learn --na tt.json
  # Only the bounds of kept inputs count: "a" is no column of the train-and-test files.
  fresh; perl -0pi -e 's/"min": 0.0,\s*"max": 1.0/"max": null/' metadata.json
  expect "metadata.json a without bounds, not in the data" 0 "Accuracy" learn --na tt.json
  expect "metadata.json regression input a without bounds" 0 "" learn --na regression-tt.json
  jsonCases tt.json "number of trees as text" '"number-of-trees": 3' '"number-of-trees": "3"' ': [0-9.]\+' learn --na tt.json
  jsonCases metadata.json "bounds as text" '"min": 0.0' '"min": "0"' ': [0-9.]\+' learn --na tt.json
  # Schema refusals of the settings and of the metadata.
  schemaCase tt.json '"number-of-trees": 3' '"number-of-trees": 2.5' "tt.json number of trees 2.5" \
    settings-schema.json learn --na tt.json
  schemaCase tt.json '"max-depth": 16' '"max-depth": "16"' "tt.json max depth as text" settings-schema.json learn --na tt.json
  schemaCase tt.json '"feature-proportion": 1.0,' '' "tt.json without a feature proportion" \
    settings-schema.json learn --na tt.json
  schemaCase metadata.json '"min": 0.0' '"min": "0"' "metadata.json a bound as text, its one line" \
    metadata-schema.json learn --na tt.json
  fresh; crlf tt.json; expect "tt.json CRLF line ends" 0 "Accuracy" learn --na tt.json
  fresh; setJson tt.json '"number-of-trees": 3' '"number-of-trees": 3, "number-of-trees": 0'
  expect "tt.json duplicate member names" 1 'tt.json: an object names the member "number-of-trees" twice' learn --na tt.json
  fresh; setJson tt.json '"number-of-trees": 3' '"number-of-trees": 18446744073709551616'
  expect "tt.json number of trees beyond 64 bits" 1 "" learn --na tt.json
  # Settings that leave a tree no row, or a forest that no memory holds: refused before anything
  # grows, naming the member. A feature proportion that selects no feature grows one-leaf trees.
  fresh; setJson tt.json '"sampling-proportion": 1.0' '"sampling-proportion": 0'
  expect "tt.json sampling proportion 0" 1 'member "sampling-proportion" is 0' learn --na -o new-model tt.json
  fresh; setJson tt.json '"sampling-proportion": 1.0,' ''
  expect "tt.json sampling proportion absent" 1 'member "sampling-proportion" is 0' learn --na tt.json
  fresh; setJson tt.json '"sampling-proportion": 1.0' '"sampling-proportion": 1e-9'
  expect "tt.json sampling proportion 1e-9" 1 'member "sampling-proportion" is 1e-09' learn --na tt.json
  fresh; setJson tt.json '"feature-proportion": 1.0' '"feature-proportion": 1e-300'
  expect "tt.json feature proportion 1e-300" 0 "Accuracy" learn --na tt.json
  fresh; setJson tt.json '"ClassicForest"' '"CalibratedFG"'
  expect "tt.json out-of-bag share 0 (CalibratedFG)" 1 'member "oob-proportion" is 0' learn --na tt.json
  fresh; setJson tt.json '"number-of-trees": 3' '"number-of-trees": 18446744073709551615'
  expect "tt.json number of trees 2^64 - 1" 1 'member "number-of-trees" is 18446744073709551615' learn --na tt.json
  fresh; setJson tt.json '"ClassicForest"' '"PsoForest"'
  expect "tt.json PsoForest with a model folder" 1 "ClassifierToJson: Unknown classifier." learn --na -o new-model tt.json
  [ ! -e new-model ] || { echo "FAILED: a model without a folder form left a model folder"; fail=1; }
  # Minus infinity in a numerical input is a very small value, below the bounds: the tree types
  # whose thresholds come from bins between the bounds, from draws between the node's values or
  # from histograms ("tree:forest:mode:output") learn on it, and their models predict it.
  for learner in GreedyNarrow1D:ClassicForest:classification:c RdGreedy1D:ClassicForest:classification:c \
                 GreedyNarrowH1D:ClassicForest:classification:c RdGreedyReg1D:SimpleRegForest:regression:w; do
    IFS=: read -r tree forest mode output <<<"$learner"
    fresh; edgeData edge.csv -inf; prepare gen-all -v cv -o generated edge.csv
    sed -e "s/\"GreedyNarrow1D\"/\"$tree\"/" -e "s/\"ClassicForest\"/\"$forest\"/" -e "s/\"classification\"/\"$mode\"/" \
        -e "s/\"output-feature\": \"c\"/\"output-feature\": \"$output\"/" -e 's/"number-of-trees": 100/"number-of-trees": 3/' \
        -e 's/"desired-leaf-size": 64/"desired-leaf-size": 1/' generated/settings.json > generated/edge.json
    expect "edge.csv v holding -inf, $tree" 0 "Average" learn --na -o edge-model generated/edge.json
    # A hold-out partition that the random folds leave without a class prints "nan" on that class's
    # line, as it should; any other "nan" would come from the infinity.
    [ -z "$(grep -F nan <<<"$lastOutput" | grep -vE '^\[[0-9:]+\] +[ab] +0 +0 +nan *$')" ] ||
      { echo "FAILED (edge.csv v holding -inf, $tree): unexpected text: nan"; fail=1; }
    expect "edge.csv v holding -inf, $tree, predicted" 0 "Predictions have been saved to: edge-out.csv" \
      predict -o edge-out.csv edge-model edge.csv
  done
  # Regression targets (the output "x" of regression-tt.json): NaN, the infinities and magnitudes
  # beyond 1e19 are refused as the data is read, training or testing file, f32 or f64, naming the
  # file, the line and the column; 1e19 is learnt and saved. 1e39 is an infinity in f32 and finite
  # in f64. "inf" and "1e999" never read as numbers. CV: the same file read for cross-validation.
  # regressionTargetCase <cell> <file> <type> <validation> <status>
  regressionTargetCase() {
    local cell="$1" file="$2" type="$3" validation="$4" status="$5" text=""
    fresh; setCell "$file" x "$cell"
    [ "$type" = f64 ] && perl -0pi -e 's/("name": "x",\s*"data-type": )"f32"/$1"f64"/' metadata.json
    [ "$validation" = CV ] &&
      perl -0pi -e 's/"type": "TT",\s*"testing-dataset": \{[^}]*\}/"type": "CV", "number-of-runs": 1, "number-of-partitions": 2/' regression-tt.json
    local first="Regression targets must be finite and of magnitude at most 1e19: $cell"
    [ "$status" -eq 1 ] && text="File $file, line 2, feature \"x\"."
    case "$cell" in inf | 1e999)
      first="Could not parse data value: $cell"
      text="File $file, line 2, feature \"x\": the value does not read as a number of the data type $type." ;;
    esac
    expect "$file regression target $cell, $type, $validation" "$status" "$text" learn -o new-model regression-tt.json
    # The message's first line says what is wrong with the cell: a target out of range parses as
    # a number, so no parse failure is claimed for it.
    [ "$status" -eq 1 ] && [ "$(lastLines 2 "$lastOutput" | head -n 1)" != "$first" ] &&
      { echo "FAILED: the refusal of $cell does not begin with: $first"; fail=1; }
    [ "$status" -eq 1 ] && [ -e new-model ] && { echo "FAILED: a refused run left a model folder"; fail=1; }
    [ "$status" -eq 0 ] && [ ! -e new-model/summary.json ] && { echo "FAILED: target $cell left no model"; fail=1; }
    return 0
  }
  for target in "nan data.csv f32 TT 1" "-inf data.csv f32 TT 1" "-1e999 data.csv f32 TT 1" "inf data.csv f32 TT 1" \
      "1e999 test.csv f32 TT 1" "1e39 data.csv f32 TT 1" "1.0000001e19 data.csv f32 TT 1" "-2e19 test.csv f32 TT 1" \
      "nan data.csv f32 CV 1" "1e39 data.csv f64 TT 1" "-1e300 test.csv f64 TT 1" "1e19 data.csv f32 TT 0" \
      "-1e19 data.csv f64 TT 0" "1e19 test.csv f64 TT 0"; do
    regressionTargetCase $target
  done
  ;;
predict)
  # The model reads "x" only: the unknown value in "species" is never parsed, and the line cut in
  # "species" by the truncation is read.
  dataCases data.csv x species "1 0 1 1 0 0 1 1 1 1 0 0 0 0 1 1 0 1 1 0 0" predict -o out.csv model data.csv
  # A decimal comma shifts every value one column: refused, not predicted a column off.
  fresh; sed -i '2s/^0\.00/0,00/' data.csv
  expect "data.csv a decimal comma" 1 "Too many cells in line 2: data.csv" predict -o out.csv model data.csv
  [ ! -e out.csv ] || { echo "FAILED: predictions of shifted rows were written"; fail=1; }
  fresh; sed -i '2,$s/^\([^,]*,[^,]*\),.*/\1/' data.csv
  expect "data.csv rows ending after x, the model's only input" 0 "" predict -o out.csv model data.csv
  modelCases model predict -o out.csv model data.csv
  modelCases regression-model predict -o out.csv regression-model data.csv
  fresh; expect "empty model folder" 1 "" predict -o out.csv empty-model data.csv
  # Tree weights that sum to 0, in forests, and in one or every sub-model of one-vs-rest and one-vs-one.
  prepareReductionModels
  for explain in "" -e; do
    weightCases model/summary.json 1 predict $explain -o out.csv model data.csv
  done
  weightCases value-model/summary.json 1 predict -o out.csv value-model data.csv
  weightCases regression-model/summary.json 0 predict -o out.csv regression-model data.csv
  for reduction in one-vs-rest one-vs-one; do
    subModelWeightCases $reduction predict -o out.csv $reduction-model data.csv
  done
  # A negative total is a total: each class weight over it is a share.
  fresh; setWeights model/summary.json -1,-1,-1
  expect "model tree weights -1,-1,-1" 0 "" predict -o out.csv model data.csv
  ! grep -qiE 'nan|inf' out.csv || { echo "FAILED: shares of a negative total:"; head -n 3 out.csv; fail=1; }
  # Sub-model paths spelled with "." or empty segments are read as joined.
  for spelling in '.\/classifier-store\/' 'classifier-store\/\/' 'classifier-store\/.\/'; do
    fresh; setJson one-vs-rest-model/summary.json '"classifier-store\/' "\"$spelling"
    expect "one-vs-rest-model sub-model path spelled ${spelling//\\/}" 0 "" predict -o out.csv one-vs-rest-model data.csv
  done
  fresh; setJson one-vs-one-model/summary.json '"\(classifier-store\/[^"]*\)"' '"\1\/"'
  expect "one-vs-one-model sub-model path ending in /" 0 "" predict -o out.csv one-vs-one-model data.csv
  # Leaf class weights that are negative, or sum beyond the float range, never reach the output.
  fresh; perl -pi -e 's/"aggregate":\[[-0-9.e+]*/"aggregate":[-1e30/g' model/tree-store/*.json
  expect "model leaf with a negative class weight" 1 "a leaf's \"aggregate\" holds a negative class weight: -1e30" \
    predict -o out.csv model data.csv
  fresh; perl -pi -e 's/"aggregate":\[[-0-9.e+]*/"aggregate":[3e38/g' model/tree-store/*.json
  expect "model leaves whose class weights sum beyond a float" 1 "The class weights of a row sum beyond the range of a float" \
    predict -o out.csv model data.csv
  [ ! -e out.csv ] || { echo "FAILED: predictions of a damaged model were written"; fail=1; }
  # An output that cannot be written is found before the model is loaded.
  fresh; expect "output in a missing folder" 1 "Could not create/open file: nodir/p.csv, errno:2" predict -o nodir/p.csv model data.csv
  # Value forests: labels checked as stored (no wrapping into u8), and a forest without trees.
  for label in 256 65536 4294967298 -1; do
    fresh; perl -pi -e "s/\"value\":[0-9]+/\"value\":$label/" "$(firstTree value-model)"
    expect "value-model leaf label $label" 1 "a leaf's \"value\" $label is not a label of the model" predict -o out.csv value-model data.csv
  done
  fresh; setJson value-model/summary.json '"trees":\[.*\]' '"trees":[]'
  expect "value-model without trees" 1 "a forest needs at least one tree" predict -o out.csv value-model data.csv
  # Regression tree files read absent members as the format defines (a confidence score of 0).
  fresh; perl -pi -e 's/,"confidenceScore":[-0-9.e+]*//' "$(firstTree regression-model)"
  expect "regression-model leaves without confidence scores" 0 "" predict -o out.csv regression-model data.csv
  ;;
verify)
  fresh; expect "valid model" 0 "" verify model
  modelCases model verify model
  prepareReductionModels
  weightCases model/summary.json 1 verify model
  for reduction in one-vs-rest one-vs-one; do subModelWeightCases $reduction verify $reduction-model; done
  fresh; combModel model
  expect "forest whose rules would take 4.8e9 condition tests to combine" 1 \
    "Verification stopped at tree 2 of 3: combining it with the 40000 rules so far would take the verification past 1073741824 condition tests" verify model
  ;;
gen-gridsearch-settings)
  fresh; expect "mode c" 0 "" gen-gridsearch-settings -m c -o grid-c/grid.json
  fresh; expect "mode r" 0 "" gen-gridsearch-settings -m r -o grid-r/grid.json
  fresh; expect "unknown mode" 1 "" gen-gridsearch-settings -m x -o grid-x/grid.json
  fresh; mkdir taken; expect "output is a folder" 1 "Could not create/open file: taken, errno:21" gen-gridsearch-settings -m c -o taken
  ;;
gridsearch)
  fresh; expect "valid grid" 0 "Grid search completed." gridsearch --na -o results grid.json tt.json
  jsonCases grid.json "number of trees as text" '"number-of-trees": \[2\]' '"number-of-trees": ["2"]' ': \[8\]' \
    gridsearch --na -o results grid.json tt.json
  jsonCases tt.json "validation type not a text" '"type": "TT"' '"type": 2' ': [0-9.]\+' gridsearch --na -o results grid.json tt.json
  fresh; crlf grid.json; expect "grid.json CRLF line ends" 0 "Grid search completed." gridsearch --na -o results grid.json tt.json
  # A mode no learner knows ends in the first point's experiment.
  fresh; setJson grid.json '"mode": "classification"' '"mode": "Classification"'
  expect "grid.json unknown mode" 1 "Unknown learning mode:Classification" gridsearch --na -o results grid.json tt.json
  # A resumed search runs no finished point, whatever its proportions.
  fresh; setJson grid.json '"sampling-proportion": \[1\]' '"sampling-proportion": [0.3, 0.57]'
  timeout "$bound" "$tovan" gridsearch --na -o results grid.json tt.json > /dev/null 2>&1
  expect "grid.json proportions 0.3 and 0.57, resumed" 0 "Grid search completed." gridsearch --na -c -o results grid.json tt.json
  grep -q "Running experiment" <<<"$(timeout "$bound" "$tovan" gridsearch --na -c -o results grid.json tt.json 2>&1)" &&
    { echo "FAILED: a resumed search ran a finished point again"; fail=1; }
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
