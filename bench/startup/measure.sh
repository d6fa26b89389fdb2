#!/usr/bin/env bash
# Start-up cost of the app next to a minimal libadwaita window: wall-clock time
# from exec to exit and peak resident memory, with both programs quitting right
# after their first painted frame (VANTELO_EXIT_AFTER_FIRST_FRAME=1). The app
# paints its first frame once the event list's rows exist.
#
#   bench/startup/measure.sh [RUNS]      (default 10; BUILD_DIR defaults to build/)
#
# Every run goes under one Xvfb server, in the environment of the screen tests:
# GSK_RENDERER=cairo (override with VANTELO_BENCH_RENDERER) and
# GDK_DEBUG=gl-disable, so that neither program pays for a software GL start
# that would hide the app's own cost; GTK_A11Y=none, GSETTINGS_BACKEND=memory.
# One untimed run of each program warms the page cache first, so the figures
# are of a process start, not of a cold disk. The runs alternate (app,
# baseline, app, ...) so that the machine's drifting load falls on both alike,
# and each app run is set against the baseline run beside it: the ratio line
# gives the median and range of those pairs.
set -euo pipefail
cd "$(dirname "$0")/../.."

runs=${1:-10}
build=${BUILD_DIR:-build}
renderer=${VANTELO_BENCH_RENDERER:-cairo}

source bench/lib/measure.sh
measure_under_xvfb --packages "time" vantelo startup-window -- "$0" "$@"

export VANTELO_EXIT_AFTER_FIRST_FRAME=1 GSK_RENDERER=$renderer GDK_DEBUG=gl-disable

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints "milliseconds kilobytes" for one run of the program.
run_once() {
  local program=$1 start end status
  start=$(date +%s%N)
  status=0
  timeout 30 /usr/bin/time -f '%M' -o "$work/rss" "$program" >"$work/out" 2>&1 || status=$?
  end=$(date +%s%N)
  if [ "$status" -ne 0 ]; then
    echo "measure.sh: $program exited with status $status (124: it never quit after its first frame)" >&2
    sed 's/^/  | /' "$work/out" >&2
    exit 1
  fi
  echo "$(( (end - start) / 1000000 )) $(tail -n 1 "$work/rss")"
}

# Prints "median min max" of the ratios on standard input, to two places.
ratios() {
  sort -g | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.2f %.2f %.2f\n", m, v[1], v[NR] }'
}

# Prints "median min max" of the numbers on standard input, each divided by $1.
summary() {
  sort -n | awk -v d="$1" '{ v[NR] = $1 / d } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.0f %.0f %.0f %.1f %.1f %.1f\n", m, v[1], v[NR], m, v[1], v[NR] }'
}

app="$build/app/vantelo"
baseline="$build/bench/startup/startup-window"
run_once "$app" >/dev/null
run_once "$baseline" >/dev/null
: >"$work/app"
: >"$work/baseline"
for _ in $(seq "$runs"); do
  run_once "$app" >>"$work/app"
  run_once "$baseline" >>"$work/baseline"
done
# "time-ratio memory-ratio" of each app run to the baseline run after it.
paste -d' ' "$work/app" "$work/baseline" |
  awk '{ printf "%f %f\n", $1 / $3, $2 / $4 }' >"$work/ratios"

printf 'Start-up to first frame, %d runs each (interleaved), Xvfb %s, GSK_RENDERER=%s, GDK_DEBUG=gl-disable\n\n' \
  "$runs" "$measure_screen" "$renderer"
printf '%-16s %28s   %28s\n' "" "wall-clock time (ms)" "peak RSS (MiB)"
printf '%-16s %8s %8s %8s     %8s %8s %8s\n' "program" median min max median min max
for which in app baseline; do
  read -r tmed tmin tmax _ < <(cut -d' ' -f1 "$work/$which" | summary 1)
  read -r _ _ _ kmed kmin kmax < <(cut -d' ' -f2 "$work/$which" | summary 1024)
  printf '%-16s %8s %8s %8s     %8s %8s %8s\n' "$(basename "${!which}")" "$tmed" "$tmin" "$tmax" "$kmed" "$kmin" "$kmax"
done
read -r rtmed rtmin rtmax < <(cut -d' ' -f1 "$work/ratios" | ratios)
read -r rkmed rkmin rkmax < <(cut -d' ' -f2 "$work/ratios" | ratios)
printf '%-16s %8s %8s %8s     %8s %8s %8s\n' "app / baseline" "$rtmed" "$rtmin" "$rtmax" "$rkmed" "$rkmin" "$rkmax"
printf '\n(app / baseline: each app run over the baseline run after it)\n'
