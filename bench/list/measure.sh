#!/usr/bin/env bash
# The event list with 1,000, 10,000 and 100,000 events in the store, next to
# its floor: a bare GtkListView showing the same rows' texts over the same
# events. For each size and each of the two, the list's first frame, the
# rebuild (reloadEventList), the sort's Done and a page of scrolling, each
# from the tap to the end of the next painted frame that shows its result,
# and the process's peak resident memory.
#
#   bench/list/measure.sh [RUNS] [REPEATS]   (defaults 3 and 5; BUILD_DIR defaults to build/)
#
# Each run is a process of its own (a first frame and a peak memory each);
# within a run every action is repeated REPEATS times and the run reports
# medians. Runs of the app and of the floor alternate, so that the machine's
# noise falls on both. The table shows the medians over the runs; "beyond"
# is the app's time less the filter and sort that the action runs (as the tap
# runs them; for the first frame, the first load's sorts timed on their own). Everything runs under one Xvfb server with
# GSK_RENDERER=cairo, GTK_A11Y=none and GSETTINGS_BACKEND=memory.
set -euo pipefail
cd "$(dirname "$0")/../.."

runs=${1:-3}
repeats=${2:-5}
build=${BUILD_DIR:-build}
sizes=${VANTELO_LIST_SIZES:-"1000 10000 100000"}

source bench/lib/measure.sh
measure_under_xvfb list-benchmark -- "$0" "$@"

export GSK_RENDERER=cairo

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
program="$build/bench/list/list-benchmark"

# Appends "variant size name value" lines for one run.
run_once() {
  local variant=$1 size=$2
  if ! timeout 600 "$program" --variant "$variant" --events "$size" --repeats "$repeats" >"$work/out" 2>&1; then
    echo "measure.sh: $program --variant $variant --events $size failed" >&2
    sed 's/^/  | /' "$work/out" >&2
    exit 1
  fi
  awk -v v="$variant" -v s="$size" 'NF == 2 { print v, s, $1, $2 }' "$work/out" >>"$work/samples"
}

: >"$work/samples"
for size in $sizes; do
  for _ in $(seq "$runs"); do
    run_once app "$size"
    run_once floor "$size"
  done
done

printf 'Event list against a bare GtkListView with the same texts (the floor)\n'
printf 'Xvfb %s, GSK_RENDERER=cairo; medians of %d runs, each the median of %d repeats\n\n' "$measure_screen" "$runs" "$repeats"
awk -v sizes="$sizes" '
  function median(key,    n, i, j, t, a) {
    n = split(values[key], a, " ")
    for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] + 0 > a[j] + 0; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  { values[$1 " " $2 " " $3] = values[$1 " " $2 " " $3] " " $4 }
  END {
    split("first_frame_ms reload_ms done_ms scroll_ms", actions, " ")
    split("first frame|reloadEventList|sort Done|page scroll", names, "|")
    split("first_load_sorts_ms reload_sort_ms done_sort_ms -", work, " ")
    printf "%-8s %-16s %10s %10s %7s %14s %12s\n", "events", "action", "app ms", "floor ms", "ratio", "filter+sort", "app beyond"
    n = split(sizes, order, " ")
    for (k = 1; k <= n; k++) {
      s = order[k]
      for (i = 1; i <= 4; i++) {
        app = median("app " s " " actions[i]); floor = median("floor " s " " actions[i])
        own = (work[i] == "-") ? 0 : median("app " s " " work[i])
        printf "%-8s %-16s %10.1f %10.1f %7.2f %14.1f %12.1f\n", s, names[i], app, floor, (floor > 0 ? app / floor : 0), own, app - own
      }
      printf "%-8s %-16s %10.1f %10.1f %7.2f\n", s, "peak RSS (MiB)", median("app " s " peak_rss_kib") / 1024, median("floor " s " peak_rss_kib") / 1024, median("app " s " peak_rss_kib") / median("floor " s " peak_rss_kib")
    }
  }' "$work/samples"
