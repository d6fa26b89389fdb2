#!/usr/bin/env bash
# scripts/run.sh without a display: the port it is given, and what it starts.
# The script runs from a copy of the scripts folder beside stand-ins for the
# installer, CMake and the app, so that nothing is installed or built and the
# app's launch can be read back.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/root/scripts" "$work/root/build/app" "$work/bin" "$work/runtime"
chmod 700 "$work/runtime"
cp "$source_dir/scripts/run.sh" "$work/root/scripts/run.sh"
printf '#!/bin/sh\necho installer >>"%s/reached"\nexit "${STAND_IN_INSTALL_STATUS:-0}"\n' "$work" \
  >"$work/root/scripts/install-deps.sh"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/cmake"
printf '#!/bin/sh\necho "app $GDK_BACKEND $BROADWAY_DISPLAY ${VANTELO_SEPARATE_INSTANCE:-unset}" >>"%s/reached"\n' "$work" \
  >"$work/root/build/app/vantelo"
chmod +x "$work/root/scripts/"*.sh "$work/bin/cmake" "$work/root/build/app/vantelo"

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# Runs the copy without a display; its status, standard output and standard
# error land in $status, $work/out and $work/err.
run() {
  rm -f "$work/reached"
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/bin:$PATH" XDG_RUNTIME_DIR="$work/runtime" "$@" \
    timeout 20 "$work/root/scripts/run.sh" >"$work/out" 2>"$work/err" </dev/null || status=$?
}

# A port that is no port: one line naming the setting, a failure, before anything is installed.
for port in abc 0 65536 -1 80a 123456 " 80" 1e3 0x50; do
  run VANTELO_BROADWAY_PORT="$port" STAND_IN_INSTALL_STATUS=1
  [ "$status" -ne 0 ] || fail "port \"$port\" was accepted"
  [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q 'VANTELO_BROADWAY_PORT must be a port number from 1 to 65535' "$work/err" ||
    fail "port \"$port\": standard error was: $(cat "$work/err")"
  [ ! -e "$work/reached" ] || fail "port \"$port\": the installer ran"
done

# Ports in range go on to the installation (which the stand-in stops).
for port in 1 08080 65535; do
  run VANTELO_BROADWAY_PORT="$port" STAND_IN_INSTALL_STATUS=1
  grep -qx installer "$work/reached" 2>/dev/null || fail "port \"$port\" was refused: $(cat "$work/err")"
done

# Served on a free port: the address printed is the port served, and the app
# runs over Broadway as its own instance; the server goes with the app. A
# configured map service keeps the script from starting the loopback one.
port=$("$(command -v /usr/bin/python3 || command -v python3)" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
run VANTELO_BROADWAY_PORT="$port" VANTELO_MAP_SERVICE_URL=http://127.0.0.1:9
[ "$status" -eq 0 ] || fail "the served run failed ($status): $(cat "$work/err")"
grep -q "Open http://127.0.0.1:$port/" "$work/out" || fail "no address with port $port: $(cat "$work/out")"
grep -Eq '^app broadway :[0-9]+ 1$' "$work/reached" || fail "the app was started as: $(cat "$work/reached")"
if grep -q ":$(printf '%04X' "$port") 00000000:0000 0A" /proc/net/tcp /proc/net/tcp6 2>/dev/null; then
  fail "port $port still has a listener after the run"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failed" >&2
  exit 1
fi
echo "run.sh: every case passed"
