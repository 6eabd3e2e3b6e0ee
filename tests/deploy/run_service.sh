#!/usr/bin/env bash
# The Kestrane service as the 64-bit package installs it, under Wine: it runs,
# starts the session's watcher, whose band comes after StartAfterIdle; the
# control system's command through the shell ends bands and holds the
# watchers; its event log entries; a replaced program file; the removal.
# Own Wine prefix, own virtual display. Expects the Windows build in build/win64.
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib/common.sh"
HERE="$ROOT/tests/deploy"
OUT="$BUILD/service"
KEY='HKCU\Software\Varnel\KestraneWorkstation'
cd "$ROOT"
mkdir -p "$OUT"

passed=0 failed=0
ok()   { passed=$((passed + 1)); printf 'ok   %s\n' "$*"; }
fail() { failed=$((failed + 1)); printf 'FAIL %s\n' "$*"; }
expect() { local label=$1; shift; if "$@"; then ok "$label"; else fail "$label"; fi; }
same() { if [ "$2" = "$3" ]; then ok "$1"; else fail "$1: expected '$2', got '$3'"; fi; }
within() {  # seconds command...: true once the command succeeds
  local end=$((SECONDS + $1)); shift
  while [ "$SECONDS" -lt "$end" ]; do "$@" && return 0; sleep 0.5; done
  "$@"
}

own_display_and_wine
export WINEPREFIX="$BUILD/wineprefix-service"
ensure_display 1280x1024x24
xsetroot -solid '#3a6ea5'
log "booting $WINEPREFIX on $DISPLAY"
rm -rf "$WINEPREFIX"
boot_wine
# As at a real logon: the display is in the machine's environment before the
# Wine server starts, so the processes the service starts in the session reach it.
wine reg add 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' /v DISPLAY /d "$DISPLAY" /f >/dev/null 2>&1
wine reg add "$KEY" /v StartAfterIdle /t REG_DWORD /d 3 /f >/dev/null 2>&1
wineserver -k; wineserver -w
wineserver -p
# The session's first program, an ordinary window; services.exe, started with
# it, hands its standard error on to the service: the event log's strings
# (information entries are traces, warnings and errors their own classes).
WINEDEBUG=+eventlog wine notepad >/dev/null 2>"$OUT/wine.log" &

for tool in findWindow shellRun; do
  x86_64-w64-mingw32-g++ -std=c++20 -O2 -Wall -Wextra -Werror -static -o "$OUT/$tool.exe" "$HERE/$tool.cpp"
done
wixl -a x64 -D Arch=x64 -D SaverFile=build/win64/kestrane.scr -D IconFile=resources/kestrane.ico \
     -o "$OUT/kestrane.msi" deploy/kestrane.wxs

EXE_DIR="$WINEPREFIX/drive_c/Program Files/Varnel/Kestrane Workstation"
EXE='C:\Program Files\Varnel\Kestrane Workstation\kestrane.exe'
service_state() { wine sc query KestraneWorkstation 2>/dev/null | tr -d '\r' | awk '$1 == "STATE" { print $4 }'; }
watcher_pids() { pgrep -f 'Kestrane Workstation.kestrane\.exe"? /w' | sort | tr '\n' ' ' | sed 's/ $//'; }
band_shows() { wine "$OUT/findWindow.exe" TfrmSaver >/dev/null 2>&1; }
no_band() { ! band_shows; }
events() { tr -d '\r' <"$OUT/wine.log" | grep -c "ReportEventW L\"$1"; }
shell_run() { wine "$OUT/shellRun.exe" "$@" >/dev/null 2>&1; echo $?; }

log "installing the package"
expect "the first program of the session runs" within 20 bash -c "wine '$OUT/findWindow.exe' Notepad >/dev/null 2>&1"
wine msiexec /i "$OUT/kestrane.msi" /qn; rc=$?
same "msiexec /i kestrane.msi /qn succeeds" 0 "$rc"
expect "kestrane.exe is in Program Files\\Varnel\\Kestrane Workstation" cmp -s "$EXE_DIR/kestrane.exe" build/win64/kestrane.scr
same "the service runs" RUNNING "$(service_state)"
same "no Run value is left" 0 "$(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Run' /v 'Kestrane Workstation' 2>/dev/null | tr -d '\r' | grep -c Kestrane)"
some_watcher() { [ -n "$(watcher_pids)" ]; }
no_watcher() { [ -z "$(watcher_pids)" ]; }
expect "a watcher the service started runs from kestrane.exe" within 10 some_watcher
first_watcher=$(watcher_pids)
same "... one" 1 "$(wc -w <<<"$first_watcher")"
expect "the band comes after StartAfterIdle (3 s)" within 15 band_shows
same "the service said it started" 1 "$(events 'The Kestrane Workstation service started.')"
same "... and started the watcher" 1 "$(events 'The watcher was started in session 1')"

log "the control system's command through the shell"
same "kestrane.exe /e 20 started through ShellExecuteEx ends with 0" 0 "$(shell_run "$EXE" /e 20)"
expect "... the band is gone" within 3 no_band
sleep 8
expect "... and the watcher holds: no band 8 s later (idle time 3 s, hold 20 s)" no_band
same "the command is in the event log, with who sent it" 1 \
  "$(tr -d '\r' <"$OUT/wine.log" | grep -c 'End of the band requested by .*(process [0-9]*, C:\\\\Program Files\\\\Varnel\\\\Kestrane Workstation\\\\kestrane.exe); no band for 20 seconds')"
wine 'C:\windows\system32\kestrane.scr' /s >/dev/null 2>&1 &
expect "a band Windows' own kestrane.scr /s started" within 10 band_shows
same "... ends on kestrane.exe /e through the shell" 0 "$(shell_run "$EXE" /e 20)"
expect "... at once" within 3 no_band
same "a hold beyond a day is refused with exit code 2" 2 "$(shell_run "$EXE" /e 1000000000)"

log "the program file replaced under a running watcher"
mv "$EXE_DIR/kestrane.exe" "$EXE_DIR/kestrane.old"
cp build/win64/kestrane.scr "$EXE_DIR/kestrane.exe"
expect "the watcher ends" within 15 bash -c "! pgrep -f 'Kestrane Workstation.kestrane\\.exe\"? /w' | grep -qx '$first_watcher'"
# At once when the old one ran a minute, else a minute after its start.
expect "... and the service starts the new file's within the minute after the last start" within 70 bash -c "[ -n \"\$(pgrep -f 'Kestrane Workstation.kestrane\\.exe\"? /w')\" ]"
same "... which it says" 1 "$(events 'The watcher was started again in session 1')"
rm -f "$EXE_DIR/kestrane.old"

log "a watcher that dies"
# After it has run a while: one that ends at once only stood aside.
sleep 6
killed_at=$SECONDS
kill -9 $(watcher_pids) 2>/dev/null
expect "the watcher is gone" within 5 no_watcher
sleep 20
expect "... and not started again at once (at most once a minute)" no_watcher
expect "... but within the minute after its last start" within 50 some_watcher
echo "   (started again $((SECONDS - killed_at)) s after it died)"
same "... which the service says" 2 "$(events 'The watcher was started again in session 1')"

log "removal"
# A band still running from kestrane.exe would keep the file until a restart,
# as on Windows: the command ends it and holds the watcher off.
same "the bands end and hold before the removal" 0 "$(shell_run "$EXE" /e 600)"
expect "... none shows" within 3 no_band
wine msiexec /x "$OUT/kestrane.msi" /qn; rc=$?
same "msiexec /x kestrane.msi /qn succeeds" 0 "$rc"
same "... the service is gone" "" "$(service_state)"
expect "... and so are its watchers" within 10 no_watcher
expect "... and kestrane.exe" test ! -e "$EXE_DIR/kestrane.exe"
same "... the service said it stopped" 1 "$(events 'The Kestrane Workstation service stopped.')"

echo "service: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
