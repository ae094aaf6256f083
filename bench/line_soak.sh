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
# With --both-ways each program sends a random file of SIZE bytes (different contents) to the other
# at the same moment; a run is then ok when both arrive byte-exact and each log says once that one
# was sent and once that one was saved, and its rate is the two directions' rates added, each over
# its own file's time (the second file starts a moment after the first).
# Each run also gives the share of a processor core that each program used from the file's start to
# the receiver's close (user and system time from /proc, over the wall time): the sender's, then the
# receiver's; with --both-ways the sender is the program whose file starts first.
# Usage: bench/line_soak.sh [--runs N] [--size BYTES] [--file PATH] [--settings LIST] [--baud RATES]
#                           [--seed S] [--jobs N] [--program PATH] [--simulator PATH]
#                           [--options "OPTIONS"] [--no-token] [--both-ways] [--expect-rate BAUD]
#   --file sends a copy of that file in place of the random one (its size is then SIZE; the file the
#   other way, with --both-ways, stays random).
#   LIST: comma-separated settings, each "stall-MS" (a pause of MS ms after 2 % of the characters),
#   "stall-MS-F" (after a share F of them), "noise-P" (a bit flipped in a character with chance P),
#   "slip-P" (a character lost or doubled with chance P), "damage-N-F" (after a share F of the
#   characters, the next N each with a bit flipped), "burst-MS" (characters handed on every MS ms),
#   "weak-BAUD" (a cable that garbles characters sent faster than BAUD) or "plain" (none of them)
#   (bench/line_settings.sh); default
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
# Each run's line also gives the characters the line carried from the sender over the file's size
# (what was sent again shows above the frames' own overhead) and the longest time the receiver's
# file did not grow.
# Prints one line per run and a summary of each setting at each rate: runs ok, the median and the
# worst bytes per second, and the median and the worst processor share of each program; exits 1
# when a run failed. A failed run's folder (both logs, the simulator's
# statistics and trace) is kept and named.
# Needs Xvfb, xdotool and xclip (scripts/setup) and a build in $BUILD (default build/).
set -euo pipefail
source "$(dirname "$0")/driven_windows.sh"
source "$(dirname "$0")/line_settings.sh"
simulator="$build/tests/line_simulator/line_simulator"
runs=10
size=65536
settings="stall-2,stall-5,stall-16,stall-50,burst-16"
bauds=57600
seed=""
jobs=1
program_options=""
token_check=1
both_ways=0
expect_rate=""
file=""
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2 ;;
    --size) size=$2 ;;
    --file) file=$2 ;;
    --settings) settings=$2 ;;
    --baud) bauds=$2 ;;
    --seed) seed=$2 ;;
    --jobs) jobs=$2 ;;
    --program) program=$2 ;;
    --simulator) simulator=$2 ;;
    --options) program_options=$2 ;;
    --no-token) token_check=0; shift; continue ;;
    --both-ways) both_ways=1; shift; continue ;;
    --expect-rate) expect_rate=$2 ;;
    *) echo "line_soak: tanınmayan seçenek: '$1' (bkz. $0 başındaki açıklama)" >&2; exit 2 ;;
  esac
  shift 2 || { echo "line_soak: '$1' seçeneği bir değer ister" >&2; exit 2; }
done
require_built line_soak "$program"
require_built line_soak "$simulator"

work=$(mktemp -d -t line-soak-XXXXXX)
mkdir -p "$work/queue" "$work/taken" "$work/results"
if [ -n "$file" ]; then
  cp "$file" "$work/dosya.bin"
  size=$(stat -c %s "$file")
else
  head -c "$size" /dev/urandom >"$work/dosya.bin"
fi
head -c "$size" /dev/urandom >"$work/ters.bin"

# deadline_seconds SETTING RATE: twice the transfer's longest expected length, and half a minute
# for the rest; a line that may be raised is counted at its starting rate.
# An exchange is a 7-character data packet with 3 file bytes and a 1-character answer; a burst
# holds each of the two up to a tick, a pause delays it by its length. An unpaced line is counted
# as one of 460800 baud, well below what two programs reach on it. Files both ways share the token.
deadline_seconds() {
  awk -v setting="$1" -v size="$size" -v baud="${2%%:*}" -v files=$((1 + both_ways)) 'BEGIN {
    line = 8 * 10 / (baud > 0 ? baud : 460800); pause = 0; burst = 0;
    if (setting ~ /^stall-/) pause = 8 * 0.02 * substr(setting, 7) / 1000;
    if (setting ~ /^burst-/) burst = 2 * substr(setting, 7) / 1000;
    printf "%d\n", 30 + 2 * files * size / 3 * (line + pause + burst)
  }'
}

# arrived FOLDER PID: true once that program has created a file in its working folder FOLDER and
# closed it.
arrived() { [ -n "$(ls -A "$1")" ] && ! holds_file "$2" "$1/"; }

# all_arrived RUN_FOLDER: true once every file of the run has arrived.
all_arrived() {
  arrived "$1/alan" "${window_pids[1]}" && { [ "$both_ways" -eq 0 ] || arrived "$1/gonderen" "${window_pids[0]}"; }
}

# sending: true while a sender has its file open.
sending() {
  holds_file "${window_pids[0]}" "$work/dosya.bin" ||
    { [ "$both_ways" -eq 1 ] && holds_file "${window_pids[1]}" "$work/ters.bin"; }
}

# watch_arrivals RUN_FOLDER: the moment each file of the run arrives, into the run folder's files
# "varis-alan" (the receiver's) and, with --both-ways, "varis-gonderen", each looked for every 10 ms
# by a watcher of its own: a round of await_transfer's checks takes a tenth of a second or more, and
# timed by it a transfer of a dozen seconds would seem up to 1.5 % slower than it was. The watchers'
# pids go into watcher_pids.
watch_arrivals() {
  local end pid
  watcher_pids=()
  for end in alan gonderen; do
    [ "$end" = alan ] || [ "$both_ways" -eq 1 ] || continue
    pid=${window_pids[1]}
    [ "$end" = alan ] || pid=${window_pids[0]}
    (until arrived "$1/$end" "$pid"; do sleep 0.01; done; date +%s.%N >"$1/varis-$end") &
    watcher_pids+=($!)
  done
}

# arrivals_noted RUN_FOLDER: true once every watcher has written its moment.
arrivals_noted() { [ -e "$1/varis-alan" ] && { [ "$both_ways" -eq 0 ] || [ -e "$1/varis-gonderen" ]; }; }

# transfer_rate RUN_FOLDER: bytes per second of the run; with --both-ways the two directions' rates
# added, each over its own file's time, since the second file starts a moment after the first.
transfer_rate() {
  local second=""
  [ "$both_ways" -eq 0 ] || second=$(cat "$1/varis-gonderen")
  awk -v t0="$file_sent_at" -v after="${second_file_after:-0}" -v n="$size" -v t1="$(cat "$1/varis-alan")" \
    -v t2="$second" 'BEGIN { rate = n / (t1 - t0); if (t2 != "") rate += n / (t2 - t0 - after); printf "%.0f", rate }'
}

# note_growth RUN_FOLDER: keeps in the run folder's file "longest-pause" the longest time in seconds
# that the receiver's file has not grown since it was created; uses received_size and grown_at of
# the caller.
note_growth() {
  local size
  size=$(find "$1/alan" -mindepth 1 -maxdepth 1 -type f -printf '%s\n' 2>/dev/null | head -1)
  [ -n "$size" ] || { grown_at=$EPOCHREALTIME; return 0; }
  if [ "$size" -ne "$received_size" ]; then
    received_size=$size
    grown_at=$EPOCHREALTIME
    return 0
  fi
  awk -v t0="$grown_at" -v t1="$EPOCHREALTIME" -v worst="$(cat "$1/longest-pause")" \
    'BEGIN { pause = t1 - t0; printf "%.1f\n", (pause > worst ? pause : worst) }' >"$1/longest-pause.new"
  mv "$1/longest-pause.new" "$1/longest-pause"
}

# sender_line_share RUN_FOLDER: the characters the line carried from the sender over the file's
# size, from the simulator's statistics: with the frames' own overhead about 1.02 in the fast mode,
# and what is sent again on top of that.
sender_line_share() {
  awk -v size="$size" '$1 == "a->b:" { printf "%.3f", $2 / size }' "$1/simulator.err"
}

# await_transfer RUN_FOLDER DEADLINE: waits until every receiver has closed the file it created and
# every sender has closed the file it sent, and prints why when one does not: the line went silent,
# the senders finished their files long
# before, or the time ran out.
await_transfer() {
  local folder=$1 started=$SECONDS trace_size=-1 quiet_since=$SECONDS sender_reading=0 sender_done=""
  local received_size=0 grown_at=$EPOCHREALTIME
  echo 0 >"$folder/longest-pause"
  while :; do
    # In the fast mode a sender ends its file once the receiver has said that it stored it.
    all_arrived "$folder" && ! sending && arrivals_noted "$folder" && return 0
    note_growth "$folder"
    if sending; then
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

# cpu_shares SECONDS TICKS_BEFORE...: the share of a core, in per cent, each window's program used
# over SECONDS since it had used TICKS_BEFORE (one for each of window_pids, in their order).
cpu_shares() {
  local seconds=$1 pid ticks_now=()
  shift
  for pid in "${window_pids[@]}"; do ticks_now+=("$(cpu_ticks "$pid")"); done
  awk -v seconds="$seconds" -v hz="$(getconf CLK_TCK)" -v now="${ticks_now[*]}" -v before="$*" 'BEGIN {
    n = split(now, t1, " "); split(before, t0, " ");
    for (i = 1; i <= n; i++) printf "%s%.1f", (i > 1 ? " " : ""), 100 * (t1[i] - t0[i]) / hz / seconds
  }'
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

# start_files SENDER RECEIVER: the sender's file through Browse and its dialog and, with
# --both-ways, then at once the receiver's. file_sent_at holds the first one's moment,
# second_file_after how much later the second followed, and ticks_at_start the processor time each
# program had used just before the first.
# While a dialog is open its program answers nothing on the line, and after 5 s of that the fast
# mode takes either end for gone; and a dialog's list of completions, once it shows, takes every
# click and key on the screen. So each dialog is confirmed as soon as it is filled in, and closed,
# before the other one opens. False, with the reason on stderr, when a dialog did not show or close.
start_files() {
  local pid
  ticks_at_start=()
  for pid in "${window_pids[@]}"; do ticks_at_start+=("$(cpu_ticks "$pid")"); done
  send_file "$1" "$work/dosya.bin" || return 1
  local started_at=$file_sent_at
  second_file_after=""
  if [ "$both_ways" -eq 1 ]; then
    send_file "$2" "$work/ters.bin" || return 1
    second_file_after=$(awk -v t0="$started_at" -v t1="$file_sent_at" 'BEGIN { printf "%.2f", t1 - t0 }')
  fi
  file_sent_at=$started_at
}

# received_fault ORIGINAL FOLDER WHAT: why FOLDER does not hold a byte-exact copy of ORIGINAL,
# with the first names found there.
received_fault() {
  cmp -s "$1" "$2/${1##*/}" ||
    echo -n "$3 farklı ($(find "$2" -mindepth 1 -maxdepth 1 -printf '%f\n' | head -3 | tr '\n' ' ')); "
}

# received_faults RUN_FOLDER: why a file of the run did not arrive byte-exact.
received_faults() {
  received_fault "$work/dosya.bin" "$1/alan" "alınan dosya"
  [ "$both_ways" -eq 0 ] || received_fault "$work/ters.bin" "$1/gonderen" "karşı yönde alınan dosya"
}

# run_once SETTING@RATE NUMBER: one transfer; prints its line and writes its result, "ok", its
# bytes per second and the two programs' processor shares, or "fail", to the results folder.
run_once() {
  local setting=${1%@*} rates=${1#*@} folder="$work/$1-$2" options faults="" seconds="" rate="" rate_option="" shares=""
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
    local watcher_pids=()
    if ! start_files "$sender" "$receiver" 2>"$folder/driver.err"; then
      faults+="$(cat "$folder/driver.err"); "
    elif watch_arrivals "$folder" && why=$(await_transfer "$folder" "$(deadline_seconds "$setting" "$baud")"); then
      local ended exact_seconds
      ended=$(date +%s.%N)
      exact_seconds=$(awk -v t0="$file_sent_at" -v t1="$ended" 'BEGIN { print t1 - t0 }')
      shares=$(cpu_shares "$exact_seconds" "${ticks_at_start[@]}")
      seconds=$(printf '%.1f' "$exact_seconds")
      rate=$(transfer_rate "$folder")
      faults+=$(received_faults "$folder")
    else
      faults+="$why; "
    fi
    [ ${#watcher_pids[@]} -eq 0 ] || kill "${watcher_pids[@]}" 2>/dev/null || true
    copy_log "$sender" >"$folder/gonderen.log"
    copy_log "$receiver" >"$folder/alan.log"
    faults+=$(log_faults gönderen "$folder/gonderen.log" "isimli dosya başarıyla yollandı.")
    faults+=$(log_faults alan "$folder/alan.log" "isimli dosya başarıyla kaydedildi.")
    if [ "$both_ways" -eq 1 ]; then
      faults+=$(log_faults alan "$folder/alan.log" "isimli dosya başarıyla yollandı.")
      faults+=$(log_faults gönderen "$folder/gonderen.log" "isimli dosya başarıyla kaydedildi.")
    fi
    local settled
    settled=$(settled_rate "$folder/alan.log" "$baud")
    line_rate=", hat $settled baud"
    [ -z "$expect_rate" ] || [ "$settled" -eq "$expect_rate" ] || faults+="hat $settled baud'da kaldı, $expect_rate beklendi; "
  fi
  end_run
  [ "$token_check" -eq 0 ] || faults+=$(token_faults "$folder/simulator.err")
  if [ -z "$faults" ]; then
    read -r sender_share receiver_share <<<"$shares"
    printf '%-16s run %d/%d: %6s s, %5s bytes/s%s, processor %4s %% and %4s %% of a core%s, line from the sender %s times the file, received file still for %s s at most, ok\n' \
      "$1" "$2" "$runs" "$seconds" "$rate" "$line_rate" "$sender_share" "$receiver_share" \
      "${second_file_after:+, the second file ${second_file_after} s after the first}" \
      "$(sender_line_share "$folder")" "$(cat "$folder/longest-pause")"
    echo "ok $rate $shares" >"$work/results/$1-$2"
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

# ok_figures SETTING@RATE COLUMN...: those columns of its runs that were ok ("ok", bytes per
# second, the two processor shares), one number a line, lowest first.
ok_figures() {
  local case=$1
  shift
  cat "$work/results/$case"-* 2>/dev/null |
    awk -v columns="$*" '$1 == "ok" { n = split(columns, column, " "); for (i = 1; i <= n; i++) print $(column[i]) }' |
    sort -n
}

# median: of the sorted numbers on stdin; nothing when there are none.
median() {
  awk 'NF > 0 { v[++n] = $1 } END { if (n > 0) print n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2 }'
}

# share_summary ROLE SHARES: the median and the worst of one program's sorted processor shares.
share_summary() {
  printf '%s median %.1f %%, worst %.1f %%' "$1" "$(median <<<"$2")" "$(tail -1 <<<"$2")"
}

# summary SETTING@RATE [FIRST_MEDIAN]: runs ok, the median and the worst bytes per second of those
# that were ok, the median over FIRST_MEDIAN when that is given, and the median and the worst
# processor share of each program in them.
summary() {
  local rates shares=""
  rates=$(ok_figures "$1" 2)
  [ -z "$rates" ] ||
    shares="; processor $(share_summary sender "$(ok_figures "$1" 3)"), $(share_summary receiver "$(ok_figures "$1" 4)") of a core"
  awk -v case="$1" -v runs="$runs" -v middle="$(median <<<"$rates")" -v first="${2:-}" -v shares="$shares" '
    NF > 0 { ok++; if (ok == 1) worst = $1 }
    END {
      printf "  %s: %d of %d ok", case, ok, runs
      if (ok > 0) printf ", median %.0f bytes/s, worst %d bytes/s", middle, worst
      if (ok > 0 && first > 0) printf ", %.2f times the first rate", middle / first
      printf "%s\n", shares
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

echo "line_soak: $size bytes$([ "$both_ways" -eq 0 ] || echo " each way") at $bauds baud"
for setting in "${setting_list[@]}"; do
  first=""
  [ ${#baud_list[@]} -eq 1 ] || first=$(ok_figures "$setting@${baud_list[0]}" 2 | median)
  for baud in "${baud_list[@]}"; do summary "$setting@$baud" "$first"; done
done
failed=$(cat "$work/results"/* 2>/dev/null | grep -c '^fail' || true)
missing=$(( ${#setting_list[@]} * ${#baud_list[@]} * runs - $(find "$work/results" -type f | wc -l) ))
if [ "$failed" -gt 0 ] || [ "$missing" -gt 0 ]; then
  echo "line_soak: $failed run(s) failed, $missing did not finish; their folders are kept under $work" >&2
  exit 1
fi
rm -rf "$work"
