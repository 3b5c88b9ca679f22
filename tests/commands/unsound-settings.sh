#!/usr/bin/env bash
# Learner settings that cannot produce a sound run, on the shipped iris example (20 trees) and the
# servo regression example: each is refused before anything is grown, with a message naming the
# member, and `learn -o` leaves no model behind. Absent members read as 0 first (an absent
# "sampling-proportion" is refused like 0; absent "max-depth" and "desired-leaf-size" run), and an
# unknown tree type is reported before an absent member.
# Usage: unsound-settings.sh <tovan> <build-dir> <examples-dir>
set -u
tovan="$(realpath "$1")"; build="$(realpath "$2")"; examples="$(realpath "$3")"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -r "$build/json-schemata" "$work/"
cp "$examples"/iris/iris*.csv "$examples"/iris/iris-metadata.json "$examples"/servo-regression/servo* "$work/"
cd "$work"
source "$here/steps.sh"
sed -e 's/"number-of-trees": 100/"number-of-trees": 20/' "$examples/iris/iris-tt-settings.json" > iris.json
sed -e 's/"number-of-trees": 100/"number-of-trees": 5/' "$examples/servo-regression/servo-cv-settings.json" > servo.json

# settings <base> <out> <sed expression>...: a copy of a settings file with the members changed.
settings() {
  local base="$1" out="$2"; shift 2
  local expressions=()
  for e in "$@"; do expressions+=(-e "$e"); done
  sed "${expressions[@]}" "$base" > "$out"
}
# refused <settings> <text>...: learn -o ends with status 1 and every text, grows nothing and
# leaves no model.
refused() {
  local file="$1"; shift
  rm -rf model
  run 1 learn -o model "$file"
  for text in "$@"; do expect "$text"; done
  absent "Accuracy"
  absent "Average MSE"
  absent "Saving"
  check "no model after $file" test ! -e model
}

forest='learner-settings/grower-settings/forest-settings: member '
tree='learner-settings/grower-settings/tree-settings: member '
noRow='so the trees would have no row to grow on. Give a proportion above 0 (1 or more keeps every row).'

# A sampling proportion of 0, absent or too small for the 120 training rows; the forest types of
# each kind (around a tree grower, growing their own trees, wrapping a tree grower, with an
# out-of-bag share) take the same check.
for type in ClassicForest SimpleValueForest CalibratedFG PsoForest MctsForest; do
  settings iris.json zero.json "s/\"ClassicForest\"/\"$type\"/" 's/"sampling-proportion": 1.0/"sampling-proportion": 0/'
  refused zero.json "$forest\"sampling-proportion\" is 0: each tree of \"$type\" would draw no row"
done
settings iris.json absent.json '/"sampling-proportion"/d'
refused absent.json "$forest\"sampling-proportion\" is 0: each tree of \"ClassicForest\" would draw no row (an absent member reads as 0), $noRow"
settings iris.json tiny.json 's/"sampling-proportion": 1.0/"sampling-proportion": 1e-9/'
refused tiny.json "$forest\"sampling-proportion\" is 1e-09: each tree of \"ClassicForest\" would draw on average 1.2e-07 of the 120 training rows, $noRow"

# A feature proportion that selects no feature.
for proportion in 0.0 1e-300; do
  settings iris.json features.json "s/\"feature-proportion\": \"sqrt\"/\"feature-proportion\": $proportion/"
  refused features.json "$tree\"feature-proportion\" leaves the trees no feature to split on: it selects none of the 4 input features at a node."
done

# Out-of-bag shares that leave the trees of "CalibratedFG" no row.
for share in 1 2; do
  settings iris.json oob.json 's/"ClassicForest"/"CalibratedFG"/' "s/\"oob-proportion\": 0.05/\"oob-proportion\": $share/"
  refused oob.json "$forest\"oob-proportion\" is $share: each tree of \"CalibratedFG\" grows on the rows outside its out-of-bag share, and this share leaves it none."
done

# Tree counts whose smallest forest cannot fit in any machine's memory.
for count in 1000000000000 18446744073709551615; do
  settings iris.json trees.json "s/\"number-of-trees\": 20/\"number-of-trees\": $count/"
  refused trees.json "$forest\"number-of-trees\" is $count: even trees of a single leaf would take " \
    " MiB of memory this process can use."
done

# An unknown tree type is reported before an absent member, which reads as 0.
settings iris.json unknown.json 's/"GreedyNarrow1D"/"NoTree"/' '/"number-of-trees"/d' '/"sampling-proportion"/d'
refused unknown.json "Unknown tree grower settings: NoTree"
absent "number-of-trees"
absent "sampling-proportion"
# Absent "max-depth" and "desired-leaf-size" read as 0: trees of one leaf, a sound run.
perl -0pe 's/"max-depth": 64,\s*//; s/,\s*"desired-leaf-size": 1//' iris.json > depth.json
run 0 learn depth.json
expect "Accuracy"

# Regression: a sampling proportion of 0 for "SimpleRegForest", out-of-bag shares of 1 and more for
# "SimpleOOBRegForest".
settings servo.json servo-zero.json 's/"sampling-proportion": 1.0/"sampling-proportion": 0.0/'
refused servo-zero.json "$forest\"sampling-proportion\" is 0: each tree of \"SimpleRegForest\" would draw no row"
for share in 1 2; do
  settings servo.json servo-oob.json 's/"SimpleRegForest"/"SimpleOOBRegForest"/' \
    "s/\"oob-proportion\": 0.05/\"oob-proportion\": $share/"
  refused servo-oob.json "$forest\"oob-proportion\" is $share: each tree of \"SimpleOOBRegForest\" grows on the rows outside its out-of-bag share"
done
exit "$fail"
