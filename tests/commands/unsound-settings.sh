#!/usr/bin/env bash
# Learner settings that cannot produce a sound run, on the shipped iris example (20 trees) and the
# servo regression example: each is refused before any data is read (or, where the refusal needs
# the number of training rows, right after), with a message naming the member and its value, and
# `learn -o` leaves no model behind; a grid search refuses such a point before its first point runs.
# Absent members read as 0 first (an absent "sampling-proportion" is refused like 0; absent
# "max-depth" and "desired-leaf-size" run), and an unknown tree type is reported before an absent
# member. Settings whose model is plain but
# sound are built: a feature proportion that selects no feature grows trees of one leaf, and
# "CalibratedFG" with an out-of-bag share of 1 refills one-leaf trees from every training row.
# Usage: unsound-settings.sh <tovan> <build-dir> <examples-dir>
set -u
tovan="$(realpath "$1")"; build="$(realpath "$2")"; examples="$(realpath "$3")"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/steps.sh"
enterScratch "$build" "$examples"/iris/iris*.csv "$examples"/iris/iris-metadata.json "$examples"/servo-regression/servo*
sed -e 's/"number-of-trees": 100/"number-of-trees": 20/' "$examples/iris/iris-tt-settings.json" > iris.json
sed -e 's/"number-of-trees": 100/"number-of-trees": 5/' "$examples/servo-regression/servo-cv-settings.json" > servo.json

# settings <base> <out> <sed expression>...: a copy of a settings file with the members changed.
settings() {
  local base="$1" out="$2"; shift 2
  local expressions=()
  for e in "$@"; do expressions+=(-e "$e"); done
  sed "${expressions[@]}" "$base" > "$out"
}
# refusedAfter <stage> <settings> <text>...: learn -o ends with status 1 and every text, grows
# nothing and leaves no model. The refusal comes before any data is read (stage "settings"), once
# the data is read but before anything grows ("data": it needs the number of training rows), or
# where the learner is made (stage "growing").
refusedAfter() {
  local stage="$1" file="$2"; shift 2
  rm -rf model
  run 1 learn -o model "$file"
  for text in "$@"; do expect "$text"; done
  [ "$stage" = settings ] && absent "instances have been loaded"
  [ "$stage" = growing ] || absent "Timer("
  absent "Accuracy"
  absent "Average MSE"
  absent "Saving"
  check "no model after $file" test ! -e model
}
refused() { refusedAfter settings "$@"; }

# built <settings> <data> <text>...: learn -o ends with status 0 and every text, and the saved model
# predicts on <data>.
built() {
  local file="$1" data="$2"; shift 2
  rm -rf model predictions.csv
  run 0 learn -o model "$file"
  for text in "$@"; do expect "$text"; done
  run 0 predict -o predictions.csv model "$data"
  check "predictions of the model of $file" test -s predictions.csv
}
# Whether every tree of the saved model is a single leaf: no node names a feature.
oneLeafTrees() { ! grep -rq '"featureIndex"' model/tree-store; }

forest='learner-settings/grower-settings/forest-settings: member '
tree='learner-settings/grower-settings/tree-settings: member '
noRow='so the trees would have no row to grow on. Give a proportion above 0 (1 or more keeps every row).'

# A sampling proportion of 0, absent or too small for the 120 training rows; the forest types of
# each kind (around a tree grower, growing their own trees, wrapping a tree grower) take the same
# check.
for type in ClassicForest SimpleValueForest PsoForest MctsForest; do
  settings iris.json zero.json "s/\"ClassicForest\"/\"$type\"/" 's/"sampling-proportion": 1.0/"sampling-proportion": 0/'
  refused zero.json "$forest\"sampling-proportion\" is 0: each tree of \"$type\" would draw no row"
done
settings iris.json absent.json '/"sampling-proportion"/d'
refused absent.json "$forest\"sampling-proportion\" is 0: each tree of \"ClassicForest\" would draw no row (an absent member reads as 0), $noRow"
settings iris.json tiny.json 's/"sampling-proportion": 1.0/"sampling-proportion": 1e-9/'
refusedAfter data tiny.json "$forest\"sampling-proportion\" is 1e-09: each tree of \"ClassicForest\" would draw on average 1.2e-07 of the 120 training rows, $noRow"
settings iris.json underflow.json 's/"sampling-proportion": 1.0/"sampling-proportion": 1e-300/'
refused underflow.json "$forest\"sampling-proportion\" is 1e-300 (0 in single precision): each tree of \"ClassicForest\" would draw no row, $noRow"

# A feature proportion that selects no feature (0, 1e-300 which is 0 in single precision, "log" and
# "log2" of one feature, the others ignored): trees of one leaf, which predict.
for proportion in 0.0 1e-300 '"log"' '"log2"'; do
  settings iris.json features.json "s/\"feature-proportion\": \"sqrt\"/\"feature-proportion\": $proportion/" \
    's/"ignored-features": \[\]/"ignored-features": ["Sepal.Width", "Petal.Length", "Petal.Width"]/'
  built features.json iris-test.csv "Accuracy"
  check "one-leaf trees at feature proportion $proportion" oneLeafTrees
done

# "CalibratedFG" with an out-of-bag share of 1 or more and a sampling proportion of 0: every row
# calibrates, the trees grow on none and are one leaf, which holds the class weights of the 120
# training rows (40 of each class).
for share in 1 2; do
  settings iris.json calibrated.json 's/"ClassicForest"/"CalibratedFG"/' "s/\"oob-proportion\": 0.05/\"oob-proportion\": $share/" \
    's/"sampling-proportion": 1.0/"sampling-proportion": 0/'
  built calibrated.json iris-test.csv "Accuracy"
  leaves="$(cat model/tree-store/*.json | tr -d ' \n' | sed 's/}/}\n/g' | sort -u)"
  check "every tree one leaf of the training class weights (share $share): $leaves" test "$leaves" = '{"aggregate":[40.0,40.0,40.0]}'
done
# An out-of-bag share of 0 leaves every leaf of "CalibratedFG" without weight.
for share in 0 1e-300; do
  settings iris.json calibrated.json 's/"ClassicForest"/"CalibratedFG"/' "s/\"oob-proportion\": 0.05/\"oob-proportion\": $share/"
  refused calibrated.json "$forest\"oob-proportion\" is $share" "each tree of \"CalibratedFG\" takes the weights of its leaves from the rows of its out-of-bag share, and this share would hold no row"
done

# Values that cannot work, named with what they are.
settings iris.json no-trees.json 's/"number-of-trees": 20/"number-of-trees": 0/'
refused no-trees.json "$forest\"number-of-trees\" is 0: a forest without trees has nothing to predict with. Give 1 or more"
for member in sampling-proportion oob-proportion; do
  settings iris.json negative.json "s/\"$member\": [0-9.]*/\"$member\": -0.5/"
  refused negative.json "$forest\"$member\" is negative (-0.5): a share of the rows cannot be below 0. Give 0 or more."
done
settings iris.json negative.json 's/"feature-proportion": "sqrt"/"feature-proportion": -1e-300/'
refused negative.json "$tree\"feature-proportion\" is negative (-1e-300): a share of the input features cannot be below 0."

# A problem without input features (every input ignored).
settings iris.json no-inputs.json \
  's/"ignored-features": \[\]/"ignored-features": ["Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"]/'
refused no-inputs.json "The learning problem has no input features."

# Tree counts whose smallest forest cannot fit in any machine's memory.
for count in 1000000000000 18446744073709551615; do
  settings iris.json trees.json "s/\"number-of-trees\": 20/\"number-of-trees\": $count/"
  refused trees.json "$forest\"number-of-trees\" is $count: even trees of a single leaf would take " \
    " MiB of memory this process can use."
done

# An unknown tree type is reported before an absent member, which reads as 0.
settings iris.json unknown.json 's/"GreedyNarrow1D"/"NoTree"/' '/"number-of-trees"/d' '/"sampling-proportion"/d'
refusedAfter growing unknown.json "Unknown tree grower settings: NoTree"
absent "number-of-trees"
absent "sampling-proportion"
# Absent "max-depth" and "desired-leaf-size" read as 0: trees of one leaf, a sound run.
perl -0pe 's/"max-depth": 64,\s*//; s/,\s*"desired-leaf-size": 1//' iris.json > depth.json
run 0 learn depth.json
expect "Accuracy"

# Regression: a feature proportion that selects no feature grows one-leaf trees; no trees, negative
# proportions, a sampling proportion of 0 for "SimpleRegForest" and out-of-bag shares of 1 and more
# for "SimpleOOBRegForest" are refused.
for proportion in 0.0 '"log2"'; do
  settings servo.json servo-features.json "s/\"feature-proportion\": 1.0/\"feature-proportion\": $proportion/" \
    's/"ignored-features": \[\]/"ignored-features": ["Motor", "Screw", "Pgain"]/'
  built servo-features.json servo.csv "Average MSE"
  check "one-leaf regression trees at feature proportion $proportion" oneLeafTrees
done
settings servo.json servo-no-trees.json 's/"number-of-trees": 5/"number-of-trees": 0/'
refused servo-no-trees.json "$forest\"number-of-trees\" is 0: a forest without trees has nothing to predict with."
settings servo.json servo-negative.json 's/"oob-proportion": 0.05/"oob-proportion": -2/'
refused servo-negative.json "$forest\"oob-proportion\" is negative (-2): a share of the rows cannot be below 0."
settings servo.json servo-zero.json 's/"sampling-proportion": 1.0/"sampling-proportion": 0.0/'
refused servo-zero.json "$forest\"sampling-proportion\" is 0: each tree of \"SimpleRegForest\" would draw no row"
for share in 1 2; do
  settings servo.json servo-oob.json 's/"SimpleRegForest"/"SimpleOOBRegForest"/' \
    "s/\"oob-proportion\": 0.05/\"oob-proportion\": $share/"
  refused servo-oob.json "$forest\"oob-proportion\" is $share: each tree of \"SimpleOOBRegForest\" grows on the rows outside its out-of-bag share"
done

# A grid search judges every point on every data-set settings file before the first point runs: a
# point that cannot work after a sound one ends the search before the first point's folder exists.
gridCase() { # <data-set settings> <grid members> <text>
  rm -rf points
  echo "{$2, \"reduction-strategy\": [\"none\"], \"max-depth\": [8], \"desired-leaf-size\": [1]}" > grid.json
  run 1 gridsearch -o points grid.json "$1"
  expect "$3"
  absent "Running experiment"
  absent "Timer("
  check "no point ran before the refusal of $2" test ! -e points/batch1
}
gridCase iris.json '"mode": "classification", "forest-type": ["ClassicForest"], "number-of-trees": [5, 0],
  "sampling-proportion": [1], "oob-proportion": [0.05], "tree-type": ["GreedyNarrow1D"], "feature-proportion": ["sqrt"]' \
  "$forest\"number-of-trees\" is 0: a forest without trees has nothing to predict with."
gridCase servo.json '"mode": "regression", "forest-type": ["SimpleOOBRegForest"], "number-of-trees": [5],
  "sampling-proportion": [1], "oob-proportion": [0.05, 1], "tree-type": ["RdGreedyReg1D"], "feature-proportion": [1]' \
  "$forest\"oob-proportion\" is 1: each tree of \"SimpleOOBRegForest\" grows on the rows outside its out-of-bag share"

# A forest whose tree weights sum to 0: "AdaBoostForest" of one-leaf trees on two setosa and two
# versicolor rows (an output of type bool) misclassifies exactly half the weight in every round,
# which weighs every tree 0. It is refused once grown, before it is evaluated or saved: in
# train-and-test, and as the overall model after cross-validation, whose leave-one-out folds (two
# rows of one class and one of the other) weigh their trees ln 2 and are reported.
{ head -n 1 iris.csv; sed -n '2,3p;52,53p' iris.csv; } > four.csv
perl -0pe 's/"data-type": "u8"/"data-type": "bool"/; s/,\s*"virginica"//' iris-metadata.json > four-metadata.json
settings iris.json boost.json 's/"ClassicForest"/"AdaBoostForest"/' 's/"number-of-trees": 20/"number-of-trees": 3/' \
  's/"feature-proportion": "sqrt"/"feature-proportion": 0/' 's/iris-metadata.json/four-metadata.json/' \
  's/iris-train.csv/four.csv/' 's/iris-test.csv/four.csv/'
# asCrossValidation <settings> <out>: the settings with one run of 4-fold cross-validation in place
# of train-and-test.
asCrossValidation() {
  perl -0pe 's/"type": "TT",\s*"testing-dataset": \{[^}]*\}/"type": "CV", "number-of-runs": 1, "number-of-partitions": 4/' \
    "$1" > "$2"
}
asCrossValidation boost.json boost-cv.json
noWeight='AdaBoostForest: the "weight" values of "trees" sum to 0 (an absent "weight" counts as 0); a forest of no total weight predicts nothing.'
# boostCase <status> <settings> <learn options>...: learn ends with the status, names the forest
# without weight when it fails, and saves no model then.
boostCase() {
  local status="$1" file="$2"; shift 2
  rm -rf model
  run "$status" learn "$@" "$file"
  if [ "$status" -eq 1 ]; then
    expect "$noWeight"
    absent "Saving"
    check "no model after $file $*" test ! -e model
  else
    absent "$noWeight"
  fi
}
for options in "" "-o model"; do
  boostCase 1 boost.json $options
  absent "Accuracy"
done
boostCase 0 boost-cv.json
expect "Average accuracy"
boostCase 1 boost-cv.json -o model
expect "Average accuracy"

# One-vs-rest and one-vs-one add their sub-models' raw class weights, so a sub-model whose tree
# weights sum to 0 adds zeros and the others decide; only a reduction none of whose sub-models has
# weight predicts nothing. Rows of one and the same measurements give one-leaf trees whatever is
# drawn, and an "AdaBoostForest" sub-model (16 trees) weighs its trees 0 exactly when its two sides
# weigh alike. Setosa, setosa, versicolor, virginica leave setosa against the rest (2:2) and the pair
# virginica/versicolor (1:1) without weight: the model is learned, saved with that one sub-model
# weighing 0, and predicts what the other sub-models give. Two setosa and two versicolor rows under an output of two u8
# labels, and one row of each of the three iris labels for one-vs-one, leave every sub-model
# without weight: refused, no model saved.
sameRows() { head -n 1 iris.csv; for label in "$@"; do echo "5.1,3.5,1.4,0.2,$label"; done; }
sameRows setosa setosa versicolor virginica > one-without.csv
sameRows setosa setosa versicolor versicolor > two-labels.csv
sameRows setosa versicolor virginica > one-each.csv
perl -0pe 's/,\s*"virginica"//' iris-metadata.json > two-metadata.json
# The sub-model summaries of the saved model whose weights are all 0, counted.
weightlessSubModels() {
  for summary in model/classifier-store/*/summary.json; do
    tr -d ' \n' < "$summary" | grep -oE '"weight":[-0-9.e+]+' | grep -qvE '"weight":-?0(\.0*)?$' || echo "$summary"
  done | wc -l
}
# reductionCase <strategy> <data> <metadata> <outcome>: learn -o on <data> in train-and-test. The
# outcome "refused": learn ends with the reduction's message and leaves no model. Otherwise it is the
# predicted row (every row has the same measurements): the model is saved with one sub-model of no
# weight and predicts that row for every row of <data>.
reductionCase() {
  local strategy="$1" data="$2" metadata="$3" outcome="$4"
  settings iris.json reduction.json 's/"ClassicForest"/"AdaBoostForest"/' 's/"number-of-trees": 20/"number-of-trees": 16/' \
    's/"feature-proportion": "sqrt"/"feature-proportion": 1.0/' "s/iris-metadata.json/$metadata/" \
    "s/iris-train.csv/$data/" "s/iris-test.csv/$data/" "s/\"reduction-strategy\": \"none\"/\"reduction-strategy\": \"$strategy\"/"
  local refusal="AdaBoostForest: the \"weight\" values of \"trees\" sum to 0 in every $strategy sub-model (an absent \"weight\" counts as 0); a $strategy model none of whose sub-models has total weight predicts nothing."
  rm -rf model predictions.csv
  if [ "$outcome" = refused ]; then
    refusedAfter growing reduction.json "$refusal"
    return
  fi
  run 0 learn -o model reduction.json
  expect "Accuracy"
  absent "sum to 0"
  check "one-leaf trees for $strategy on $data" test -z "$(grep -rl '"featureIndex"' model)"
  check "one sub-model of no weight for $strategy on $data" test "$(weightlessSubModels)" -eq 1
  run 0 predict -o predictions.csv model "$data"
  check "predictions of $strategy on $data: $(cat predictions.csv 2>&1)" \
    test "$(tail -n +2 predictions.csv | sort -u)" = "$outcome"
}
# The rows predicted: one-vs-rest gives setosa (whose sub-model has no weight) 0 and the two others
# the same true weight; one-vs-one gives setosa the weight of its two pairs, two thirds of each.
while read -r strategy data metadata outcome; do
  reductionCase "$strategy" "$data" "$metadata" "$outcome"
done <<'CASES'
one-vs-rest one-without.csv iris-metadata.json 0.000000,0.500000,0.500000
one-vs-one one-without.csv iris-metadata.json 0.666667,0.166667,0.166667
one-vs-rest two-labels.csv two-metadata.json refused
one-vs-one two-labels.csv two-metadata.json refused
one-vs-one one-each.csv iris-metadata.json refused
CASES

# A tree weight that is not a number: "EaForest" weighs each tree by its accuracy on its training
# rows, 0 / 0 on none. Under one-vs-one, four setosa rows leave the pair virginica/versicolor without
# a training row in train-and-test and in every cross-validation fold, so its trees weigh NaN
# whatever is drawn; the model would predict NaN for every row and is refused at the first model
# grown, before anything is evaluated or saved, with -o or without.
{ head -n 1 iris.csv; sed -n '2,5p' iris.csv; } > setosa.csv
settings iris.json ea.json 's/"ClassicForest"/"EaForest"/' 's/"number-of-trees": 20/"number-of-trees": 3/' \
  's/iris-train.csv/setosa.csv/' 's/iris-test.csv/setosa.csv/' 's/"reduction-strategy": "none"/"reduction-strategy": "one-vs-one"/'
asCrossValidation ea.json ea-cv.json
notANumber='EaForest: a "weight" value of "trees" is not a number (NaN or infinite) in a one-vs-one sub-model: "EaForest" weighs each tree by its accuracy on its training rows, which is 0 / 0 when there are none, as for a pair of classes without training rows in a one-vs-one model; a one-vs-one model with such a sub-model predicts NaN for every row.'
for file in ea.json ea-cv.json; do
  for options in "" "-o model"; do
    rm -rf model
    run 1 learn $options "$file"
    expect "$notANumber"
    absent "Computing performance"
    absent "Accuracy"
    absent "Saving"
    check "no model after learn $options $file" test ! -e model
  done
done
exit "$fail"
