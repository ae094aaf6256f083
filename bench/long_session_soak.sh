#!/usr/bin/env bash
# A long session between two programs, as two users would have it: both send files all the time,
# each through Browse and its dialog as soon as its previous one has gone, and a chat message goes
# from one window or the other every few seconds. The two run on the line simulator
# (tests/line_simulator) at 57600 baud, on a private X server.
# Every minute it prints each end's resident memory (RSS) and its share of a processor core over
# that minute, and the files that have arrived each way so far; at the end, each end's first and
# last stretch of the run side by side (see verdict), and whether the session stayed flat: memory
# and processor share within 10 % of the first stretch's, and at most 5 % of a core in any minute.
# The first minute is left out of the comparison (WARMUP), as the window and its fonts are still
# being built then.
# Every received file is compared with its original and then deleted, so the working folders stay
# small however long the run; a file that differs fails the run.
# Usage: bench/long_session_soak.sh [--minutes N] [--size BYTES] [--chat-every SECONDS]
#                                   [--options "OPTIONS"] [--program PATH] [--simulator PATH]
#   --minutes: length of the run (default 60); --size: each file's size (default 262144);
#   --chat-every: seconds between chat messages (default 5); --options go to both programs.
#   With KEEP set, the run's folder (both logs, the samples) is kept even when the run passed.
# Exits 1 when a file arrived damaged, a log has a file error line, a dialog failed, or the session
# did not stay flat.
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

# verdict: each end's memory and processor share over the first and over the last stretch of the
# run (a sixth of the minutes compared: ten in an hour), and whether the session stayed flat: both
# within 10 % of the first stretch's, and no minute above 5 % of a core.
verdict() {
  awk -v warmup="$warmup" -v damaged="$damaged" '
    $1 > warmup { n++; minute[n] = $1; for (i = 0; i < 2; i++) { rss[n, i] = $(2 + 2 * i); share[n, i] = $(3 + 2 * i) } }
    END {
      if (n < 2) { print "long_session_soak: karşılaştırmak için en az iki dakika gerekir"; exit 1 }
      stretch = int(n / 6); if (stretch < 1) stretch = 1
      split("sol sag", name, " "); bad = damaged > 0
      for (i = 0; i < 2; i++) {
        first_rss = 0; last_rss = 0; first_share = 0; last_share = 0; worst = 0
        for (m = 1; m <= stretch; m++) { first_rss += rss[m, i]; first_share += share[m, i] }
        for (m = n - stretch + 1; m <= n; m++) { last_rss += rss[m, i]; last_share += share[m, i] }
        for (m = 1; m <= n; m++) if (share[m, i] > worst) worst = share[m, i]
        first_rss /= stretch; last_rss /= stretch; first_share /= stretch; last_share /= stretch
        growth = 100 * (last_rss - first_rss) / first_rss
        change = first_share > 0 ? 100 * (last_share - first_share) / first_share : 0
        printf "%s, dakika %d-%d ile %d-%d: bellek %d -> %d KiB (%+.1f %%), işlemci %.2f -> %.2f %% (%+.1f %%), en çok %.1f %%\n",
          name[i + 1], minute[1], minute[stretch], minute[n - stretch + 1], minute[n], first_rss, last_rss, growth,
          first_share, last_share, change, worst
        if (growth > 10 || growth < -10) { print "  bellek %10 dışına çıktı"; bad = 1 }
        if (change > 10 || change < -10) { print "  işlemci payı %10 dışına çıktı"; bad = 1 }
        if (worst > 5) { print "  bir dakikada işlemci payı %5 üstüne çıktı"; bad = 1 }
      }
      if (damaged > 0) printf "%d dosya hasarlı geldi\n", damaged
      exit bad
    }' "$work/samples"
}

# log_errors: how many file error lines the two logs hold.
log_errors() { cat "$work/sol.log" "$work/sag.log" | grep -c -E '\[DOSYA [^]]*HATA(SI|LI)\]' || true; }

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
errors=$(log_errors)
[ "$errors" -eq 0 ] || echo "long_session_soak: günlüklerde $errors dosya hatası satırı" >&2
if verdict && [ "$errors" -eq 0 ] && [ -z "${KEEP:-}" ]; then
  rm -rf "$work"
else
  echo "long_session_soak: ayrıntılar $work altında" >&2
  exit 1
fi
