# Shared by the project's scripts: paths, dependency install, Wine and Xvfb.
# shellcheck shell=bash

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="$ROOT/build"
export WINEPREFIX="$BUILD/wineprefix"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

PACKAGES=(cmake g++ make libgtest-dev googletest mingw-w64 g++-mingw-w64-x86-64 wine wine64
          xvfb xdotool x11-apps x11-utils x11-xserver-utils imagemagick python3 clang libclang-rt-14-dev
          fonts-wine libxml2-utils picom)

log() { printf '== %s\n' "$*" >&2; }

# Installs whatever of the toolchain, Wine, Xvfb and the test tools is missing.
ensure_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  log "installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -q >/dev/null
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
}

build_host() {
  cmake -S "$ROOT" -B "$BUILD/host" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD/host" -j"$(nproc)"
}

# The source's commit and its date, for tools that want a date: the same
# bytes from the same commit whenever and wherever it is built.
source_commit() { git -C "$ROOT" rev-parse HEAD 2>/dev/null || echo unknown; }
source_date_epoch() { git -C "$ROOT" log -1 --format=%ct 2>/dev/null || echo 0; }

build_win64() {
  export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(source_date_epoch)}"
  cmake -S "$ROOT" -B "$BUILD/win64" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD/win64" -j"$(nproc)"
}

# Only the program: the test drivers are 64-bit tools.
build_win32() {
  export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(source_date_epoch)}"
  cmake -S "$ROOT" -B "$BUILD/win32" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-i686.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DKESTRANE_32BIT=ON --no-warn-unused-cli >/dev/null
  cmake --build "$BUILD/win32" -j"$(nproc)" --target kestrane
}

# A virtual display unless one is given; -noreset keeps the root colour.
# Xvfb picks a free display number itself and writes it once it accepts
# connections, so scripts started at the same moment never pick the same one.
XVFB_PID=""
ensure_display() {
  local size="${1:-1920x1080x24}" number_file n=""
  if [ -n "${DISPLAY:-}" ] && [ -z "${KESTRANE_OWN_DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  number_file=$(mktemp /tmp/kestrane-display.XXXXXX)
  Xvfb -displayfd 3 -screen 0 "$size" -noreset -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 1 600); do
    [ "$(wc -l <"$number_file")" -ge 1 ] && { n=$(head -n 1 "$number_file"); break; }
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  rm -f "$number_file"
  if ! [[ "$n" =~ ^[0-9]+$ ]]; then
    log "Xvfb did not start a display of $size"
    stop_display
    return 1
  fi
  export DISPLAY=":$n"
}

# Describes monitors on the display, "WxH+X+Y" each, the first (the primary)
# on the output "screen"; Wine reads them through Xinerama when its X11
# driver value UseXRandR is N.
set_monitors() {
  local n=0 m w h rest
  for m in "$@"; do
    w=${m%%x*}; rest=${m#*x}; h=${rest%%+*}
    # A size in millimetres at 96 DPI, as a real monitor reports one.
    xrandr --setmonitor "KESTRANE$n" "$w/$((w * 254 / 960))x$h/$((h * 254 / 960))+${m#*+}" \
      "$([ "$n" -eq 0 ] && echo screen || echo none)" >/dev/null
    n=$((n + 1))
  done
}

# A virtual display of the framebuffer's size with the monitors described on
# it, and the script's prefix (booted the first time) reading them through
# Xinerama.
show_monitor_layout() {  # framebuffer monitors...
  local framebuffer=$1
  shift
  stop_display
  ensure_display "${framebuffer}x24"
  xsetroot -solid '#3a6ea5'
  set_monitors "$@"
  if [ ! -d "$WINEPREFIX" ]; then
    log "booting $WINEPREFIX"
    boot_wine
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /d N /f >/dev/null 2>&1
    wineserver -w
  fi
}

# Adds the counts of a driver run ("e2e: N passed, N failed" in its log) to
# the caller's passed and failed; a run that passed nothing is a failure.
add_driver_counts() {  # log
  local summary run_passed run_failed
  summary=$(grep -E '^e2e: [0-9]+ passed, [0-9]+ failed' "$1" | tail -n 1)
  run_passed=$(sed -nE 's/^e2e: ([0-9]+) passed.*/\1/p' <<<"$summary")
  run_failed=$(sed -nE 's/.* ([0-9]+) failed.*/\1/p' <<<"$summary")
  passed=$((passed + ${run_passed:-0}))
  if [ -z "$run_passed" ] || [ "$run_passed" -eq 0 ]; then failed=$((failed + 1)); else failed=$((failed + ${run_failed:-1})); fi
}

# A virtual display and a Wine server of the script's own, both ended when
# the script ends, however it ends.
own_display_and_wine() {
  export KESTRANE_OWN_DISPLAY=1
  trap 'wineserver -k 2>/dev/null || true; stop_display' EXIT
}

stop_display() {
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=""
}

# A compositing manager on the display, which blends layered windows as
# Windows does (Wine hands their opacity to X and leaves the blending to it):
# picom with its xrender backend and no configuration file (no shadows, no
# fading, no rules). Its log goes to the file given.
PICOM_PID=""
start_compositor() {
  picom --backend xrender --config /dev/null >>"${1:-/dev/null}" 2>&1 &
  PICOM_PID=$!
  # It ends at once when it cannot compose (another compositor, no extension).
  sleep 1
  kill -0 "$PICOM_PID" 2>/dev/null
}

stop_compositor() {
  if [ -n "$PICOM_PID" ]; then
    kill "$PICOM_PID" 2>/dev/null || true
    wait "$PICOM_PID" 2>/dev/null || true
  fi
  PICOM_PID=""
}

# Our own Wine prefix under the build folder, booted once per run.
boot_wine() {
  # A new prefix starts as a copy of a booted one when the caller names one
  # (scripts/test boots one for all its steps): booting from nothing takes
  # Wine far longer. A copy gets a Wine server of its own all the same.
  if [ ! -e "$WINEPREFIX" ] && [ -n "${KESTRANE_WINE_TEMPLATE:-}" ] && [ -f "$KESTRANE_WINE_TEMPLATE/system.reg" ]; then
    cp -a "$KESTRANE_WINE_TEMPLATE" "$WINEPREFIX"
  fi
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  # Wine's own Tahoma (the dialogs' and the band's font) and Marlett (the
  # caption buttons' glyphs) are only found in the prefix's Fonts folder.
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  mkdir -p "$fonts"
  for f in tahoma.ttf tahomabd.ttf marlett.ttf; do
    [ -f "/usr/share/wine/fonts/$f" ] && [ ! -f "$fonts/$f" ] && cp "/usr/share/wine/fonts/$f" "$fonts/"
  done
  # A virtual display has no window manager: Wine would otherwise wait two
  # seconds for one each time an activated window is hidden.
  if [ -n "$XVFB_PID" ]; then
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
  fi
  wineserver -w 2>/dev/null || true
}
