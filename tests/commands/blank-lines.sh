#!/usr/bin/env bash
# A blank line is a blank line whichever line end it has: a data file with "\r\n" line ends gives
# the preparation commands the same metadata settings, feature statistics (no missing value for a
# blank line) and cleaned copy as the same file with "\n" line ends, and no row is reported left
# out for a blank line. Each case: the file's lines after the header ("|" ends a line), the missing
# values per column and the line on rows left out ("-" for none). A blank line before the header is
# not skipped: it is the header.
# Usage: blank-lines.sh <tovan> <build-dir>
set -u
tovan="$1"; build="$2"
source "$(dirname "$0")/steps.sh"
enterScratch "$build"

# missingCounts <feature-stats.json>: "number-of-missing-values" of every column, in order.
missingCounts() { grep -o '"number-of-missing-values": [0-9]*' "$1" | grep -o '[0-9]*$' | tr '\n' ' ' | sed 's/ $//'; }

# blankLines <rows> <missing values> <left out>: the file with "\n" and with "\r\n" line ends.
blankLines() {
  local rows="$1" missing="$2" leftOut="$3" ends
  printf "a,b,c\n${rows//|/\\n}" > lf.csv
  sed 's/$/\r/' lf.csv > crlf.csv
  for ends in lf crlf; do
    rm -rf "$ends" "clean-$ends.csv"
    run 0 gen-all -o "$ends" "$ends.csv"
    expect "Done."
    if [ "$leftOut" = - ]; then absent "left out of the cleaned copy"; else expect "$ends.csv: $leftOut"; fi
    check "$ends, rows \"$rows\": missing values $(missingCounts "$ends/feature-stats.json"), expected $missing" \
      test "$(missingCounts "$ends/feature-stats.json")" = "$missing"
  done
  check "rows \"$rows\": the same metadata settings" cmp -s lf/metadata-settings.json crlf/metadata-settings.json
  check "rows \"$rows\": the same feature statistics" cmp -s lf/feature-stats.json crlf/feature-stats.json
  check "rows \"$rows\": the same cleaned copy" cmp -s clean-lf.csv clean-crlf.csv
}
blankLines '1,x,p|2,y,q||3,x,q|4,y,p|' '0 0 0' -         # in the middle
blankLines '1,x,p|2,y,q|3,x,q|4,y,p||' '0 0 0' -         # at the end: two line ends
blankLines '|||1,x,p|2,y,q|||3,x,q|4,y,p|' '0 0 0' -     # several, also right after the header
# A short row still counts its missing cell, and is left out.
blankLines '1,x,p|2,y||3,x,q|4,y,p|5,x,q|' '0 0 1' '1 row was left out of the cleaned copy: 1 with too few cells.'

# Blank lines are skipped only after the header: a blank first line is read as an empty header.
printf '\na,b,c\n1,x,p\n2,y,q\n' > first.csv
printf '\r\na,b,c\r\n1,x,p\r\n2,y,q\r\n' > first-crlf.csv
printf '\n1,x,p\n2,y,q\n' > first-nh.csv
for args in "first.csv" "first-crlf.csv" "--nh first-nh.csv"; do
  run 1 gen-all -o first $args
  expect "Invalid data file, at least two attributes needed."
done

exit "$fail"
