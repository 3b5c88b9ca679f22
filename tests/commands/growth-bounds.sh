#!/usr/bin/env bash
# Tree growing is bounded by the data, whatever "max-depth" says: small hand-made data sets that
# once made a grower repeat a split which moves no row, retry draws that could never split, or leave
# rows unsplit because a range overflowed or held an infinity, learnt with the largest max-depth.
# Every run is bounded in time (timeout) and memory (ulimit -v, where the build can start under a
# limit: sanitizer builds cannot), trains one tree (ten for regression) on rows that are also its
# testing rows, and must separate the rows that the tree type can separate.
# Usage: growth-bounds.sh <tovan> <build-dir> <examples-dir> <case>
set -u
tovan="$1"; build="$2"; examples="$3"; case="$4"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/steps.sh"
enterScratch "$build"

limit=1000000 # KiB of virtual memory
(ulimit -v "$limit" && "$tovan" -h > /dev/null 2>&1) || limit=unlimited
# bounded <expected-status> <args...>: tovan within 30 seconds and the memory limit.
bounded() {
  local expected="$1"; shift
  # The C library's per-thread malloc arenas each reserve 64 MB of address space, and how many a run
  # makes depends on how its threads meet: two arenas keep the address space the limit sees steady.
  output="$(ulimit -v "$limit" && MALLOC_ARENA_MAX=2 timeout 30 "$tovan" "$@" 2>&1)"
  local status=$?
  if [ "$status" -ne "$expected" ]; then
    echo "tovan $* (ulimit -v $limit) exited with $status, expected $expected"; tail -n 5 <<<"$output"; fail=1
  fi
}

# settings <file> <metadata> <data> <output feature> <tree type> [mode forest trees]: train-and-test
# settings on one data file, every feature at every node, leaves of one row, no depth limit.
settings() {
  local mode="${6:-classification}" forest="${7:-ClassicForest}" trees="${8:-1}"
  cat > "$1" <<EOF
{
    "metadata-file": "$2",
    "output-feature": "$4",
    "ignored-features": [],
    "learner-settings": {
        "mode": "$mode",
        "reduction-strategy": "none",
        "grower-settings": {
            "forest-settings": {"type": "$forest", "number-of-trees": $trees, "sampling-proportion": 1.0,
                                "oob-proportion": 0.05},
            "tree-settings": {"type": "$5", "feature-proportion": 1.0, "max-depth": 18446744073709551615,
                              "desired-leaf-size": 1}
        }
    },
    "training-dataset": {"type": "CSV", "path": "$3"},
    "validation-settings": {"type": "TT", "testing-dataset": {"type": "CSV", "path": "$3"}}
}
EOF
}
# metadata <file> <x type> <x min> <x max> <output entry>: the numerical input x and the output y.
metadata() {
  cat > "$1" <<EOF
{
  "attributes": [
    {"type": "numerical", "name": "x", "data-type": "$2", "bounds": {"min": $3, "max": $4}},
    $5
  ],
  "features": [{"feature-name": "x", "attribute-name": "x"}, {"feature-name": "y", "attribute-name": "y"}]
}
EOF
}
nominalOutput='{"type": "nominal", "name": "y", "ordered": false, "data-type": "bool", "values": ["a", "b"]}'
# learnsAll <settings>: the tree separates its training rows.
learnsAll() {
  bounded 0 learn "$1"
  expect "Accuracy    1.000000"
}
# No leaf of a saved model is empty: every split sent a row to each side.
noEmptyLeaf() {
  if grep -rqE '"aggregate":\[0\.0(,0\.0)*\]' "$1/tree-store"; then
    echo "a leaf without rows in $1:"; cat "$1"/tree-store/*; fail=1
  fi
}

case "$case" in
empty-side-split)
  # Bounds [1.0, 6.9]: 1.535 and 1.5416015 (the float of 1.54160154) both lie in the 47th of 512
  # bins, the second just below the next bin's lower edge 1.5416017 (in float): no bin edge parts
  # them, and no tree type that bins over these bounds splits them. A split that moves no row is
  # never made: each tree is a leaf at once. The random thresholds of RdGreedy1D part them, and so
  # do the binned searches once the value lies at that edge.
  metadata meta.json f32 1.0 6.9 "$nominalOutput"
  printf 'x,y\n1.535,a\n1.54160154,b\n' > one-bin.csv
  printf 'x,y\n1.535,a\n1.5416017,b\n' > at-edge.csv
  for tree in GreedyNarrow1D BinGN1D SimpleTreeGrower GreedyNarrowH1D DistTreeGrower; do
    settings "$tree.json" meta.json one-bin.csv y "$tree"
    rm -rf model && bounded 0 learn -o model "$tree.json"
    noEmptyLeaf model
  done
  settings rd.json meta.json one-bin.csv y RdGreedy1D
  learnsAll rd.json
  for tree in GreedyNarrow1D SimpleTreeGrower DistTreeGrower RdGreedy1D; do
    settings "edge-$tree.json" meta.json at-edge.csv y "$tree"
    learnsAll "edge-$tree.json"
  done
  ;;
random-retries)
  # Bounds +-3e38 in float: hi - lo overflows, and no draw could split while every attempt was
  # retried one depth further down.
  metadata meta.json f32 -3e38 3e38 "$nominalOutput"
  { echo x,y; for i in $(seq 50); do echo "-3e38,a"; done; for i in $(seq 50); do echo "3e38,b"; done; } > far.csv
  settings rd.json meta.json far.csv y RdGreedy1D
  learnsAll rd.json
  ;;
overflowing-range)
  # The same rows with every tree type, f32 and f64 (at the f64 limits), and a regression forest.
  metadata meta32.json f32 -3e38 3e38 "$nominalOutput"
  metadata meta64.json f64 -1.7976931348623157e308 1.7976931348623157e308 "$nominalOutput"
  { echo x,y; for i in $(seq 50); do echo "-3e38,a"; done; for i in $(seq 50); do echo "3e38,b"; done; } > far32.csv
  { echo x,y; for i in $(seq 50); do echo "-1.7976931348623157e308,a"; done
    for i in $(seq 50); do echo "1.7976931348623157e308,b"; done; } > far64.csv
  # Every registered tree type (tovan_learner_types; two classes, so the two-class ones too).
  trees="$("$build/tovan_learner_types" | awk '$1 == "tree" { print $2 }')"
  check "the tree types are listed" test -n "$trees"
  for tree in $trees; do
    for bits in 32 64; do
      settings "$tree-$bits.json" "meta$bits.json" "far$bits.csv" y "$tree"
      learnsAll "$tree-$bits.json"
    done
  done
  metadata regression.json f32 -3e38 3e38 '{"type": "numerical", "name": "y", "data-type": "f32", "bounds": {"min": 0.0, "max": 100.0}}'
  { echo x,y; for i in $(seq 50); do echo "-3e38,0"; done; for i in $(seq 50); do echo "3e38,100"; done; } > targets.csv
  settings reg.json regression.json targets.csv y RdGreedyReg1D regression SimpleRegForest 10
  bounded 0 learn reg.json
  r2="$(sed 's/\x1b\[[0-9;]*m//g' <<<"$output" | sed -n 's/.* R²: *\([-0-9.]*\).*/\1/p' | head -1)"
  check "R² above 0.99 (got '$r2')" awk -v r="$r2" 'BEGIN { exit !(r != "" && r > 0.99) }'
  ;;
infinite-cells)
  # iris with one -inf cell in each feature column: the infinities take no part in the range a
  # random threshold is drawn from, and the finite values are split as before.
  cp "$examples/iris/iris-metadata.json" .
  awk -F, 'BEGIN { OFS = "," } NR == 2 { $1 = "-inf" } NR == 3 { $2 = "-inf" } NR == 4 { $3 = "-inf" }
           NR == 5 { $4 = "-inf" } { print }' "$examples/iris/iris-train.csv" > iris-inf.csv
  settings rd.json iris-metadata.json iris-inf.csv Species RdGreedy1D
  learnsAll rd.json
  ;;
*) echo "growth-bounds.sh: unknown case $case"; exit 2 ;;
esac
exit "$fail"
