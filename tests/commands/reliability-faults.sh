#!/usr/bin/env bash
# Fault tests of tovan's writers: saves and outputs that fail part-way (a file-size limit, a
# read-only folder, a memory limit), processes killed with SIGKILL before every step of writing
# (and the next run removing what they left), saves interrupted by SIGINT or SIGTERM (which
# leave nothing behind), outputs that are devices, links or FIFOs, and
# output paths that must be refused. Whatever happens, a previous model folder or output file
# stays whole and loadable, a new one appears only complete, and a failure ends with status 1
# and a message.
# Usage: reliability-faults.sh <tovan> <build-dir> <kill-shim> <case>
# Exits 77 (skipped) where a case cannot be set up on this machine.
set -u
tovan="$1"; build="$2"; shim="$3"; case="$4"
fixtures="$(cd "$(dirname "$0")" && pwd)/reliability-fixtures"
work="$(mktemp -d)"
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
cp -r "$build/json-schemata" "$fixtures"/. "$work/"
cd "$work"

fail=0
problem() {
  echo "FAILED ($case): $*"
  [ -n "${output:-}" ] && echo "---- end of the last output:" && tail -n 12 <<<"$output" | cut -c 1-300
  fail=1
}

# run <expected-status> <args...>: runs tovan; its output is left in $output.
run() {
  local expected="$1"; shift
  output="$(timeout 120 "$tovan" "$@" 2>&1)"
  status=$?
  [ "$status" -eq "$expected" ] || problem "tovan $* ended with $status, expected $expected"
}
# limited <blocks of 1024 bytes> <args...>: tovan under a file-size limit (ulimit -f).
limited() {
  local blocks="$1"; shift
  output="$(ulimit -f "$blocks" && timeout 120 "$tovan" "$@" 2>&1)"
  status=$?
}
# The shim kills tovan before the N-th step of writing; AddressSanitizer builds accept it first in
# the library list.
withShim() {
  timeout 120 env LD_PRELOAD="$shim" ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" "$tovan" "$@"
}
# countSteps <args...>: sets $steps to the number of writing steps of one whole run.
countSteps() {
  rm -f steps.count
  TOVAN_KILL_COUNT="$PWD/steps.count" withShim "$@" > /dev/null 2>&1 || problem "tovan $* failed while counting"
  steps=$(wc -l < steps.count 2>/dev/null || echo 0)
  rm -f steps.count
  [ "$steps" -gt 0 ] || problem "no writing step counted for tovan $*"
}
killedAt() { # <step> <args...>
  local step="$1"; shift
  output="$(TOVAN_KILL_AT="$step" withShim "$@" 2>&1)"
  status=$?
  [ "$status" -eq 137 ] || problem "tovan $* was not killed at step $step (status $status)"
}
# A listing of the files under the paths with their checksums.
snapshot() { find "$@" -type f -print0 2>/dev/null | sort -z | xargs -0 -r md5sum; }
# Temporary files and staging folders left behind (hidden entries outside the schema copies).
litter() { find . -name '.?*' ! -path '*/json-schemata/*' | sort; }
expectNoLitter() {
  local left; left="$(litter)"
  [ -z "$left" ] || problem "left behind: $left"
}
expectText() { grep -qF -- "$1" <<<"$output" || problem "missing text: $1"; }

# A model folder holds exactly the tree files its summary names, and predict loads it.
expectWholeModel() {
  local model="$1" data="$2"
  [ -f "$model/summary.json" ] || { problem "$model has no summary"; return; }
  local named files
  named="$(grep -o '"path":"[^"]*"' "$model/summary.json" | sed 's/"path":"//; s/"$//' | sort)"
  files="$(cd "$model" && find . -type f ! -name summary.json ! -name metadata.json | sed 's|^\./||' | sort)"
  [ "$named" = "$files" ] || problem "$model mixes files: summary names [$named], folder holds [$files]"
  local saved="$output"
  output="$(timeout 120 "$tovan" predict -o check.csv "$model" "$data" 2>&1)" || problem "$model does not load"
  output="$saved"
  rm -f check.csv
}

# A data file of 600 rows, so that outputs outgrow small file-size limits.
bigData() {
  head -n 1 data.csv > big.csv
  for _ in $(seq 20); do tail -n +2 data.csv >> big.csv; done
}

# Every named output is either its previous text or the reference output of a whole run.
expectPreviousOrWhole() { # <reference-folder> <files...>
  local reference="$1"; shift
  for file in "$@"; do
    if [ ! -e "$file" ]; then continue; fi
    if [ "$(cat "$file")" = "previous" ]; then continue; fi
    cmp -s "$file" "$reference/$(basename "$file")" || problem "$file is neither the previous nor a whole output"
  done
}
markPrevious() { for file in "$@"; do echo previous > "$file"; done; }

case "$case" in

learn-file-size-limit)
  # The save stops at the limit with tree files written and the metadata copy cut short.
  for settings in tt.json regression-tt.json; do
    rm -rf model
    run 0 learn -o model "$settings"
    before="$(snapshot model)"
    limited 1 learn -o model "$settings"
    [ "$status" -eq 1 ] || problem "learn -o past the file-size limit ended with $status, expected 1"
    expectText "Could not"
    [ "$(snapshot model)" = "$before" ] || problem "the previous model changed ($settings)"
    expectWholeModel model data.csv
    expectNoLitter
  done
  ;;

learn-read-only)
  # A model folder whose folder cannot be written is refused before anything is learnt.
  mkdir models
  run 0 learn -o models/model tt.json
  before="$(snapshot models)"
  chmod a-w models
  if [ "$(id -u)" -eq 0 ]; then
    # Folder permissions do not bind root: the run is made as nobody.
    chmod 755 "$work"
    asNobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    "${asNobody[@]}" "$tovan" -h > /dev/null 2>&1 || { echo "skipped: tovan cannot run as nobody"; exit 77; }
    output="$(timeout 120 "${asNobody[@]}" "$tovan" learn -o models/model tt.json 2>&1)"
    status=$?
  else
    output="$(timeout 120 "$tovan" learn -o models/model tt.json 2>&1)"
    status=$?
  fi
  [ "$status" -eq 1 ] || problem "learn -o into a read-only folder ended with $status, expected 1"
  expectText "Cannot save the model to models/model: no folder can be made in models, errno:13"
  grep -qF "Timer(growing classifier)" <<<"$output" && problem "the forest was learnt before the refusal"
  chmod u+w models
  [ "$(snapshot models)" = "$before" ] || problem "the previous model changed"
  expectWholeModel models/model data.csv
  expectNoLitter
  ;;

learn-killed)
  # Killed before every step of a save that replaces a model: the folder always holds one whole
  # model, the previous or the new one.
  run 0 learn -o model tt.json
  countSteps learn -o model tt.json
  for step in $(seq "$steps"); do
    before="$(snapshot model)"
    killedAt "$step" learn -o model tt.json
    [ -d model ] || { problem "no model folder after a kill at step $step"; break; }
    expectWholeModel model data.csv
    [ "$(snapshot model)" = "$before" ] || echo "step $step: the new model is in place"
  done
  # What a kill leaves beside the model never stops the next save, which removes it, and only it:
  # hidden entries of a live process, of another target or of other names stay.
  decoys=(".model.new-$$-x" ".other.new-99999999-x" ".model.new-notapid-x" ".model.newer-1-x" ".model.old-1-x")
  mkdir "${decoys[@]}"
  run 0 learn -o model tt.json
  expectWholeModel model data.csv
  for decoy in "${decoys[@]}"; do [ -d "$decoy" ] || problem "a save removed $decoy, which it did not make"; done
  rmdir "${decoys[@]}"
  expectNoLitter
  ;;

learn-interrupted)
  # SIGINT or SIGTERM before every step of a save that replaces a model: the run ends with the
  # signal's status (or, signalled at its last steps, may finish first), the folder holds one
  # whole model, and nothing of the run is left beside it.
  run 0 learn -o model tt.json
  countSteps learn -o model tt.json
  interrupted=0
  for step in $(seq "$steps"); do
    signal=$(( step % 2 ? 2 : 15 ))
    output="$(TOVAN_KILL_AT="$step" TOVAN_KILL_SIGNAL="$signal" withShim learn -o model tt.json 2>&1)"
    status=$?
    case "$status" in
      $(( 128 + signal ))) interrupted=$(( interrupted + 1 )) ;;
      0) ;;
      *) problem "learn -o signalled ($signal) at step $step ended with $status" ;;
    esac
    [ -d model ] || { problem "no model folder after a signal at step $step"; break; }
    expectWholeModel model data.csv
    left="$(litter)"
    [ -z "$left" ] || { problem "a signal ($signal) at step $step left behind: $left"; break; }
  done
  [ "$interrupted" -gt $(( steps / 2 )) ] || problem "only $interrupted of $steps signalled runs ended by their signal"
  # A signal ignored when tovan starts (nohup) stays ignored: the save completes. (The time bound
  # would catch SIGTERM itself, so the ignoring is set up below it.)
  output="$(TOVAN_KILL_AT=3 TOVAN_KILL_SIGNAL=15 timeout 120 perl -e '$SIG{TERM} = "IGNORE"; exec @ARGV' \
            env LD_PRELOAD="$shim" ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" "$tovan" learn -o model tt.json 2>&1)"
  status=$?
  [ "$status" -eq 0 ] || problem "learn -o with SIGTERM ignored ended with $status, expected 0"
  expectWholeModel model data.csv
  expectNoLitter
  ;;

predict-faults)
  run 0 learn -o model tt.json
  bigData
  mkdir reference
  run 0 predict -o out.csv model big.csv
  mv out.csv reference/
  markPrevious out.csv
  limited 4 predict -o out.csv model big.csv
  [ "$status" -eq 1 ] || problem "predict past the file-size limit ended with $status, expected 1"
  expectText "Could not write file"
  [ "$(cat out.csv)" = "previous" ] || problem "the previous predictions file changed"
  limited 4 predict -o new.csv model big.csv
  [ ! -e new.csv ] || problem "a cut predictions file was left"
  expectNoLitter
  countSteps predict -o out.csv model big.csv
  for step in $(seq "$steps"); do
    markPrevious out.csv
    killedAt "$step" predict -o out.csv model big.csv
    expectPreviousOrWhole reference out.csv
  done
  # The next run removes the temporary files the killed runs left.
  run 0 predict -o out.csv model big.csv
  expectNoLitter
  ;;

output-devices)
  # An output that exists and is not a regular file is written into, never replaced.
  run 0 learn -o model tt.json
  run 0 predict -o reference.csv model data.csv
  ln -s /dev/null null-link
  run 0 predict -o null-link model data.csv
  [ -L null-link ] && [ -c /dev/null ] || problem "the link to /dev/null or the device was replaced"
  if mknod null-device c 1 3 2> /dev/null; then
    run 0 predict -o null-device model data.csv
    [ -c null-device ] || problem "the character device was replaced by a file"
  fi
  mkfifo fifo
  timeout 60 cat fifo > received.csv &
  reader=$!
  run 0 predict -o fifo model data.csv
  wait "$reader"
  [ -p fifo ] || problem "the FIFO was replaced by a file"
  cmp -s received.csv reference.csv || problem "the FIFO's reader did not get the predictions"
  mkdir folder
  run 1 predict -o folder model data.csv
  expectText "Could not create/open file: folder, errno:21"
  rm -f null-device
  expectNoLitter
  ;;

learn-memory-limit)
  # Under a memory limit, threads that cannot start and allocations that fail end the run with a
  # message and status 1, never an abort, and the previous model stays whole. Where the limit
  # falls depends on the machine, so a range of limits is tried; every run must end either way.
  run 0 learn -o model tt.json
  (ulimit -v 1000000 && "$tovan" -h > /dev/null 2>&1) || { echo "skipped: tovan cannot start under a memory limit (sanitizer build)"; exit 77; }
  # A run may also fail after its model is in place; the folder then holds the new model, whole.
  # A write that fails for want of memory reports its errno (12); a forest whose growing comes near
  # the limit ends saying it does not fit in memory. The C library itself aborts a
  # thread whose thread-local destructor it cannot register; no program can catch that.
  for limit in 30000 50000 70000 90000 110000 150000 200000 300000; do
    output="$(ulimit -v "$limit" && timeout 120 "$tovan" learn -o model tt.json 2>&1)"
    status=$?
    case "$status" in
      0) ;;
      1) grep -qF -- "errno:12" <<<"$output" || grep -qF -- "The forest does not fit in memory" <<<"$output" ||
           expectText "Out of memory" ;;
      134) expectText "Fatal glibc error: failed to register TLS destructor: out of memory" ;;
      *) problem "learn -o under ulimit -v $limit ended with $status" ;;
    esac
    expectWholeModel model data.csv
  done
  # Whatever a run short of memory could not remove, the next save does.
  run 0 learn -o model tt.json
  expectNoLitter
  ;;

gen-metadata-faults)
  bigData
  run 0 gen-metadata-settings -o settings.json big.csv
  mkdir reference out
  run 0 gen-metadata -o out/metadata.json settings.json big.csv
  mv out/metadata.json out/feature-stats.json reference/
  markPrevious out/metadata.json out/feature-stats.json
  limited 1 gen-metadata -o out/metadata.json settings.json big.csv
  [ "$status" -eq 1 ] || problem "gen-metadata past the file-size limit ended with $status, expected 1"
  expectText "Could not write file"
  expectPreviousOrWhole reference out/metadata.json out/feature-stats.json
  expectNoLitter
  countSteps gen-metadata -o out/metadata.json settings.json big.csv
  for step in $(seq "$steps"); do
    markPrevious out/metadata.json out/feature-stats.json
    killedAt "$step" gen-metadata -o out/metadata.json settings.json big.csv
    expectPreviousOrWhole reference out/metadata.json out/feature-stats.json
  done
  ;;

sanitise-faults)
  # Data with missing values, so that sanitising has work to do.
  { head -n 1 data.csv; for _ in $(seq 20); do tail -n +2 data.csv | sed '3s/^[^,]*,/NA,/; 5s/,no,/,?,/'; done; } > gaps.csv
  run 0 gen-metadata-settings -o settings.json gaps.csv
  run 0 gen-metadata -o metadata-gaps.json settings.json gaps.csv
  mkdir reference
  run 0 sanitise settings.json feature-stats.json metadata-gaps.json gaps.csv
  mv clean-gaps.csv clean-metadata-gaps.json reference/
  markPrevious clean-gaps.csv clean-metadata-gaps.json
  limited 4 sanitise settings.json feature-stats.json metadata-gaps.json gaps.csv
  [ "$status" -eq 1 ] || problem "sanitise past the file-size limit ended with $status, expected 1"
  expectText "Could not write file"
  expectPreviousOrWhole reference clean-gaps.csv clean-metadata-gaps.json
  expectNoLitter
  countSteps sanitise settings.json feature-stats.json metadata-gaps.json gaps.csv
  for step in $(seq "$steps"); do
    markPrevious clean-gaps.csv clean-metadata-gaps.json
    killedAt "$step" sanitise settings.json feature-stats.json metadata-gaps.json gaps.csv
    expectPreviousOrWhole reference clean-gaps.csv clean-metadata-gaps.json
  done
  ;;

gen-settings-faults)
  mkdir reference
  run 0 gen-settings -v cv -o learn.json metadata.json data.csv
  mv learn.json reference/
  markPrevious learn.json
  limited 0 gen-settings -v cv -o learn.json metadata.json data.csv
  [ "$status" -eq 1 ] || problem "gen-settings past the file-size limit ended with $status, expected 1"
  expectText "Could not write file"
  [ "$(cat learn.json)" = "previous" ] || problem "the previous settings file changed"
  expectNoLitter
  countSteps gen-settings -v cv -o learn.json metadata.json data.csv
  for step in $(seq "$steps"); do
    markPrevious learn.json
    killedAt "$step" gen-settings -v cv -o learn.json metadata.json data.csv
    expectPreviousOrWhole reference learn.json
  done
  ;;

output-refusals)
  # Paths that hold the user's files are refused before anything is touched.
  mkdir -p inner/datasets
  cp data.csv inner/datasets/
  cp -r json-schemata tt.json metadata.json train.csv test.csv data.csv inner/
  cd inner
  run 0 learn -o ../model tt.json
  before="$(snapshot ..)"
  for target in . .. datasets "$PWD" "$PWD/datasets/" ./; do
    run 1 learn -o "$target" tt.json
    expectText "Cannot save the model to"
  done
  run 1 predict -o . ../model data.csv
  run 1 predict -o datasets ../model data.csv
  run 1 predict -o data.csv ../model data.csv
  expectText "Refusing to overwrite the input file: data.csv"
  run 1 predict -o ../model/summary.json ../model data.csv
  expectText "Refusing to write into the model folder: ../model/summary.json"
  run 1 gen-metadata-settings -o . data.csv
  run 1 gen-settings -o datasets metadata.json data.csv
  # A model folder inside a file cannot be made, which is known before learning.
  run 1 learn -o data.csv/model tt.json
  expectText "Cannot save the model to data.csv/model: no folder can be made in data.csv, errno:20"
  grep -qF "Timer(growing classifier)" <<<"$output" && problem "the forest was learnt before the refusal"
  [ "$(snapshot ..)" = "$before" ] || problem "a refused command changed files"
  cd ..
  expectNoLitter
  ;;

*)
  echo "unknown case: $case"; exit 2 ;;
esac
exit "$fail"
