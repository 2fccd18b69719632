#!/usr/bin/env bash
# Every test runs through scripts/run-test: a run that faults, or that ends
# without GoogleTest's summary, must be reported failed every time, whatever
# status Wine gives the process (0 or 5 from run to run). Children that
# report through their parent are judged the same way (svtest::ChildRunFailure).
#   reports_crashes.sh SOURCE-DIR PROBE.exe
root=$1 probe=$2
runs=${CRASH_PROBE_RUNS:-5}
wrong=0 total=0
check() {   # check WANT-STATUS(0: zero, 1: not zero) RC WHAT OUTPUT
  total=$((total + 1))
  if { [ "$1" = 0 ] && [ "$2" != 0 ]; } || { [ "$1" = 1 ] && [ "$2" = 0 ]; }; then
    echo "$3: status $2"
    printf '%s\n' "$4" | tail -20
    wrong=$((wrong + 1))
  fi
}
for ((i = 1; i <= runs; i++)); do
  for row in pass:0 fail:1 fault:1 fault-at-exit:1 exit-early:1 child-fault:1; do
    mode=${row%:*}
    out=$(bash "$root/scripts/run-test" "$probe" --gtest_brief=1 "$mode" 2>&1)
    check "${row#*:}" $? "run-test on a probe that ends as \"$mode\", run $i" "$out"
  done
  # The probe judges its faulting children itself; its own status is sound.
  out=$("$root/scripts/wine-run" "$probe" --gtest_brief=1 judge-children 2>&1)
  check 0 $? "the probe judging its children, run $i" "$out"
done
echo "reports_crashes: $((total - wrong)) passed, $wrong failed"
[ "$wrong" = 0 ]
