#!/usr/bin/env bash
# End-to-end file transfer rate: two programs on a virtual null-modem cable at 57600 baud, under a
# private X server; one sends a file chosen through Browse and its dialog, as a user would. Two runs
# side by side: the two programs as they start (they switch to the fast mode), then both with
# --legacy. Prints the bytes per second of each from the dialog's Enter to the file's full size at
# the receiver, the legacy run against the legacy protocol's limit (3 file bytes per exchange of a
# 7-character data packet and a 1-character answer, 10 bits a character, so 57600 / 10 / 8 * 3 =
# 2160 bytes per second), the fast run against the line's characters (57600 / 10), and the ratio.
# Usage: bench/transfer_throughput.sh [SIZE_IN_BYTES] [BAUD]   (default 65536, 57600)
# Needs Xvfb and xdotool (scripts/setup) and a build in $BUILD (default build/).
set -euo pipefail
source "$(dirname "$0")/driven_windows.sh"
require_built transfer_throughput "$program"
size=${1:-65536}
baud=${2:-57600}
work=$(mktemp -d)
trap 'end_windows; end_private_x; rm -rf "$work"' EXIT
start_private_x
head -c "$size" /dev/urandom >"$work/dosya.bin"

# measure [OPTION]...: one run of two programs with the options given; prints the seconds the file
# took.
measure() {
  local run="$work/run-$#" cable="bench-$$-$#"
  rm -rf "$run"
  mkdir -p "$run/gonderen" "$run/alan"
  start_window "$run/gonderen" 0 --virtual-cable "$cable" --cable-baud "$baud" "$@" >/dev/null
  start_window "$run/alan" 640 --virtual-cable "$cable" --cable-baud "$baud" "$@" >/dev/null
  local sender receiver
  sender=$(window_of "${window_pids[0]}")
  receiver=$(window_of "${window_pids[1]}")
  enter_nicknames "$sender" "$receiver"
  send_file "$sender" "$work/dosya.bin"
  local received="$run/alan/dosya.bin" ended
  # The receiver's file reaches its full size when its close flushes the last buffer.
  until [ -f "$received" ] && [ "$(stat -c %s "$received")" -eq "$size" ]; do sleep 0.05; done
  ended=$(date +%s.%N)
  cmp -s "$work/dosya.bin" "$received" || { echo "transfer_throughput: alınan dosya farklı" >&2; exit 1; }
  end_windows
  awk -v t0="$file_sent_at" -v t1="$ended" 'BEGIN { printf "%.3f\n", t1 - t0 }'
}

fast=$(measure)
legacy=$(measure --legacy)
awk -v size="$size" -v baud="$baud" -v fast="$fast" -v legacy="$legacy" 'BEGIN {
  limit = baud / 10 / 8 * 3; line = baud / 10;
  printf "%d bytes at %d baud\n", size, baud;
  printf "fast mode: %.2f s, %.0f bytes/s, %.1f%% of the line'"'"'s %.0f characters/s\n",
         fast, size / fast, 100 * size / fast / line, line;
  printf "--legacy:  %.2f s, %.0f bytes/s, %.1f%% of the protocol limit of %.0f bytes/s\n",
         legacy, size / legacy, 100 * size / legacy / limit, limit;
  printf "fast mode / --legacy: %.2f\n", legacy / fast
}'
