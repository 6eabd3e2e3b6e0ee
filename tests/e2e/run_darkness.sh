#!/usr/bin/env bash
# The end-to-end "darkness" tests: a see-through band under a compositing
# manager. Wine gives a layered window's opacity to X as
# _NET_WM_WINDOW_OPACITY and leaves the blending to the compositor: picom with
# its xrender backend on a virtual display of our own, the composed screen read
# with ImageMagick's import (xwd and Wine's own capture read the windows
# unblended). One monitor, then two rows of monitors described to Wine through
# Xinerama as tests/e2e/run_monitors.sh does. A Wine prefix of its own; picom
# ends with the step. Expects the Windows build in build/win64. Exits non-zero
# when a test fails.
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib/common.sh"
own_display_and_wine
export WINEPREFIX="$BUILD/wineprefix-darkness"
# The driver's darkness tests run only where a compositor blends.
export KESTRANE_COMPOSITOR=1

trap 'stop_compositor; wineserver -k 2>/dev/null || true; stop_display' EXIT

# name | framebuffer | X monitors (WxH+X+Y, the primary first)
LAYOUTS=(
  "one monitor|1920x1080|1920x1080+0+0"
  "two rows of monitors|1920x2160|1920x1080+0+0 1920x1080+0+1080"
)

passed=0 failed=0
: >"$BUILD/e2e-darkness.log"
: >"$BUILD/e2e-darkness-picom.log"
for layout in "${LAYOUTS[@]}"; do
  IFS='|' read -r name framebuffer monitors <<<"$layout"
  stop_compositor
  # shellcheck disable=SC2086
  show_monitor_layout "$framebuffer" $monitors
  if ! start_compositor "$BUILD/e2e-darkness-picom.log"; then
    log "picom did not start on $DISPLAY"
    failed=$((failed + 1))
    continue
  fi
  log "darkness: $name ($framebuffer: $monitors), picom on $DISPLAY"
  wine "$BUILD/win64/e2e_driver.exe" "$@" darkness 2>&1 | tr -d '\r' |
    tee -a "$BUILD/e2e-darkness.log" | tee "$BUILD/e2e-darkness-last.log"
  wineserver -k 2>/dev/null || true
  stop_compositor
  add_driver_counts "$BUILD/e2e-darkness-last.log"
done
echo "darkness: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
