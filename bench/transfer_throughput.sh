#!/usr/bin/env bash
# End-to-end file transfer rate: two programs on a virtual null-modem cable at 57600 baud, under a
# private X server; one sends a file chosen through Browse and its dialog, as a user would. Two runs
# side by side: the two programs as they start (they switch to the fast mode), then both with
# --legacy. Prints the bytes per second of each from the dialog's Enter to the file's full size at
# the receiver, the legacy run against the legacy protocol's limit (3 file bytes per exchange of a
# 7-character data packet and a 1-character answer, 10 bits a character, so 57600 / 10 / 8 * 3 =
# 2160 bytes per second), the fast run against the line's characters (57600 / 10), and the ratio.
# Usage: bench/transfer_throughput.sh [SIZE_IN_BYTES] [BAUD]   (default 65536, 57600)
# Needs xvfb-run and xdotool (scripts/setup) and a build in $BUILD (default build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$root" && realpath -m "${BUILD:-build}")
program="$build/app/seriaktar"
[ -x "$program" ] || { echo "transfer_throughput: $program yok; önce 'make build' çalıştırın" >&2; exit 1; }
size=${1:-65536}
baud=${2:-57600}

if [ -z "${SERIAKTAR_BENCH_X:-}" ]; then
  exec env SERIAKTAR_BENCH_X=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

work=$(mktemp -d)
pids=()
stop_ends() {
  kill "${pids[@]}" 2>/dev/null || true
  wait "${pids[@]}" 2>/dev/null || true
  pids=()
}
cleanup() {
  stop_ends
  rm -rf "$work"
}
trap cleanup EXIT
head -c "$size" /dev/urandom >"$work/dosya.bin"

# One run: two programs with the options given; prints the seconds the file took.
measure() {
  local run="$work/run-$#"
  rm -rf "$run"
  mkdir -p "$run/gonderen" "$run/alan"
  local cable="bench-$$-$#"
  trap stop_ends EXIT  # a run that fails leaves no program behind
  start_end() {  # folder, x position, options
    (cd "$run/$1" && exec "$program" --virtual-cable "$cable" --cable-baud "$baud" "${@:3}" -- -qwindowgeometry "+$2+0" >/dev/null) &
    pids+=($!)
  }
  start_end gonderen 0 "$@"
  start_end alan 640 "$@"

  window_of() { xdotool search --sync --all --onlyvisible --pid "$1" --name . | head -1; }
  sender=$(window_of "${pids[0]}")
  receiver=$(window_of "${pids[1]}")
  for w in "$sender" "$receiver"; do  # the nickname prompt: a name, then Enter
    sleep 1
    xdotool windowfocus --sync "$w" type --delay 20 "olcum"
    xdotool key Return
  done
  sleep 1

  # btnGozat stands at 6840, 5160 twips, 1095 x 375: its centre at 15 twips a pixel.
  xdotool windowfocus --sync "$sender" mousemove --window "$sender" 492 356 click 1
  dialog=$(xdotool search --sync --onlyvisible --name "Yollamak İstediğiniz Dosyayı Seçiniz" | head -1)
  xdotool windowfocus --sync "$dialog" type --delay 5 "$work/dosya.bin"
  started=$(date +%s.%N)
  xdotool key Return

  received="$run/alan/dosya.bin"
  # The receiver's file reaches its full size when its close flushes the last buffer.
  until [ -f "$received" ] && [ "$(stat -c %s "$received")" -eq "$size" ]; do sleep 0.05; done
  ended=$(date +%s.%N)
  cmp -s "$work/dosya.bin" "$received" || { echo "transfer_throughput: alınan dosya farklı" >&2; exit 1; }
  stop_ends
  awk -v t0="$started" -v t1="$ended" 'BEGIN { printf "%.3f\n", t1 - t0 }'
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
