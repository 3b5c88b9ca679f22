#!/usr/bin/env bash
# One learner type through the whole command road on the shipped iris example: learn with a
# train-and-test split saving the model, learn with cross-validation, predict with and without
# explanations, verify.
# Usage: family-learn.sh <tovan> <build-dir> <example-dir> <tree type> <forest type> <reduction> [model kind]
#                       [abstains|decides]
# The model kind says what the saved model supports: "forest" (predict -e and verify, the default),
# "plain" (neither: predict -e and verify print their messages) or "none" (no model folder form:
# learn -o learns, evaluates and reports, then ends with the model writer's message and status 1,
# leaving an earlier model at the path as it was).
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
  # An earlier model, kept to compare.
  run 0 learn -o model classic-tt.json
  cp -a model earlier-model
fi

run 0 learn cv.json
expect "Average accuracy: "
expect "Average (M)ROC-AUC: "

if [ "$kind" = none ]; then
  # Train-and-test saves the classifier it evaluated; cross-validation builds the overall classifier
  # after the folds. Either way the run reports its figures and only saving fails, the message
  # alone on the last line; the earlier model is untouched and nothing is left beside it.
  for case in "tt|Accuracy" "cv|Building and saving an overall classifier..."; do
    mode="${case%%|*}"
    run 1 learn -o model "$mode.json"
    expect "${case#*|}"
    expect "Saving classifier to: model"
    check "the message ends the $mode run" \
      test "$(grep -v '^[[:space:]]*$' <<<"$output" | tail -n 1 | sed 's/^\[[0-9:]*\] //')" = "ClassifierToJson: Unknown classifier."
    check "the earlier model is kept byte for byte ($mode)" diff -r model earlier-model
    check "nothing is left beside the model ($mode)" test "$(ls -A | grep -c '^\.')" -eq 0
  done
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
