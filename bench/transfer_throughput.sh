#!/usr/bin/env bash
# End-to-end file transfer rate: two programs on a virtual null-modem cable at 57600 baud, under a
# private X server; one sends a file chosen through Browse and its dialog, as a user would. Prints
# the bytes per second from the dialog's Enter to the file's close at the receiver, against the
# protocol's limit: 3 file bytes per exchange of a 7-character data packet and a 1-character answer,
# 10 bits a character, so 57600 / 10 / 8 * 3 = 2160 bytes per second.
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
mkdir -p "$work/gonderen" "$work/alan"
head -c "$size" /dev/urandom >"$work/dosya.bin"

cable="bench-$$"
start_window "$work/gonderen" 0 --virtual-cable "$cable" --cable-baud "$baud"
start_window "$work/alan" 640 --virtual-cable "$cable" --cable-baud "$baud"
sender=$(window_of "${window_pids[0]}")
receiver=$(window_of "${window_pids[1]}")
enter_nicknames "$sender" "$receiver"
send_file "$sender" "$work/dosya.bin"

received="$work/alan/dosya.bin"
# The receiver's file reaches its full size when its close notice flushes the last buffer.
until [ -f "$received" ] && [ "$(stat -c %s "$received")" -eq "$size" ]; do sleep 0.05; done
ended=$(date +%s.%N)
cmp -s "$work/dosya.bin" "$received" || { echo "transfer_throughput: alınan dosya farklı" >&2; exit 1; }

awk -v size="$size" -v baud="$baud" -v t0="$file_sent_at" -v t1="$ended" 'BEGIN {
  seconds = t1 - t0; limit = baud / 10 / 8 * 3;
  printf "%d bytes at %d baud in %.2f s: %.0f bytes/s, %.1f%% of the protocol limit of %.0f bytes/s\n",
         size, baud, seconds, size / seconds, 100 * size / seconds / limit, limit
}'
