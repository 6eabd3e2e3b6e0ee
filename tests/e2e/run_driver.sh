#!/usr/bin/env bash
# One group of the end-to-end driver's tests on a virtual 1920 x 1080 display,
# in a Wine prefix (build/wineprefix-e2e-<group>) and under a Wine server of the
# group's own, so that groups run side by side without meeting.
#
#   tests/e2e/run_driver.sh <group> [driver arguments...]
#
# e.g. tests/e2e/run_driver.sh band --areas=band,strips, or
# tests/e2e/run_driver.sh mine band.jumps to run one test. The driver's output
# goes to build/e2e-<group>.log too. Expects the Windows build in build/win64.
# Exits non-zero when a test fails or none ran.
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib/common.sh"
group=${1:?usage: run_driver.sh <group> [driver arguments...]}
shift
own_display_and_wine
export WINEPREFIX="$BUILD/wineprefix-e2e-$group"

ensure_display 1920x1080x24 || exit 1
xsetroot -solid '#3a6ea5'
log "booting $WINEPREFIX on $DISPLAY"
boot_wine
log "end-to-end tests ($group) under Wine on $DISPLAY"
wine "$BUILD/win64/e2e_driver.exe" "$@" 2>&1 | tr -d '\r' | tee "$BUILD/e2e-$group.log"
status=${PIPESTATUS[0]}
# The driver's last line tells its result; a crash leaves none.
summary=$(grep -E '^e2e: [0-9]+ passed, [0-9]+ failed' "$BUILD/e2e-$group.log" | tail -n 1)
run_passed=$(sed -nE 's/^e2e: ([0-9]+) passed.*/\1/p' <<<"$summary")
run_failed=$(sed -nE 's/.* ([0-9]+) failed.*/\1/p' <<<"$summary")
if [ "$status" -ne 0 ] && [ "${run_failed:-0}" -eq 0 ]; then run_failed=1; fi
echo "$group: ${run_passed:-0} passed, ${run_failed:-1} failed"
[ "$status" -eq 0 ] && [ -n "$run_passed" ] && [ "$run_passed" -gt 0 ] && [ "${run_failed:-1}" -eq 0 ]
