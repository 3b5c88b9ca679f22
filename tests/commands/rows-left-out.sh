#!/usr/bin/env bash
# Lines that a cleaned copy leaves out for a fault of the data file (too few cells, a line of a row
# that a quoted line break splits) are counted, by reason, on one line right below the line that
# names the cleaned copy; rows left out under the "remove" strategy alone are the user's choice and
# get no line. Each line is read as a row of its own, so the lines of a split row that hold cells
# enough stay in the copy, and a second line says how many. Each case: how the copy is made
# (gen-all, or sanitise with "remove" for nominal columns), the rows after four good ones ("|" ends
# a line), the lines below the cleaned copy's ("|" between two, "-" for none) and the rows of the
# copy.
# Usage: rows-left-out.sh <tovan> <build-dir>
set -u
tovan="$1"; build="$2"
source "$(dirname "$0")/steps.sh"
enterScratch "$build"

# leftOut <how> <rows> <lines> <rows of the copy>
leftOut() {
  local how="$1" rows="$2" lines="$3" copied="$4"
  printf "id,colour,cls\nr1,red,yes\nr2,blue,no\nr3,red,no\nr4,blue,yes\n${rows//|/\\n}\n" > rows.csv
  rm -rf g clean-rows.csv
  if [ "$how" = gen-all ]; then
    run 0 gen-all -o g rows.csv
  else
    run 0 gen-metadata-settings -o g/metadata-settings.json rows.csv
    run 0 gen-metadata -o g/metadata.json g/metadata-settings.json rows.csv
    run 0 sanitise -c remove g/metadata-settings.json g/feature-stats.json g/metadata.json rows.csv
  fi
  # The lines between the cleaned copy's and the new metadata file's, without their time.
  local below expected=""
  below="$(sed -n '/Sanitised datafile has been saved: clean-rows.csv/,/New metadata file has been saved/p' <<<"$output" |
    sed '1d;$d;s/^\[[0-9:]*\] //')"
  [ "$lines" = - ] || expected="$(tr '|' '\n' <<<"$lines" | sed 's/^/rows.csv: /')"
  check "$how, rows \"$rows\": below the cleaned copy's line \"$expected\" (got \"$below\")" test "$below" = "$expected"
  check "$how, rows \"$rows\": $copied rows in clean-rows.csv" test "$(($(wc -l < clean-rows.csv) - 1))" -eq "$copied"
}
short='1 row was left out of the cleaned copy: 1 with too few cells.'
leftOut gen-all 'r5,red,yes|r6,,no' - 6                           # a missing value is replaced
leftOut gen-all 'r5,red' "$short" 4
leftOut gen-all 'r5,"dark|deep|red",no|r6,red,yes' \
  '3 lines were left out of the cleaned copy: 3 of rows split by a quoted line break.' 5
# A doubled quote inside a quoted cell stands for one; a quote inside a cell opens no quoted cell.
leftOut gen-all 'r5,"say ""hi|there""",no|r6,red' \
  '3 lines were left out of the cleaned copy: 1 with too few cells, 2 of rows split by a quoted line break.' 4
leftOut gen-all 'r5,5"red,no|r6,red' "$short" 5
leftOut remove 'r5,?,no|r6,NA,yes' - 4
leftOut remove 'r5,?,no|r6,red|r7,"dark|red",yes' \
  '4 lines were left out of the cleaned copy: 1 with a missing value under the remove strategy, 1 with too few cells, 2 of rows split by a quoted line break.' 4
# The two lines of a split row: both short of cells, one kept and one left out, both kept (each
# with the three cells of a row, as two rows of fragments).
for how in gen-all remove; do
  leftOut "$how" 'r5,"dark|red",no' '2 lines were left out of the cleaned copy: 2 of rows split by a quoted line break.' 4
  leftOut "$how" 'r5,"dark|red,x",no' \
    '1 line was left out of the cleaned copy: 1 of a row split by a quoted line break.|1 line of a row split by a quoted line break stayed in the cleaned copy as a row.' 5
  leftOut "$how" 'r5,"dark,x|z",no,b' '2 lines of rows split by a quoted line break stayed in the cleaned copy as rows.' 6
done
leftOut gen-all 'r5,red|r6,blue|r7,"dark|red",no|r8,"light,x|blue",yes' \
  '5 lines were left out of the cleaned copy: 2 with too few cells, 3 of rows split by a quoted line break.|1 line of a row split by a quoted line break stayed in the cleaned copy as a row.' 5
# A copy that would be left without rows is refused, the file's lines counted as those left out.
printf 'id,colour,cls\nr1,"dark\nred",no\nr2,red\n' > rows.csv
run 1 gen-all -o g rows.csv
expect "Every row of file rows.csv would be left out of its cleaned copy: of its 3 lines, 1 with too few cells, 2 of rows split by a quoted line break."
exit "$fail"
