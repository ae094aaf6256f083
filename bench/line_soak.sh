#!/usr/bin/env bash
# Soak test of a file transfer on a line that behaves as real ones do: two programs on the line
# simulator (tests/line_simulator), which delivers characters one by one at the baud rate, with
# pauses after 2 % of them or in a USB adapter's 16 ms bursts. For each setting, RUNS transfers of a
# random file of SIZE bytes from one program to the other, each through Browse and its dialog as a
# user would, on a private X server. A run is ok when the received file is byte-exact, the line
# carried one token only, and both logs tell the truth: the receiver's says once that the file was
# saved, the sender's once that it was sent, and neither has a file error line.
# One token: the simulator counts, for each end, the stretches it writes (a packet, or the packets
# it writes before anything arrives from the other end). With one token every stretch answers one
# of the other end's, so both ends write as many stretches, give or take the last, and none is an
# overlap (written while characters toward that end were still on the line).
# Usage: bench/line_soak.sh [--runs N] [--size BYTES] [--settings LIST] [--baud RATES] [--seed S]
#                           [--jobs N] [--program PATH] [--simulator PATH] [--options "OPTIONS"]
#                           [--no-token] [--expect-rate BAUD]
#   LIST: comma-separated settings, each "stall-MS" (a pause of MS ms after 2 % of the characters),
#   "stall-MS-F" (after a share F of them), "noise-P" (a bit flipped in a character with chance P),
#   "burst-MS" (characters handed on every MS ms), "weak-BAUD" (a cable that garbles characters
#   sent faster than BAUD) or "plain" (none of them); default
#   stall-2,stall-5,stall-16,stall-50,burst-16. --baud: comma-separated line rates, default 57600;
#   each setting runs at each rate, both programs started with that --baud and the simulator's
#   devices at it, and with more than one rate the summary gives each setting's median at each
#   rate over its median at the first. A rate "B:M" starts the line at B and lets the fast mode
#   raise it up to M (both programs get --max-baud M); "B:M:N" gives the sender M and the receiver
#   N; each run's line says the rate the receiver's log settled on. A rate of 0 runs the line
#   unpaced and the programs at their own default rate, which an unpaced line does not look at. --seed repeats the
#   damage of a run whose seed a failure printed. --jobs runs that many transfers at once, each
#   pair of programs on an X server of its own, the longest settings first (default 1). --options
#   are given to both programs. --no-token leaves out the one-token check, for a mode of the
#   program that sends both ways at once. --expect-rate fails a run whose receiver's log does not
#   settle on that line rate.
# Prints one line per run and a summary of each setting at each rate: runs ok, the median and the
# worst bytes per second; exits 1 when a run failed. A failed run's folder (both logs, the simulator's
# statistics and trace) is kept and named.
# Needs Xvfb, xdotool and xclip (scripts/setup) and a build in $BUILD (default build/).
set -euo pipefail
source "$(dirname "$0")/driven_windows.sh"
simulator="$build/tests/line_simulator/line_simulator"
runs=10
size=65536
settings="stall-2,stall-5,stall-16,stall-50,burst-16"
bauds=57600
seed=""
jobs=1
program_options=""
token_check=1
expect_rate=""
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2 ;;
    --size) size=$2 ;;
    --settings) settings=$2 ;;
    --baud) bauds=$2 ;;
    --seed) seed=$2 ;;
    --jobs) jobs=$2 ;;
    --program) program=$2 ;;
    --simulator) simulator=$2 ;;
    --options) program_options=$2 ;;
    --no-token) token_check=0; shift; continue ;;
    --expect-rate) expect_rate=$2 ;;
    *) echo "line_soak: tanınmayan seçenek: '$1' (bkz. $0 başındaki açıklama)" >&2; exit 2 ;;
  esac
  shift 2 || { echo "line_soak: '$1' seçeneği bir değer ister" >&2; exit 2; }
done
require_built line_soak "$program"
require_built line_soak "$simulator"

work=$(mktemp -d -t line-soak-XXXXXX)
mkdir -p "$work/queue" "$work/taken" "$work/results"
head -c "$size" /dev/urandom >"$work/dosya.bin"

# simulator_options SETTING: the simulator's options for one setting.
simulator_options() {
  case $1 in
    stall-*-*) local pause=${1#stall-}; echo "--stall-ms ${pause%%-*} --stall-share ${pause#*-}" ;;
    stall-*) echo "--stall-ms ${1#stall-} --stall-share 0.02" ;;
    noise-*) echo "--noise ${1#noise-}" ;;
    burst-*) echo "--burst-ms ${1#burst-}" ;;
    weak-*) echo "--max-clean-baud ${1#weak-}" ;;
    plain) echo "" ;;
    *) echo "line_soak: bilinmeyen ayar '$1' (stall-MS, noise-P, burst-MS, weak-BAUD ya da plain olmalı)" >&2; return 1 ;;
  esac
}

# deadline_seconds SETTING RATE: twice the transfer's longest expected length, and half a minute
# for the rest; a line that may be raised is counted at its starting rate.
# An exchange is a 7-character data packet with 3 file bytes and a 1-character answer; a burst
# holds each of the two up to a tick, a pause delays it by its length.
deadline_seconds() {
  awk -v setting="$1" -v size="$size" -v baud="${2%%:*}" 'BEGIN {
    line = baud > 0 ? 8 * 10 / baud : 0; pause = 0; burst = 0;
    if (setting ~ /^stall-/) pause = 8 * 0.02 * substr(setting, 7) / 1000;
    if (setting ~ /^burst-/) burst = 2 * substr(setting, 7) / 1000;
    printf "%d\n", 30 + 2 * size / 3 * (line + pause + burst)
  }'
}

# holds_file PID FOLDER_OR_FILE: true while that program has the file, or one in the folder, open.
holds_file() { [ -n "$(find "/proc/$1/fd" -lname "$2*" 2>/dev/null | head -1)" ]; }

# await_transfer RUN_FOLDER DEADLINE: waits until the receiver has closed the file it created, and
# prints why when it does not: the line went silent, the sender finished its file long before, or
# the time ran out.
await_transfer() {
  local folder=$1 sender_pid=${window_pids[0]} receiver_pid=${window_pids[1]} started=$SECONDS
  local trace_size=-1 quiet_since=$SECONDS sender_reading=0 sender_done=""
  while :; do
    if [ -n "$(ls -A "$folder/alan")" ] && ! holds_file "$receiver_pid" "$folder/alan/"; then
      return 0
    fi
    if holds_file "$sender_pid" "$work/dosya.bin"; then
      sender_reading=1
    elif [ "$sender_reading" -eq 1 ] && [ -z "$sender_done" ]; then
      sender_done=$SECONDS
    fi
    local now_size
    now_size=$(stat -c %s "$folder/iz" 2>/dev/null || echo 0)
    if [ "$now_size" -ne "$trace_size" ]; then
      trace_size=$now_size
      quiet_since=$SECONDS
    elif [ $((SECONDS - quiet_since)) -ge 10 ]; then
      echo "hat 10 s sustu, alıcı dosyayı kapatmadı"
      return 1
    fi
    if [ -n "$sender_done" ] && [ $((SECONDS - sender_done)) -ge 10 ]; then
      echo "gönderen dosyayı bitirdi, alıcı 10 s içinde kapatmadı"
      return 1
    fi
    if [ $((SECONDS - started)) -ge "$2" ]; then
      echo "$2 s içinde alıcı dosyayı kapatmadı"
      return 1
    fi
    sleep 0.1
  done
}

# settled_rate LOG START: the rate the fast mode last raised the line to, else START.
settled_rate() {
  local raised
  raised=$(grep -o "Hat hızı [0-9]* baud'a yükseltildi" "$1" | tail -1 | grep -o '[0-9]*' || true)
  echo "${raised:-$2}"
}

# log_faults ROLE LOG WANTED: why the log does not say WANTED exactly once without file errors.
log_faults() {
  local wanted_count errors
  wanted_count=$(grep -c -F -- "$3" "$2" || true)
  errors=$(grep -c -E -- '\[DOSYA [^]]*HATA(SI|LI)\]' "$2" || true)
  [ "$wanted_count" -eq 1 ] || echo -n "$1 günlüğünde \"$3\" $wanted_count kez; "
  [ "$errors" -eq 0 ] || echo -n "$1 günlüğünde $errors dosya hatası satırı; "
}

# token_faults STATISTICS: why the simulator's statistics do not show one token on the line.
token_faults() {
  awk '
    / runs,/ { for (i = 2; i < NF; i++) { if ($(i + 1) == "runs,") runs[++ends] = $i; if ($(i + 1) == "overlaps,") overlaps += $i } }
    END {
      if (ends != 2) { printf "simülatör istatistik vermedi; "; exit }
      if (overlaps > 0) printf "hatta iki jeton: %d örtüşme; ", overlaps
      if (runs[1] - runs[2] > 1 || runs[2] - runs[1] > 1) printf "uçlar farklı sayıda yazdı: %d ve %d; ", runs[1], runs[2]
    }' "$1"
}

# end_run: ends the sender, so the simulator hangs up the receiver and exits, then the receiver,
# which shows that its peer has gone.
end_run() {
  kill "${window_pids[0]}" 2>/dev/null || true
  local waited
  for waited in $(seq 50); do kill -0 "$simulator_pid" 2>/dev/null || break; sleep 0.1; done
  kill "$simulator_pid" 2>/dev/null || true
  wait "$simulator_pid" 2>/dev/null || true
  simulator_pid=""
  end_windows
}

# run_once SETTING@RATE NUMBER: one transfer; prints its line and writes its result, "ok" and its
# bytes per second or "fail", to the results folder.
run_once() {
  local setting=${1%@*} rates=${1#*@} folder="$work/$1-$2" options faults="" seconds="" rate="" rate_option=""
  local baud=${rates%%:*} sender_max="" receiver_max="" line_rate=""
  if [[ $rates == *:* ]]; then
    sender_max=${rates#*:}
    receiver_max=${sender_max#*:}
    sender_max="--max-baud ${sender_max%%:*}"
    receiver_max="--max-baud $receiver_max"
  fi
  options=$(simulator_options "$setting")
  [ "$baud" -eq 0 ] || rate_option="--baud $baud"
  mkdir -p "$folder/gonderen" "$folder/alan"
  # shellcheck disable=SC2086 # the options are words
  "$simulator" --link-a "$folder/a" --link-b "$folder/b" --baud "$baud" $options ${seed:+--seed "$seed"} \
    --trace "$folder/iz" >"$folder/simulator.out" 2>"$folder/simulator.err" &
  simulator_pid=$!
  timeout 10 sh -c "until grep -qs ready '$folder/simulator.out'; do sleep 0.05; done" || faults="simülatör hazır olmadı; "

  if [ -z "$faults" ]; then
    # The first program's start token is lost, as nobody is at the other end yet: one token stays.
    # shellcheck disable=SC2086 # the options are words
    start_window "$folder/gonderen" 0 --port "$folder/a" $rate_option $sender_max $program_options 2>"$folder/gonderen.err"
    local sender receiver
    sender=$(window_of "${window_pids[0]}")
    # shellcheck disable=SC2086 # the options are words
    start_window "$folder/alan" 640 --port "$folder/b" $rate_option $receiver_max $program_options 2>"$folder/alan.err"
    receiver=$(window_of "${window_pids[1]}")
    enter_nicknames "$sender" "$receiver"
    send_file "$sender" "$work/dosya.bin"
    if why=$(await_transfer "$folder" "$(deadline_seconds "$setting" "$baud")"); then
      local ended
      ended=$(date +%s.%N)
      seconds=$(awk -v t0="$file_sent_at" -v t1="$ended" 'BEGIN { printf "%.1f", t1 - t0 }')
      rate=$(awk -v t0="$file_sent_at" -v t1="$ended" -v n="$size" 'BEGIN { printf "%.0f", n / (t1 - t0) }')
      cmp -s "$work/dosya.bin" "$folder/alan/dosya.bin" ||
        faults+="alınan dosya farklı ($(ls "$folder/alan" | head -3 | tr '\n' ' ')); "
    else
      faults+="$why; "
    fi
    copy_log "$sender" >"$folder/gonderen.log"
    copy_log "$receiver" >"$folder/alan.log"
    faults+=$(log_faults gönderen "$folder/gonderen.log" "isimli dosya başarıyla yollandı.")
    faults+=$(log_faults alan "$folder/alan.log" "isimli dosya başarıyla kaydedildi.")
    local settled
    settled=$(settled_rate "$folder/alan.log" "$baud")
    line_rate=", hat $settled baud"
    [ -z "$expect_rate" ] || [ "$settled" -eq "$expect_rate" ] || faults+="hat $settled baud'da kaldı, $expect_rate beklendi; "
  fi
  end_run
  [ "$token_check" -eq 0 ] || faults+=$(token_faults "$folder/simulator.err")
  if [ -z "$faults" ]; then
    printf '%-16s run %d/%d: %6s s, %5s bytes/s%s, ok\n' "$1" "$2" "$runs" "$seconds" "$rate" "$line_rate"
    echo "ok $rate" >"$work/results/$1-$2"
    rm -rf "$folder"
    return
  fi
  printf '%-16s run %d/%d: %6s s, %5s bytes/s, FAIL: %s [%s, %s]\n' "$1" "$2" "$runs" "${seconds:--}" \
    "${rate:--}" "${faults%; }" "$(grep -o 'seed [0-9]*' "$folder/simulator.err")" "$folder"
  echo "fail" >"$work/results/$1-$2"
}

# queue_runs: one file per run in the queue folder, named so that the longest settings sort first.
queue_runs() {
  local setting baud run
  for setting in "${setting_list[@]}"; do
    for baud in "${baud_list[@]}"; do
      for run in $(seq "$runs"); do
        touch "$work/queue/$(printf '%09d' $((999999999 - $(deadline_seconds "$setting" "$baud"))))_${setting}@${baud}_$run"
      done
    done
  done
}

# take_run: prints the next queued run as "SETTING@RATE NUMBER" and takes it off the queue; false when
# none is left. A rename succeeds for one taker only: a run another worker took since the listing,
# or the pattern itself when the queue is empty, fails to move and is passed over.
take_run() {
  local queued name
  for queued in "$work/queue"/*; do
    mv "$queued" "$work/taken/" 2>/dev/null || continue
    name=${queued##*/}
    name=${name#*_}
    echo "${name%_*} ${name##*_}"
    return 0
  done
  return 1
}

# worker: runs queued transfers one after the other on an X server of its own.
worker() {
  simulator_pid=""
  trap 'end_windows; [ -z "$simulator_pid" ] || kill "$simulator_pid" 2>/dev/null; end_private_x' EXIT
  trap 'exit 143' TERM INT
  start_private_x
  local next
  while next=$(take_run); do
    # shellcheck disable=SC2086 # setting@rate and number
    run_once $next || true
  done
}

# ok_rates SETTING@RATE: the bytes per second of its runs that were ok, lowest first.
ok_rates() { cat "$work/results/$1"-* 2>/dev/null | awk '$1 == "ok" { print $2 }' | sort -n; }

# median: of the sorted numbers on stdin; nothing when there are none.
median() {
  awk '{ v[NR] = $1 } END { if (NR > 0) printf "%.0f\n", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# summary SETTING@RATE [FIRST_MEDIAN]: runs ok, the median and the worst bytes per second of those
# that were ok, and the median over FIRST_MEDIAN when that is given.
summary() {
  local rates middle
  rates=$(ok_rates "$1")
  middle=$(median <<<"$rates")
  awk -v case="$1" -v runs="$runs" -v middle="$middle" -v first="${2:-}" '
    NF > 0 { ok++; if (ok == 1) worst = $1 }
    END {
      printf "  %s: %d of %d ok", case, ok, runs
      if (ok > 0) printf ", median %d bytes/s, worst %d bytes/s", middle, worst
      if (ok > 0 && first > 0) printf ", %.2f times the first rate", middle / first
      printf "\n"
    }' <<<"$rates"
}

IFS=, read -r -a setting_list <<<"$settings"
IFS=, read -r -a baud_list <<<"$bauds"
for baud in "${baud_list[@]}"; do
  [[ $baud =~ ^[0-9]+(:[0-9]+(:[0-9]+)?)?$ ]] ||
    { echo "line_soak: geçersiz hız '$baud' (B, B:M ya da B:M:N tam sayılar, virgülle)" >&2; exit 2; }
done
for setting in "${setting_list[@]}"; do
  simulator_options "$setting" >/dev/null || exit 2
done
worker_pids=()
trap '[ ${#worker_pids[@]} -eq 0 ] || kill "${worker_pids[@]}" 2>/dev/null; wait' EXIT
trap 'exit 143' TERM INT
queue_runs
for number in $(seq "$jobs"); do
  worker &
  worker_pids+=($!)
done
wait "${worker_pids[@]}" || true
worker_pids=()

echo "line_soak: $size bytes at $bauds baud"
for setting in "${setting_list[@]}"; do
  first=""
  [ ${#baud_list[@]} -eq 1 ] || first=$(ok_rates "$setting@${baud_list[0]}" | median)
  for baud in "${baud_list[@]}"; do summary "$setting@$baud" "$first"; done
done
failed=$(cat "$work/results"/* 2>/dev/null | grep -c '^fail' || true)
missing=$(( ${#setting_list[@]} * ${#baud_list[@]} * runs - $(find "$work/results" -type f | wc -l) ))
if [ "$failed" -gt 0 ] || [ "$missing" -gt 0 ]; then
  echo "line_soak: $failed run(s) failed, $missing did not finish; their folders are kept under $work" >&2
  exit 1
fi
rm -rf "$work"
