#!/usr/bin/env bash
# Rows that a cleaned copy leaves out for a fault of the data file (too few cells, a quoted line
# break that splits the row into lines) are reported, by reason, on one line right below the line
# that names the cleaned copy; rows left out under the "remove" strategy alone are the user's choice
# and get no line. Each case: how the copy is made (gen-all, or sanitise with "remove" for nominal
# columns), the rows after four good ones ("|" ends a line), the line ("-" for none) and the rows
# of the copy.
# Usage: rows-left-out.sh <tovan> <build-dir>
set -u
tovan="$1"; build="$2"
source "$(dirname "$0")/steps.sh"
enterScratch "$build"

# leftOut <how> <rows> <line> <rows of the copy>
leftOut() {
  local how="$1" rows="$2" line="$3" copied="$4"
  printf "id,colour,cls\nr1,red,yes\nr2,blue,no\nr3,red,no\nr4,blue,yes\n${rows//|/\\n}\n" > rows.csv
  rm -rf g clean-rows.csv
  if [ "$how" = gen-all ]; then
    run 0 gen-all -o g rows.csv
  else
    run 0 gen-metadata-settings -o g/metadata-settings.json rows.csv
    run 0 gen-metadata -o g/metadata.json g/metadata-settings.json rows.csv
    run 0 sanitise -c remove g/metadata-settings.json g/feature-stats.json g/metadata.json rows.csv
  fi
  local below
  below="$(grep -A1 -F "Sanitised datafile has been saved: clean-rows.csv" <<<"$output" | tail -n 1)"
  if [ "$line" = - ]; then
    absent "left out of the cleaned copy"
  else
    check "$how, rows \"$rows\": \"rows.csv: $line\" below the cleaned copy's line (got \"$below\")" \
      grep -qF -- "rows.csv: $line" <<<"$below"
  fi
  check "$how, rows \"$rows\": $copied rows in clean-rows.csv" test "$(($(wc -l < clean-rows.csv) - 1))" -eq "$copied"
}
split='1 row was left out of the cleaned copy: 1 split by a quoted line break.'
short='1 row was left out of the cleaned copy: 1 with too few cells.'
leftOut gen-all 'r5,red,yes|r6,,no' - 6                           # a missing value is replaced
leftOut gen-all 'r5,red' "$short" 4
leftOut gen-all 'r5,"dark|red",no' "$split" 4
leftOut gen-all 'r5,"dark|deep|red",no|r6,red,yes' "$split" 5     # one row over three lines
# A doubled quote inside a quoted cell stands for one; a quote inside a cell opens no quoted cell.
leftOut gen-all 'r5,"say ""hi|there""",no|r6,red' \
  '2 rows were left out of the cleaned copy: 1 with too few cells, 1 split by a quoted line break.' 4
leftOut gen-all 'r5,5"red,no|r6,red' "$short" 5
leftOut gen-all 'r5,red|r6,blue|r7,"dark|red",no|r8,"light|blue",yes' \
  '4 rows were left out of the cleaned copy: 2 with too few cells, 2 split by a quoted line break.' 4
leftOut remove 'r5,?,no|r6,NA,yes' - 4
leftOut remove 'r5,?,no|r6,red|r7,"dark|red",yes' \
  '3 rows were left out of the cleaned copy: 1 with a missing value under the remove strategy, 1 with too few cells, 1 split by a quoted line break.' 4
exit "$fail"
