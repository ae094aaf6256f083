#!/usr/bin/env bash
# A long session between two programs, as two users would have it: both send files all the time,
# each through Browse and its dialog as soon as its previous one has gone, and a chat message goes
# from one window or the other every few seconds. The two run on the line simulator
# (tests/line_simulator) at 57600 baud, on a private X server.
# Every minute it prints each end's resident memory (RSS) and its share of a processor core over
# that minute, and the files that have arrived each way so far; at the end, each end's first and
# last minute side by side, its growth over the run, and whether the session stayed flat: memory
# and processor share within 10 % of the first minute's, and at most 5 % of a core in any minute.
# The first minute is left out of the comparison (WARMUP), as the window and its fonts are still
# being built then.
# Every received file is compared with its original and then deleted, so the working folders stay
# small however long the run; a file that differs fails the run.
# Usage: bench/long_session_soak.sh [--minutes N] [--size BYTES] [--chat-every SECONDS]
#                                   [--options "OPTIONS"] [--program PATH] [--simulator PATH]
#   --minutes: length of the run (default 60); --size: each file's size (default 262144);
#   --chat-every: seconds between chat messages (default 5); --options go to both programs.
#   With KEEP set, the run's folder (both logs, the samples) is kept even when the run passed.
# Exits 1 when a file arrived damaged, a dialog failed, or the session did not stay flat.
# Needs Xvfb, xdotool and xclip (scripts/setup) and a build in $BUILD (default build/).
set -euo pipefail
source "$(dirname "$0")/driven_windows.sh"
simulator="$build/tests/line_simulator/line_simulator"
minutes=60
size=262144
chat_every=5
program_options=""
warmup=1
while [ $# -gt 0 ]; do
  case $1 in
    --minutes) minutes=$2 ;;
    --size) size=$2 ;;
    --chat-every) chat_every=$2 ;;
    --options) program_options=$2 ;;
    --program) program=$2 ;;
    --simulator) simulator=$2 ;;
    *) echo "long_session_soak: tanınmayan seçenek: '$1' (bkz. $0 başındaki açıklama)" >&2; exit 2 ;;
  esac
  shift 2 || { echo "long_session_soak: '$1' seçeneği bir değer ister" >&2; exit 2; }
done
require_built long_session_soak "$program"
require_built long_session_soak "$simulator"

work=$(mktemp -d -t long-session-XXXXXX)
ends=(sol sag)
mkdir -p "$work/sol" "$work/sag" "$work/kaynak-sol" "$work/kaynak-sag"
head -c "$size" /dev/urandom >"$work/kaynak-sol/soldan.bin"
head -c "$size" /dev/urandom >"$work/kaynak-sag/sagdan.bin"
sources=("$work/kaynak-sol/soldan.bin" "$work/kaynak-sag/sagdan.bin")
simulator_pid=""
trap 'end_windows; [ -z "$simulator_pid" ] || kill "$simulator_pid" 2>/dev/null; end_private_x' EXIT
trap 'exit 143' TERM INT

# rss_kib PID: the program's resident memory in KiB.
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

# check_arrivals END: compares each file that END's program has received and closed with the
# other end's original, deletes it, and counts it in arrived[END] or, when it differs, damaged.
arrived=(0 0)
damaged=0
check_arrivals() {
  local end=$1 other=$((1 - $1)) received
  for received in "$work/${ends[$end]}"/*; do
    [ -e "$received" ] || continue
    holds_file "${window_pids[$end]}" "$received" && continue
    if cmp -s "$received" "${sources[$other]}"; then
      arrived[$end]=$((arrived[end] + 1))
    else
      damaged=$((damaged + 1))
      echo "long_session_soak: ${received##*/} hasarlı geldi (${ends[$end]})" >&2
      mv "$received" "$work/hasarli-$damaged"
      continue
    fi
    rm -f "$received"
  done
}

# send_when_idle END WINDOW: a new file through Browse once END's program no longer reads its last
# and the other end's copy of it has been checked and deleted: the next copy takes the same name.
send_when_idle() {
  holds_file "${window_pids[$1]}" "${sources[$1]}" && return 0
  [ -z "$(ls -A "$work/${ends[$((1 - $1))]}")" ] || return 0
  send_file "$2" "${sources[$1]}"
}

# chat WINDOW NUMBER: a message typed into the window's message box and sent with Enter.
chat() {
  # txtMesaj stands at 1080, 5160 twips, 5655 x 285: its centre at 15 twips a pixel.
  xdotool windowfocus --sync "$1" mousemove --window "$1" 260 353 click 1 \
    type --delay 10 "uzun oturum mesaji $2"
  xdotool key Return
}

# sample MINUTE: one line of figures for the minute that has just ended, also kept in the samples
# file as "MINUTE RSS_SOL SHARE_SOL RSS_SAG SHARE_SAG".
sample_ticks=()
sample_time=""
sample() {
  local now line="" figures="$1" end ticks rss share
  now=$(date +%s.%N)
  for end in 0 1; do
    ticks=$(cpu_ticks "${window_pids[$end]}")
    rss=$(rss_kib "${window_pids[$end]}")
    share=$(awk -v t0="${sample_ticks[$end]}" -v t1="$ticks" -v s0="$sample_time" -v s1="$now" \
      -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.1f", 100 * (t1 - t0) / hz / (s1 - s0) }')
    sample_ticks[end]=$ticks
    line+=$(printf '  %s %7d KiB %4s %%' "${ends[$end]}" "$rss" "$share")
    figures+=" $rss $share"
  done
  sample_time=$now
  printf 'dakika %3d:%s  dosya sol->sag %d, sag->sol %d\n' "$1" "$line" "${arrived[1]}" "${arrived[0]}"
  echo "$figures" >>"$work/samples"
}

# verdict: each end's first and last compared minute and whether the run stayed flat.
verdict() {
  awk -v warmup="$warmup" -v damaged="$damaged" '
    $1 > warmup { n++; for (i = 0; i < 2; i++) {
        rss = $(2 + 2 * i); share = $(3 + 2 * i)
        if (n == 1) { first_rss[i] = rss; first_share[i] = share }
        last_rss[i] = rss; last_share[i] = share
        if (share > worst[i]) worst[i] = share
        sum[i] += share; if (n == 1 || share < least[i]) least[i] = share } }
    END {
      if (n < 2) { print "long_session_soak: karşılaştırmak için en az iki dakika gerekir"; exit 1 }
      split("sol sag", name, " "); bad = damaged > 0
      for (i = 0; i < 2; i++) {
        growth = 100 * (last_rss[i] - first_rss[i]) / first_rss[i]
        average = sum[i] / n
        printf "%s: bellek %d -> %d KiB (%+.1f %%), işlemci %.1f -> %.1f %% (ortalama %.1f, en az %.1f, en çok %.1f)\n",
          name[i + 1], first_rss[i], last_rss[i], growth, first_share[i], last_share[i], average, least[i], worst[i]
        if (growth > 10 || growth < -10) { print "  bellek %10 dışına çıktı"; bad = 1 }
        if (last_share[i] > 1.1 * average + 0.2 || worst[i] > 5) { print "  işlemci payı düz kalmadı ya da %5 üstüne çıktı"; bad = 1 }
      }
      if (damaged > 0) printf "%d dosya hasarlı geldi\n", damaged
      exit bad
    }' "$work/samples"
}

start_private_x
"$simulator" --link-a "$work/a" --link-b "$work/b" --baud 57600 >"$work/simulator.out" 2>"$work/simulator.err" &
simulator_pid=$!
timeout 10 sh -c "until grep -qs ready '$work/simulator.out'; do sleep 0.05; done" ||
  { echo "long_session_soak: simülatör hazır olmadı" >&2; exit 1; }
# shellcheck disable=SC2086 # the options are words
start_window "$work/sol" 0 --port "$work/a" $program_options 2>"$work/sol.err"
left=$(window_of "${window_pids[0]}")
# shellcheck disable=SC2086 # the options are words
start_window "$work/sag" 640 --port "$work/b" $program_options 2>"$work/sag.err"
right=$(window_of "${window_pids[1]}")
windows=("$left" "$right")
enter_nicknames "$left" "$right"

echo "long_session_soak: $minutes dakika, $size baytlık dosyalar iki yönde, her $chat_every s bir mesaj, 57600 baud"
for end in 0 1; do sample_ticks[end]=$(cpu_ticks "${window_pids[$end]}"); done
sample_time=$(date +%s.%N)
started=$SECONDS
next_chat=$SECONDS
minute=0
messages=0
while [ "$minute" -lt "$minutes" ]; do
  for end in 0 1; do
    kill -0 "${window_pids[$end]}" 2>/dev/null || { echo "long_session_soak: ${ends[$end]} programı bitti" >&2; exit 1; }
    check_arrivals "$end"
    send_when_idle "$end" "${windows[$end]}" || exit 1
  done
  if [ "$SECONDS" -ge "$next_chat" ]; then
    messages=$((messages + 1))
    chat "${windows[$((messages % 2))]}" "$messages"
    next_chat=$((next_chat + chat_every))
  fi
  if [ $((SECONDS - started)) -ge $(((minute + 1) * 60)) ]; then
    minute=$((minute + 1))
    sample "$minute"
  fi
  sleep 0.5
done
echo "long_session_soak: $messages mesaj yazıldı"
copy_log "$left" >"$work/sol.log"
copy_log "$right" >"$work/sag.log"
if verdict && [ -z "${KEEP:-}" ]; then
  rm -rf "$work"
else
  echo "long_session_soak: ayrıntılar $work altında" >&2
  exit 1
fi
