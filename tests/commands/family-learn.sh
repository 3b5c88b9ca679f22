#!/usr/bin/env bash
# One learner type through the whole command road on the shipped iris example: learn with a
# train-and-test split saving the model, learn with cross-validation, predict with and without
# explanations, verify.
# Usage: family-learn.sh <tovan> <build-dir> <example-dir> <tree type> <forest type> <reduction> [model kind]
#                       [abstains|decides]
# The model kind says what the saved model supports: "forest" (predict -e and verify, the default),
# "plain" (neither: predict -e and verify print their messages) or "none" (no model folder form:
# learn -o is refused with status 1 before anything is learnt and leaves an earlier model as it
# was).
# "abstains": the model may give a row no class weight, whose probability cells are then all nan
# (the default, "decides": every cell is a number).
set -u
tovan="$1"; build="$2"; example="$3"; tree="$4"; forest="$5"; reduction="$6"; kind="${7:-forest}"
abstains="${8:-decides}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -r "$build/json-schemata" "$work/"
cp "$example"/iris*.csv "$example"/iris-metadata.json "$work/"
cd "$work"
# Small forests of shallow trees keep every step quick (verify combines the rules of all trees).
for mode in tt cv; do
  sed -e "s/\"number-of-trees\": 100/\"number-of-trees\": 4/" -e "s/\"max-depth\": 64/\"max-depth\": 4/" \
      -e "s/\"number-of-partitions\": 10/\"number-of-partitions\": 3/" \
      "$example/iris-$mode-settings.json" > "classic-$mode.json"
  sed -e "s/\"type\": \"ClassicForest\"/\"type\": \"$forest\"/" -e "s/\"type\": \"GreedyNarrow1D\"/\"type\": \"$tree\"/" \
      -e "s/\"reduction-strategy\": \"none\"/\"reduction-strategy\": \"$reduction\"/" \
      "classic-$mode.json" > "$mode.json"
done
source "$(dirname "$0")/steps.sh"

if [ "$kind" = none ]; then
  # An earlier model stays as it was.
  run 0 learn -o model classic-tt.json
  cp model/summary.json earlier-summary.json
fi

run 0 learn cv.json
expect "Average accuracy: "
expect "Average (M)ROC-AUC: "

if [ "$kind" = none ]; then
  run 1 learn -o model tt.json
  expect "ClassifierToJson: Unknown classifier."
  expect "\"$forest\" models cannot be saved as a model folder: run learn without -o to learn and evaluate one."
  absent "Accuracy"
  absent "instances have been loaded"
  check "the earlier model is kept" cmp -s model/summary.json earlier-summary.json
  check "nothing is left beside the model" test "$(ls -A | grep -c '^\.')" -eq 0
  exit "$fail"
fi

run 0 learn -o model tt.json
expect "Accuracy"
expect "Saving classifier to: model"
run 0 predict model iris-test.csv -o predictions.csv
check "one line per row and a header" test "$(wc -l < predictions.csv)" -eq 31
check "the class header" test "$(head -1 predictions.csv)" = "setosa,versicolor,virginica"
if [ "$abstains" = abstains ]; then
  check "a row's probabilities are all numbers or all nan" \
    sh -c "tail -n +2 predictions.csv | grep -qvE '^([0-9.]+,[0-9.]+,[0-9.]+|nan,nan,nan)\$' && exit 1 || exit 0"
else
  check "probabilities are numbers" sh -c "! grep -q nan predictions.csv"
fi
if [ "$kind" = forest ]; then
  run 0 predict -e model iris-test.csv -o explained.csv
  check "explanation columns" sh -c "head -1 explained.csv | grep -q ',w_Petal.Length,r_Petal.Length'"
  run 0 verify model
  expect "#trees => 4"
  expect "#rules => "
else
  run 1 predict -e model iris-test.csv -o explained.csv
  expect "Prediction explanation is available only for standard classification forest"
  run 0 verify model
  expect "Verification module is only enabled for classification forests"
fi
exit "$fail"
