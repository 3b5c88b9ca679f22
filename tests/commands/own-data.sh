#!/usr/bin/env bash
# The README's "Using your own data" on the iris data: gen-all, learn, then predict a new flower
# whose sepal length (a column of fewer than 82 distinct numbers, so nominal) the metadata does
# not list; then that column described as numerical with the README's entry, learnt again and
# predicted.
# Usage: own-data.sh <tovan> <build-dir> <source-dir>
set -u
tovan="$1"; build="$2"; source="$3"
source "$(dirname "$0")/steps.sh"
enterScratch "$build" "$source/examples/iris/iris.csv"

run 0 gen-all iris.csv
run 0 learn -o model generated-settings/settings.json
{ head -n 1 iris.csv; sed -n '2s/^5\.1,/5.05,/p' iris.csv; } > new.csv
run 1 predict -o new-predictions.csv model new.csv
expect "Could not parse data value: 5.05"
expect 'File new.csv, line 2, feature "Sepal.Length": the value is not among the values of its nominal attribute "Sepal.Length" in the metadata.'
check "no predictions are written" test ! -e new-predictions.csv

entry='{
        "type": "numerical",
        "name": "Sepal.Length",
        "data-type": "f32",
        "bounds": {"min": 4.3, "max": 7.9}
    }'
ENTRY="$entry" perl -0777 -pi -e 's/\{[^{}]*"name": "Sepal\.Length"[^{}]*\}/$ENV{ENTRY}/' generated-settings/metadata.json
run 0 learn -o model generated-settings/settings.json
run 0 predict -o new-predictions.csv model new.csv
check "the new flower is predicted" test "$(wc -l < new-predictions.csv)" -eq 2
exit "$fail"
