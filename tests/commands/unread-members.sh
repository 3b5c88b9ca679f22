#!/usr/bin/env bash
# Members that no reader of tovan reads are named, one line each with the file and the member's
# place, in every kind of file a user writes by hand (learn settings, grid, metadata, metadata
# settings, feature statistics), and so is a name of "ignored-features" that the metadata does not
# hold; the command runs on as before, with the same status. The files tovan writes itself (gen-all's,
# gen-gridsearch-settings', and the grid search's own copies) name nothing.
# Usage: unread-members.sh <tovan> <build-dir> <prep-fixtures-dir>
set -u
tovan="$(realpath "$1")"; build="$(realpath "$2")"; fixtures="$(realpath "$3")"
source "$(dirname "$0")/steps.sh"
enterScratch "$build" "$fixtures/iris.csv"
ignored='is not read by tovan; it is ignored.'
g=generated-settings

# tovan's own files, through every command that reads them.
run 0 gen-all iris.csv
run 0 gen-gridsearch-settings -o $g/grid.json
# One point of the grid: the first value of each list.
perl -0pi -e 's/\[\s*([^,\]\s]+)[^\]]*\]/[$1]/g' $g/grid.json
while read -r command; do
  run 0 $command
  absent "$ignored"
  absent "which the metadata does not hold"
done <<EOF
learn --na $g/settings.json
gridsearch --na -o results $g/grid.json $g/settings.json
gen-settings -o own.json $g/metadata.json iris.csv
gen-metadata -o own/metadata.json $g/metadata-settings.json iris.csv
sanitise $g/metadata-settings.json $g/feature-stats.json $g/metadata.json iris.csv
draw $g/feature-stats.json
EOF
check "the grid search ran its point" test -e results/batch1/results.csv

# Hand edits, each in a copy of gen-all's files and of a grid: "file|perl substitution|status|command|line".
gridFile grid.json 1.0
while IFS='|' read -r file substitution status command line; do
  rm -rf case && cp -r $g case
  cp grid.json case/grid.json
  perl -0pi -e "$substitution" "case/$file"
  run "$status" $command
  expect "case/$file: $line"
done <<'EOF'
settings.json|s/"oob-proportion"/"oob-proportoin"/|0|learn --na case/settings.json|member "learner-settings/grower-settings/forest-settings/oob-proportoin" is not read by tovan; it is ignored.
settings.json|s/"ignored-features": \[\]/"ignored-features": ["Sepal.Lenght"]/|0|learn --na case/settings.json|"ignored-features" names "Sepal.Lenght", which the metadata does not hold; it is ignored.
metadata.json|s/("name": "Petal.Width")/$1, "nme": "x"/|0|learn --na case/settings.json|member "attributes[3]/nme" is not read by tovan; it is ignored.
metadata.json|s/^\{/{"comment": {"a": 1},/|0|gen-settings -o out.json case/metadata.json iris.csv|member "comment" is not read by tovan; it is ignored.
metadata-settings.json|s/("type": "numerical")/$1, "kind": "nominal"/|0|gen-metadata -o out/metadata.json case/metadata-settings.json iris.csv|member "attribute-settings[0]/kind" is not read by tovan; it is ignored.
feature-stats.json|s/("stats": \{)/$1 "mode": 5.0,/|0|draw case/feature-stats.json|member "[0]/stats/mode" is not read by tovan; it is ignored.
feature-stats.json|s/("occurrence": 50)/$1, "share": 0.33/|0|sanitise case/metadata-settings.json case/feature-stats.json case/metadata.json iris.csv|member "[4]/stats/most-common-value/share" is not read by tovan; it is ignored.
grid.json|s/"number-of-trees"/"numbr-of-trees"/|1|gridsearch --na -o results case/grid.json case/settings.json|member "numbr-of-trees" is not read by tovan; it is ignored.
EOF
# The last case: the grid without its list spans no point, and ends as before.
expect "No learner settings in the grid search output!"

# A data-set settings file of a grid search is named once, before the first point, and the
# search's own "testSettings.json" never.
rm -rf case && cp -r $g case
perl -0pi -e 's/"output-feature"/"colour": "blue", "output-feature"/' case/settings.json
gridFile case/grid.json '1.0, 0.5'
run 0 gridsearch --na -o results case/grid.json case/settings.json
check "the data-set settings file is named once" \
  test "$(grep -c "case/settings.json: member \"colour\" $ignored" <<<"$output")" -eq 1
absent "testSettings.json: member"
exit "$fail"
