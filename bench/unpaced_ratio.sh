#!/usr/bin/env bash
# The fast mode against lrzsz on an unpaced pseudo-terminal pair (the line simulator with --baud 0),
# in one run: RUNS transfers of a random file of SIZE bytes between two programs through Browse
# (bench/line_soak.sh), then as many with both programs in --legacy, then as many with lrzsz's sz and
# rz (bench/lrzsz_line.sh). Prints each one's lines, then the median and the worst of each and the
# ratios fast mode / lrzsz and --legacy / lrzsz of the medians and of the worst.
# Usage: bench/unpaced_ratio.sh [--runs N] [--size BYTES]   (default 3, 4194304)
# Needs what the two scripts need, and a build in $BUILD (default build/).
set -euo pipefail
bench=$(dirname "$0")
runs=3
size=4194304
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2 ;;
    --size) size=$2 ;;
    *) echo "unpaced_ratio: tanınmayan seçenek: '$1' (bkz. $0 başındaki açıklama)" >&2; exit 2 ;;
  esac
  shift 2 || { echo "unpaced_ratio: '$1' seçeneği bir değer ister" >&2; exit 2; }
done
output=$(mktemp)
trap 'rm -f "$output"' EXIT

# soak_figures [OPTION]...: the soak's runs on the unpaced line; prints its lines, and its median and
# worst bytes per second last.
soak_figures() {
  "$bench/line_soak.sh" --baud 0 --size "$size" --runs "$runs" --settings plain --no-token "$@" | tee "$output" >&2
  sed -n 's/.*median \([0-9]*\) bytes\/s, worst \([0-9]*\) bytes\/s.*/\1 \2/p' "$output"
}

read -r fast_median fast_worst < <(soak_figures)
read -r legacy_median legacy_worst < <(soak_figures --options --legacy)
"$bench/lrzsz_line.sh" --baud 0 --size "$size" --runs "$runs" clean | tee "$output" >&2
read -r lrzsz_worst lrzsz_median < <(sed -n 's/.*worst \([0-9]*\), median \([0-9]*\) bytes\/s.*/\1 \2/p' "$output")

awk -v size="$size" -v fm="$fast_median" -v fw="$fast_worst" -v lm="$legacy_median" -v lw="$legacy_worst" \
  -v zm="$lrzsz_median" -v zw="$lrzsz_worst" 'BEGIN {
  printf "unpaced, %d bytes; median (worst) bytes/s\n", size
  printf "fast mode: %.0f (%.0f); --legacy: %.0f (%.0f); lrzsz: %.0f (%.0f)\n", fm, fw, lm, lw, zm, zw
  printf "fast mode / lrzsz: %.2f (worst %.2f); --legacy / lrzsz: %.2f (worst %.2f)\n", fm / zm, fw / zw, lm / zm, lw / zw
}'
