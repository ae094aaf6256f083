#!/usr/bin/env bash
# The reference for file transfer on a serial line: lrzsz's ZMODEM (sz on one end, rz on the other)
# with its defaults, on the line simulator at the given settings, the same line the program's own
# figures come from. For each setting, RUNS transfers of a random file of SIZE bytes (or of a copy
# of the file --file names); prints one line per run (bytes per second, byte-exact or not) and the
# worst and median of the setting.
# Usage: bench/lrzsz_line.sh [--runs N] [--size BYTES] [--file PATH] [--baud N] [--give-up SECONDS]
#                            [--seed S] [SETTING...]
#   SETTING: "clean" (or "plain"), "noise-P" (a bit flipped in a character with chance P), "stall-MS-F" (a pause
#   of MS ms after a share F of the characters), "slip-P", "damage-N-F", "burst-MS" or any other of
#   bench/line_settings.sh; default clean noise-0.0001
#   noise-0.001 stall-16-0.002. A transfer not done within --give-up seconds (default 150) counts as
#   not finished. --seed gives the simulator's damage of every run (by default it differs from run
#   to run), so that a run can stand beside the program's on the same damage (bench/side_by_side.sh).
# Needs sz and rz (Debian: lrzsz, from scripts/setup) and a build in $BUILD (default build/).
set -euo pipefail
source "$(dirname "$0")/line_settings.sh"
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${BUILD:-$root/build}")
simulator="$build/tests/line_simulator/line_simulator"
runs=3
size=65536
baud=57600
give_up=150
seed=""
file=""
settings=()
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --file) file=$2; shift 2 ;;
    --baud) baud=$2; shift 2 ;;
    --give-up) give_up=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --*) echo "lrzsz_line: tanınmayan seçenek: '$1'" >&2; exit 2 ;;
    *) settings+=("$1"); shift ;;
  esac
done
[ ${#settings[@]} -gt 0 ] || settings=(clean noise-0.0001 noise-0.001 stall-16-0.002)
[ -x "$simulator" ] || { echo "lrzsz_line: $simulator yok: önce make build" >&2; exit 1; }
command -v sz >/dev/null && command -v rz >/dev/null || { echo "lrzsz_line: sz/rz yok (lrzsz paketi)" >&2; exit 1; }

work=$(mktemp -d -t lrzsz-line-XXXXXX)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
if [ -n "$file" ]; then
  cp "$file" "$work/dosya.bin"
  size=$(stat -c %s "$file")
else
  head -c "$size" /dev/urandom >"$work/dosya.bin"
fi

# run_once SETTING: one transfer; prints its bytes per second and "ok", or why it failed.
run_once() {
  local folder="$work/run" options started ended
  rm -rf "$folder" && mkdir -p "$folder/alan"
  options=$(simulator_options "$1")
  # shellcheck disable=SC2086 # the options are words
  "$simulator" --link-a "$folder/a" --link-b "$folder/b" --baud "$baud" $options ${seed:+--seed "$seed"} \
    >"$folder/simulator.out" 2>"$folder/simulator.err" &
  local simulator_pid=$!
  timeout 10 sh -c "until grep -qs ready '$folder/simulator.out'; do sleep 0.05; done"
  (cd "$folder/alan" && exec rz --overwrite --quiet <"$folder/b" >"$folder/b" 2>"$folder/rz.err") &
  local receiver_pid=$!
  sleep 0.2
  started=$(date +%s.%N)
  timeout "$give_up" sz --quiet "$work/dosya.bin" <"$folder/a" >"$folder/a" 2>"$folder/sz.err" || true
  timeout 5 tail --pid="$receiver_pid" -f /dev/null 2>/dev/null || kill "$receiver_pid" 2>/dev/null || true
  ended=$(date +%s.%N)
  kill "$simulator_pid" 2>/dev/null || true
  wait "$simulator_pid" 2>/dev/null || true
  if cmp -s "$work/dosya.bin" "$folder/alan/dosya.bin"; then
    awk -v t0="$started" -v t1="$ended" -v n="$size" 'BEGIN { printf "%.0f ok\n", n / (t1 - t0) }'
  else
    echo "0 bitmedi"
  fi
}

for setting in "${settings[@]}"; do
  rates=()
  for run in $(seq "$runs"); do
    read -r rate result < <(run_once "$setting")
    printf 'lrzsz %-16s run %d/%d: %5s bytes/s, %s\n' "$setting" "$run" "$runs" "$rate" "$result"
    rates+=("$rate")
  done
  printf '%s\n' "${rates[@]}" | sort -n | awk -v s="$setting" '{ r[NR] = $1 } END {
    printf "lrzsz %-16s worst %s, median %s bytes/s\n", s, r[1], r[int((NR + 1) / 2)] }'
done
