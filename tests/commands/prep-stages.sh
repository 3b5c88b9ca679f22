#!/usr/bin/env bash
# Runs the data-preparation subcommands one after another on a data set with missing values,
# then gen-all on every shipped data set, each followed by learn on the generated settings.
# Usage: prep-stages.sh <tovan> <build-dir> <fixture-dir>
set -u
tovan="$1"; build="$2"; fixtures="$3"
source "$(dirname "$0")/steps.sh"
fixtures="$(realpath "$fixtures")"
enterScratch "$build"
mkdir data
cp "$fixtures"/*.csv data/

# learn is checked on the generated settings once this build has it.
learnable=1
timeout 60 "$tovan" learn none.json 2>&1 | grep -qF "is not available in this build" && learnable=0
learn() {
  [ "$learnable" -eq 1 ] || return 0
  run 0 learn "$1"
  expect "Average"
}

run 0 gen-metadata-settings -o prep/metadata-settings.json data/penguins.csv
run 0 gen-metadata -o prep/metadata.json prep/metadata-settings.json data/penguins.csv
expect "data/penguins.csv need to be sanitised !"
run 0 sanitise -c most-common -n median prep/metadata-settings.json prep/feature-stats.json prep/metadata.json data/penguins.csv
expect "Sanitised datafile has been saved: data/clean-penguins.csv"
expect "New metadata file has been saved: prep/clean-metadata.json"
run 0 gen-settings -o ./prep/../settings.json prep/clean-metadata.json data/clean-penguins.csv
expect "Writing main settings in: ./prep/../settings.json"
grep -qF '"metadata-file": "prep/clean-metadata.json"' settings.json || { echo "settings.json:"; cat settings.json; fail=1; }
learn settings.json

# The mode error of gen-gridsearch-settings comes before the time stamps; other lines have one.
run 1 gen-gridsearch-settings -m x
grep -qE '^(\x1b\[31m)?Unknown learning mode: x' <<<"$output" || { echo "stamped or missing mode error"; echo "$output"; fail=1; }
run 1 gen-settings -v x m.json d.csv
grep -qE '^\[[0-9]{2}:[0-9]{2}:[0-9]{2}\] (\x1b\[31m)?Unknown validation mode: x' <<<"$output" || { echo "unstamped validation error"; echo "$output"; fail=1; }

for name in iris breast-cancer penguins concrete servo airquality; do
  run 0 gen-all -o "out-$name" "data/$name.csv"
  expect "Done."
  if [ "$name" = concrete ]; then
    grep -qF '"mode": "regression"' "out-$name/settings.json" || { echo "$name: no regression settings"; fail=1; }
  fi
  learn "out-$name/settings.json"
done
exit "$fail"
