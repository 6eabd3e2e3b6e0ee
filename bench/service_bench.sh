#!/usr/bin/env bash
# What the Kestrane service (kestrane.exe /v) costs while nothing happens,
# next to the reference band (bench/referenceBand.cpp) measured in the same
# run: CPU of its own process, resident memory, and how often its threads
# woke (voluntary context switches of all its threads, Wine's own included).
# Then the control system's command: the time from the start of
# kestrane.exe /e to the band's window gone, BENCH_ENDS times.
# BENCH_SECONDS (at least 60) sets the idle measurement's length.
set -euo pipefail
source "$(dirname "$0")/../scripts/lib/common.sh"
source "$(dirname "$0")/measure.sh"
ensure_packages
build_win64 >/dev/null
export KESTRANE_OWN_DISPLAY=1
export WINEPREFIX="$BUILD/wineprefix-service-bench"
seconds="${BENCH_SECONDS:-60}"
ends="${BENCH_ENDS:-5}"
wakes() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { s += $2 } END { print s + 0 }'; }
rss_kib() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status"; }
idle() {  # pid: own-% rss-KiB wakes-per-s over the measured seconds
  local before after wakes_before wakes_after
  before=$(cpu_ticks "$1"); wakes_before=$(wakes "$1")
  sleep "$seconds"
  after=$(cpu_ticks "$1"); wakes_after=$(wakes "$1")
  awk -v b="$before" -v a="$after" -v t="$ticks" -v s="$seconds" -v r="$(rss_kib "$1")" \
      -v wb="$wakes_before" -v wa="$wakes_after" \
    'BEGIN { printf "%.3f %d %.2f\n", 100 * (a - b) / t / s, r, (wa - wb) / s }'
}

ensure_display 1920x1080x24
trap 'wineserver -k 2>/dev/null; stop_display' EXIT
boot_wine
wineserver -p
wine reg delete 'HKCU\Software\Varnel\KestraneWorkstation' /f >/dev/null 2>&1 || true
exe=$(winepath -w "$BUILD/win64/kestrane.exe")
wine sc delete KestraneWorkstation >/dev/null 2>&1 || true
wine sc create KestraneWorkstation binpath= "\"$exe\" /v" >/dev/null 2>&1
wine net start KestraneWorkstation >/dev/null 2>&1
sleep 3
# A service has no display of its own: found by the Wine prefix it runs in.
service=$(pgrep -f 'kestrane\.exe"? /v' | while read -r p; do
  tr '\0' '\n' < "/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && echo "$p"; done | tail -n1)
[ -n "$service" ] || { echo "the service did not start" >&2; exit 1; }
printf '%-22s %-10s %-10s %s\n' program "CPU own" "RSS KiB" "wakes/s"
reference=$(start_and_find "$BUILD/win64/referenceBand.exe" 'referenceBand.exe')
sleep 3
read -r a b c < <(idle "$reference")
kill "$reference" 2>/dev/null || true
printf '%-22s %-10s %-10s %s\n' "reference band" "$a %" "$b" "$c"
read -r a b c < <(idle "$service")
printf '%-22s %-10s %-10s %s\n' "service, idle" "$a %" "$b" "$c"

# The command through the service: from its start to the band's window gone,
# alternating with the reference of a 10-px mouse move, timed the same way
# (the looks themselves start a Wine program each: both include that).
x86_64-w64-mingw32-g++ -std=c++20 -O2 -static -o "$BUILD/findWindow.exe" "$ROOT/tests/deploy/findWindow.cpp"
band_gone_ms() {  # how: command or move
  xdotool mousemove 640 480
  wine "$BUILD/win64/kestrane.scr" /s >/dev/null 2>&1 &
  for _ in $(seq 1 50); do wine "$BUILD/findWindow.exe" TfrmSaver >/dev/null 2>&1 && break; sleep 0.2; done
  sleep 1
  local start
  start=$(date +%s%N)
  if [ "$1" = command ]; then wine "$exe" /e >/dev/null 2>&1 & else xdotool mousemove_relative 10 0; fi
  while wine "$BUILD/findWindow.exe" TfrmSaver >/dev/null 2>&1; do :; done
  echo $(( ($(date +%s%N) - start) / 1000000 ))
  wait
  # The command holds the watchers for an idle period only; nothing to undo here.
}
for i in $(seq 1 "$ends"); do
  move=$(band_gone_ms move)
  command=$(band_gone_ms command)
  echo "round $i: band gone ${move} ms after a 10-px move, ${command} ms after kestrane.exe /e started"
done
wine net stop KestraneWorkstation >/dev/null 2>&1
wine sc delete KestraneWorkstation >/dev/null 2>&1
