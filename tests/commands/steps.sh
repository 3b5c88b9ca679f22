# Steps of the command tests that run several commands in one script, sourced once $tovan is set:
# run checks a command's exit status, expect and absent look for a text in its output, check tests
# a condition. Each failure is reported (with the output) and sets fail=1; the script ends with
# exit "$fail".
fail=0
run() { # expected-status command...
  local expected="$1"; shift
  output="$(timeout 120 "$tovan" "$@" 2>&1)"
  local status=$?
  if [ "$status" -ne "$expected" ]; then
    echo "tovan $* exited with $status, expected $expected"; echo "$output"; fail=1
  fi
}
expect() { grep -qF -- "$1" <<<"$output" || { echo "missing text: $1"; echo "$output"; fail=1; }; }
absent() { grep -qF -- "$1" <<<"$output" && { echo "unexpected text: $1"; echo "$output"; fail=1; }; }
check() { # description condition...
  local what="$1"; shift
  "$@" || { echo "failed: $what"; fail=1; }
}
# enterScratch <build-dir> [file...]: makes a fresh folder holding a copy of json-schemata/ and of
# the files the working folder; it is removed when the script ends.
enterScratch() {
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  cp -r "$1/json-schemata" "${@:2}" "$work/"
  cd "$work"
}
# gridFile <file> <sampling proportions> [number of trees]: a classification grid of "ClassicForest"
# with one point per sampling proportion, for the grid-search tests.
gridFile() {
  echo "{\"mode\": \"classification\", \"reduction-strategy\": [\"none\"], \"forest-type\": [\"ClassicForest\"],
    \"number-of-trees\": [${3:-3}], \"sampling-proportion\": [$2], \"oob-proportion\": [0.05],
    \"tree-type\": [\"GreedyNarrow1D\"], \"max-depth\": [8], \"desired-leaf-size\": [1],
    \"feature-proportion\": [\"sqrt\"]}" > "$1"
}
