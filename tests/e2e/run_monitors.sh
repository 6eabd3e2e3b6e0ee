#!/usr/bin/env bash
# The end-to-end "monitors" tests on layouts of several monitors: for each, a
# virtual display as large as the layout's bounding box, one RandR monitor
# description per monitor (the first, the primary, on the output "screen"),
# and Wine's X11 driver asked for the monitors through Xinerama
# (UseXRandR=N), which the X server answers from those descriptions. A Wine
# prefix of its own. Expects the Windows build in build/win64. Exits non-zero
# when a test fails.
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib/common.sh"
own_display_and_wine
export WINEPREFIX="$BUILD/wineprefix-monitors"

# name | framebuffer | X monitors (WxH+X+Y, the primary first) | the same in Windows' coordinates (left,top,right,bottom)
LAYOUTS=(
  "two rows of two|3840x2160|1920x1080+0+0 1920x1080+1920+0 1920x1080+0+1080 1920x1080+1920+1080|0,0,1920,1080;1920,0,3840,1080;0,1080,1920,2160;1920,1080,3840,2160"
  "a portrait monitor beside a landscape one|3000x1920|1920x1080+1080+420 1080x1920+0+0|0,0,1920,1080;-1080,-420,0,1500"
  "different heights, an offset, negative coordinates|3200x1080|1920x1080+1280+0 1280x1024+0+56|0,0,1920,1080;-1280,56,0,1080"
  "a large monitor between two smaller ones at the same top|6400x1440|1920x1080+0+0 2560x1440+1920+0 1920x1080+4480+0|0,0,1920,1080;1920,0,4480,1440;4480,0,6400,1080"
)

passed=0 failed=0
: >"$BUILD/e2e-monitors.log"
for layout in "${LAYOUTS[@]}"; do
  IFS='|' read -r name framebuffer monitors expected <<<"$layout"
  # shellcheck disable=SC2086
  show_monitor_layout "$framebuffer" $monitors
  log "monitors: $name ($framebuffer: $monitors)"
  KESTRANE_MONITORS="$expected" wine "$BUILD/win64/e2e_driver.exe" "$@" monitors 2>&1 | tr -d '\r' |
    tee -a "$BUILD/e2e-monitors.log" | tee "$BUILD/e2e-monitors-last.log"
  wineserver -k 2>/dev/null || true
  add_driver_counts "$BUILD/e2e-monitors-last.log"
done
echo "monitors: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
