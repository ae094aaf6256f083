#!/usr/bin/env bash
# Soak test of a file transfer in the fast mode across a cable that is pulled, a program that dies
# and a USB adapter that vanishes: two programs at 57600 baud, a random file of SIZE bytes (default
# 256 KiB) sent from one to the other through Browse as a user would, on a private X server, on each
# cable of LIST:
#   three-wire  the line simulator (tests/line_simulator), the programs with --ignore-cts: its
#               pseudo-terminals have no modem lines, so a program learns of a cut or a dead peer
#               only from the silence
#   virtual     the program's own virtual cable (--virtual-cable), whose CTS is high exactly while
#               the other end is there, as with modem lines: a killed peer's end drops it. It has
#               no cuts and no vanishing devices, and counts no characters, so only the scenarios
#               that kill programs run on it, without the check of the characters on the line
# RUNS runs (default 10) of each scenario on each cable:
#   clean               no fault: the figures the others are set against
#   cut-12s             the cable cut for 12 s once the line has carried 40 % of the file
#   cut-12s-name-taken  the same, with a file of the sent file's name already in the receiver's
#                       folder: it stays untouched and the received file takes a free numbered name
#   cut-60s             a cut of 60 s at 40 %
#   cut-8s              a cut of 8 s at 40 %, long enough for the peer to be taken for silent
#   receiver-killed     the receiver killed (SIGKILL) at 40 % and started again in its folder
#   sender-killed       the sender killed at 40 %, started again and the file sent again
#   both-killed         both killed at 40 %, both started again and the file sent again
#   device-gone         the receiver's device removed at 40 % for 5 s and made again
# Every run checks that the file arrived byte-exact under its name (in cut-12s-name-taken the name
# the receiver's log gives); that the receiver's folder holds nothing else but the files put there
# before the run (leftovers are listed), and those byte for byte as they were; that neither log
# says "başarıyla" for a file that did not arrive whole, nor has a file error line; that no message
# box showed and no program ended by itself; and that in all at most 1.3 times the file's size
# crossed the line (the characters the simulator took from both ends), or, after the sender was
# started again, at most the part of the file the receiver was missing then, plus 15 %. The logs are
# those of the programs running at the end; a killed program's log is gone with it.
# Usage: bench/cable_soak.sh [--runs N] [--size BYTES] [--scenarios LIST] [--cables LIST]
#                            [--seed S] [--jobs N] [--program PATH] [--simulator PATH] [--short]
#   --scenarios: comma-separated, from the table above; default all of them but cut-8s. clean
#   always runs as well. --cables: comma-separated, default three-wire,virtual. --seed gives the
#   simulator's seed. --jobs runs that many transfers at once, each pair of programs on an X server
#   of its own. --short: one three-wire run of cut-8s and of receiver-killed beside one of clean,
#   a 64 KiB file, all at once.
# Prints a line per run and per scenario on each cable: runs ok, and of those the extra seconds and
# the extra characters on the line against the median clean run on that cable (median and worst);
# exits 1 when a run failed, and keeps the failed runs' folders (both logs, the simulator's
# statistics).
# Needs Xvfb, xdotool and xclip (scripts/setup) and a build in $BUILD (default build/).
set -euo pipefail
source "$(dirname "$0")/driven_windows.sh"
simulator="$build/tests/line_simulator/line_simulator"
runs=10
size=262144
scenarios="cut-12s,cut-12s-name-taken,cut-60s,receiver-killed,sender-killed,both-killed,device-gone"
cables="three-wire,virtual"
seed=""
jobs=1
baud=57600
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2 ;;
    --size) size=$2 ;;
    --scenarios) scenarios=$2 ;;
    --cables) cables=$2 ;;
    --seed) seed=$2 ;;
    --jobs) jobs=$2 ;;
    --program) program=$2 ;;
    --simulator) simulator=$2 ;;
    --short) runs=1; size=65536; scenarios="cut-8s,receiver-killed"; cables=three-wire; jobs=3; shift; continue ;;
    *) echo "cable_soak: tanınmayan seçenek: '$1' (bkz. $0 başındaki açıklama)" >&2; exit 2 ;;
  esac
  shift 2 || { echo "cable_soak: '$1' seçeneği bir değer ister" >&2; exit 2; }
done
require_built cable_soak "$program"
require_built cable_soak "$simulator"
[[ $scenarios == clean || $scenarios == clean,* || $scenarios == *,clean || $scenarios == *,clean,* ]] ||
  scenarios="clean,$scenarios"
IFS=, read -r -a scenario_list <<<"$scenarios"
IFS=, read -r -a cable_list <<<"$cables"
for cable in "${cable_list[@]}"; do
  [[ $cable == three-wire || $cable == virtual ]] ||
    { echo "cable_soak: bilinmeyen kablo '$cable' (three-wire ya da virtual olmalı)" >&2; exit 2; }
done

work=$(mktemp -d -t cable-soak-XXXXXX)
mkdir -p "$work/results"
head -c "$size" /dev/urandom >"$work/dosya.bin"
head -c 4096 /dev/urandom >"$work/baska.bin"
head -c $((size / 2)) /dev/urandom >"$work/eski-dosya.bin"
fault_point=$((size * 40 / 100))

# fault_options SCENARIO: the simulator's options that make the scenario's fault, if it has one
# there; false for a scenario not in the table.
fault_options() {
  case $1 in
    clean | receiver-killed | sender-killed | both-killed) echo "" ;;
    cut-12s | cut-12s-name-taken) echo "--cut-after $fault_point --cut-for 12000" ;;
    cut-60s) echo "--cut-after $fault_point --cut-for 60000" ;;
    cut-8s) echo "--cut-after $fault_point --cut-for 8000" ;;
    device-gone) echo "--vanish-after $fault_point --vanish-for 5000 --vanish-end b" ;;
    *) echo "cable_soak: bilinmeyen senaryo '$1' (bkz. $0 başındaki açıklama)" >&2; return 1 ;;
  esac
}

# fault_seconds SCENARIO: how long its fault keeps the file from crossing, for the deadline.
fault_seconds() {
  case $1 in
    cut-12s*) echo 12 ;;
    cut-60s) echo 60 ;;
    cut-8s) echo 8 ;;
    device-gone) echo 5 ;;
    *-killed) echo 15 ;;
    *) echo 0 ;;
  esac
}

# decoys SCENARIO: the files put in the receiver's folder before its run, "NAME ORIGINAL" a line.
decoys() {
  echo "baska.bin $work/baska.bin"
  [ "$1" != cut-12s-name-taken ] || echo "dosya.bin $work/eski-dosya.bin"
}

# received_files FOLDER SCENARIO: the names in the receiver's folder that were not put there before
# the run, one a line.
received_files() {
  local decoy_names
  decoy_names=$(decoys "$2" | cut -d' ' -f1)
  find "$1" -mindepth 1 -maxdepth 1 -printf '%f\n' | grep -vxF -f <(echo "$decoy_names") || true
}

# largest_received FOLDER SCENARIO: the size of the largest file the receiver has made, 0 if none.
largest_received() {
  local name largest=0 bytes
  while IFS= read -r name; do
    bytes=$(stat -c %s "$1/$name" 2>/dev/null || echo 0)
    [ "$bytes" -le "$largest" ] || largest=$bytes
  done < <(received_files "$1" "$2")
  echo "$largest"
}

# whole_copy FOLDER SCENARIO RECEIVER_PID: the name of a file the receiver made and has closed that
# is byte for byte the file sent; nothing while there is none.
whole_copy() {
  local name
  while IFS= read -r name; do
    [ "$(stat -c %s "$1/$name" 2>/dev/null || echo 0)" -eq "$size" ] || continue
    ! holds_file "$3" "$1/$name" || continue
    cmp -s "$work/dosya.bin" "$1/$name" && { echo "$name"; return; }
  done < <(received_files "$1" "$2")
}

# box_of PID: the window of a message box that program shows, if it shows one: its caption is the
# application's title, the main window has a caption of its own.
box_of() { xdotool search --all --onlyvisible --pid "$1" --name '^SeriAktar$' 2>/dev/null | head -1; }

# trouble ROLE INDEX: why that program cannot go on, if it cannot: it shows a message box (which is
# then answered, so that it ends as its user would end it), or it has ended by itself.
trouble() {
  local pid=${window_pids[$2]} box
  kill -0 "$pid" 2>/dev/null || { echo -n "$1 program kendiliğinden sona erdi; "; return; }
  box=$(box_of "$pid")
  [ -n "$box" ] || return 0
  xdotool windowfocus --sync "$box" key Return 2>/dev/null || true
  echo -n "$1 bir ileti kutusu gösterdi (bugün karşı taraf gitti kutusu; Enter ile kapatıldı); "
}

# await_share FOLDER SCENARIO BYTES DEADLINE: waits until the receiver has made a file of at least
# BYTES bytes; prints why when it does not.
await_share() {
  local started=$SECONDS why
  while [ "$(largest_received "$1" "$2")" -lt "$3" ]; do
    why=$(trouble gönderen 0)$(trouble alan 1)
    [ -z "$why" ] || { echo "${why%; }"; return 1; }
    [ $((SECONDS - started)) -lt "$4" ] || { echo "$4 s içinde dosyanın %40'ı gelmedi"; return 1; }
    sleep 0.2
  done
}

# await_whole FOLDER SCENARIO DEADLINE: waits until the file sent has arrived whole and both ends
# have closed it; prints its name, or why it did not arrive. A sender that has put the file down
# for 15 s beyond the fault's time while no whole copy is there will not send it.
await_whole() {
  local started=$SECONDS why name put_down="" grace=$((15 + $(fault_seconds "$2")))
  while :; do
    name=$(whole_copy "$1" "$2" "${window_pids[1]}")
    if holds_file "${window_pids[0]}" "$work/dosya.bin"; then
      put_down=""
    else
      put_down=${put_down:-$SECONDS}
      # A whole copy under a partial name may be a moment from its rename.
      if [ -n "$name" ] && { final_name "$2" "$name" || [ $((SECONDS - put_down)) -ge 5 ]; }; then
        echo "$name"
        return 0
      fi
      [ $((SECONDS - put_down)) -lt "$grace" ] ||
        { echo "gönderen dosyayı bıraktı, alıcıda $grace s sonra da eksiksiz kopyası yok"; return 1; }
    fi
    why=$(trouble gönderen 0)$(trouble alan 1)
    [ -z "$why" ] || { echo "${why%; }"; return 1; }
    [ $((SECONDS - started)) -lt "$3" ] || { echo "$3 s içinde dosya eksiksiz gelmedi"; return 1; }
    sleep 0.2
  done
}

# deadline_seconds SCENARIO: twice a clean transfer's length at the line's rate, the fault's time
# and a minute for the rest.
deadline_seconds() { echo $((2 * size * 10 / baud + $(fault_seconds "$1") + 60)); }

# line_characters ERRORS: the characters the simulator has taken from both ends, by its last
# statistics in ERRORS.
line_characters() {
  awk '$1 == "a->b:" { a = $2 } $1 == "b->a:" { b = $2 } END { print a + b }' "$1"
}

# characters_now FOLDER: the characters taken so far, asked of the running simulator; nothing
# without one.
characters_now() {
  [ -n "$simulator_pid" ] || return 0
  local told
  told=$(grep -c 'statistics so far' "$1/simulator.err" || true)
  echo stats >"$1/control"
  timeout 5 sh -c "until [ \$(grep -c 'statistics so far' '$1/simulator.err') -gt $told ]; do sleep 0.05; done" || true
  sleep 0.1
  line_characters "$1/simulator.err"
}

# runs_on SCENARIO CABLE: true when the cable can give the scenario's fault.
runs_on() { [ "$2" = three-wire ] || [[ $1 == clean || $1 == *-killed ]]; }

# open_window FOLDER INDEX ROLE: starts that end's program on its end of the run's cable in its
# folder as window INDEX, and sets the window's id in windows[INDEX]. Uses the caller's cable and
# cable_name.
open_window() {
  local x=$((640 * $2)) device=a
  [ "$2" -eq 0 ] || device=b
  local line=(--port "$1/$device" --baud "$baud" --ignore-cts)
  [ "$cable" = three-wire ] || line=(--virtual-cable "$cable_name" --cable-baud "$baud")
  start_window "$1/$3" "$x" "${line[@]}" 2>>"$1/$3.err"
  local last=$((${#window_pids[@]} - 1))
  if [ "$last" -ne "$2" ]; then
    window_pids[$2]=${window_pids[$last]}
    unset "window_pids[$last]"
  fi
  windows[$2]=$(window_of "${window_pids[$2]}")
}

# kill_window INDEX: ends that program with SIGKILL, as a crash or a pulled plug ends it.
kill_window() {
  kill -KILL "${window_pids[$1]}" 2>/dev/null || true
  wait "${window_pids[$1]}" 2>/dev/null || true
}

# restart FOLDER INDEX...: kills those ends' programs and starts them again in their folders.
restart() {
  local folder=$1 index roles=(gonderen alan)
  shift
  for index in "$@"; do kill_window "$index"; done
  for index in "$@"; do open_window "$folder" "$index" "${roles[$index]}"; done
  for index in "$@"; do enter_nicknames "${windows[$index]}"; done
}

# kill_and_restart FOLDER SCENARIO: at 40 % of the file, the scenario's programs killed and started
# again, and the file sent again when the sender was; sends_again_after holds the characters taken
# by then and missing_then what the receiver was missing, when the sender started again. False,
# with the reason in `reason`, when 40 % did not arrive or the file could not be sent again. It
# changes the windows, so it runs in the caller's shell.
kill_and_restart() {
  reason=$(await_share "$1/alan" "$2" "$fault_point" "$(deadline_seconds "$2")") || return 1
  case $2 in
    receiver-killed) restart "$1" 1 ;;
    sender-killed | both-killed)
      missing_then=$((size - $(largest_received "$1/alan" "$2")))
      if [ "$2" = sender-killed ]; then restart "$1" 0; else restart "$1" 0 1; fi
      sends_again_after=$(characters_now "$1")
      send_file "${windows[0]}" "$work/dosya.bin" ||
        { reason="dosya yeniden yollanamadı: $(trouble gönderen 0)$(trouble alan 1)"; reason=${reason%; }; return 1; } ;;
  esac
}

# log_faults ROLE LOG WHOLE: why the log does not tell the truth: a success line for a file that did
# not arrive whole (WHOLE 0), a file error line.
log_faults() {
  local claims errors
  claims=$(grep -c -E 'başarıyla (kaydedildi|yollandı)' "$2" || true)
  errors=$(grep -c -E -- '\[DOSYA [^]]*HATA(SI|LI)\]' "$2" || true)
  [ "$3" -eq 1 ] || [ "$claims" -eq 0 ] || echo -n "$1 günlüğü eksik dosya için $claims kez \"başarıyla\" diyor; "
  [ "$errors" -eq 0 ] || echo -n "$1 günlüğünde $errors dosya hatası satırı; "
}

# saved_name LOG: the name the receiver's log says the file was saved under, or began under.
saved_name() {
  local name
  name=$(grep -o -E '\] .* isimli dosya başarıyla kaydedildi' "$1" | tail -1 | sed -E 's/^\] (.*) isimli dosya.*/\1/')
  [ -n "$name" ] ||
    name=$(grep -o -E '\] .* isimli dosyanın alımı başladı' "$1" | tail -1 | sed -E 's/^\] (.*) isimli dosyanın.*/\1/')
  echo "$name"
}

# final_name SCENARIO NAME: true when NAME is the one the received file must have: the sent file's,
# or in cut-12s-name-taken, where that is taken, a free numbered one.
final_name() {
  if [ "$1" = cut-12s-name-taken ]; then [[ $2 =~ ^dosya\ \([0-9]+\)\.bin$ ]]; else [ "$2" = dosya.bin ]; fi
}

# folder_faults FOLDER SCENARIO NAME: why the receiver's folder is not as it should be: the file
# under another name than NAME, leftovers, a file from before the run touched.
folder_faults() {
  local decoy original leftovers
  while read -r decoy original; do
    cmp -s "$original" "$1/$decoy" || echo -n "önceden duran $decoy değişti ya da silindi; "
  done < <(decoys "$2")
  # When nothing arrived whole the run has failed already, and every file the receiver made is left over.
  if [ -n "$3" ] && ! final_name "$2" "$3"; then
    echo -n "alınan dosya '$3' adında: kendi adı (ya da o alınmışsa boş numaralı bir ad) değil; "
  fi
  leftovers=$(received_files "$1" "$2" | grep -vxF -- "$3" |
    while IFS= read -r name; do echo -n "$name ($(stat -c %s "$1/$name") bayt), "; done || true)
  [ -z "$leftovers" ] || echo -n "alıcının klasöründe artık dosyalar: ${leftovers%, }; "
}

# line_faults FOLDER CHARACTERS: why more crossed the line than the file needed.
line_faults() {
  awk -v n="$size" -v all="$2" -v again="${sends_again_after:-}" -v missing="${missing_then:-}" 'BEGIN {
    if (all > 1.3 * n) printf "hatta dosyanın %.2f katı geçti (en çok 1,30); ", all / n
    if (again != "" && all - again > 1.15 * missing)
      printf "gönderen yeniden başladıktan sonra hatta %d karakter geçti, eksik kısım %d bayttı (en çok %%115); ", all - again, missing
  }'
}

# end_run: ends the programs, then the simulator, whose statistics are its last lines.
end_run() {
  end_windows
  [ -z "$simulator_pid" ] || kill "$simulator_pid" 2>/dev/null || true
  [ -z "$simulator_pid" ] || wait "$simulator_pid" 2>/dev/null || true
  simulator_pid=""
}

# start_simulator FOLDER SCENARIO: the line simulator between the run's devices, with the
# scenario's fault; false when it does not get ready.
start_simulator() {
  # shellcheck disable=SC2046 # the options are words
  "$simulator" --link-a "$1/a" --link-b "$1/b" --baud "$baud" --reopen --control "$1/control" \
    $(fault_options "$2") ${seed:+--seed "$seed"} >"$1/simulator.out" 2>"$1/simulator.err" &
  simulator_pid=$!
  timeout 10 sh -c "until grep -qs ready '$1/simulator.out'; do sleep 0.05; done"
}

# copy_logs FOLDER: the text of each running program's log into the run folder; says which could
# not be had.
copy_logs() {
  local index role
  for index in 0 1; do
    role=$([ "$index" -eq 0 ] && echo gonderen || echo alan)
    if kill -0 "${window_pids[$index]}" 2>/dev/null; then
      copy_log "${windows[$index]}" >"$1/$role.log"
    else
      echo -n "($role günlüğü alınamadı: program bitmişti); "
    fi
  done
}

# transfer FOLDER SCENARIO: both programs started, the file sent and the scenario's programs
# killed and started again; sets whole (1 when the file arrived whole), name (the name it arrived
# under), seconds (from the dialog's Enter until then) and faults. Runs in the caller's shell.
transfer() {
  windows=()
  open_window "$1" 0 gonderen
  open_window "$1" 1 alan
  enter_nicknames "${windows[0]}" "${windows[1]}"
  if ! send_file "${windows[0]}" "$work/dosya.bin" 2>"$1/driver.err"; then
    faults+="$(cat "$1/driver.err"); $(trouble gönderen 0)$(trouble alan 1)"
    return
  fi
  local started=$file_sent_at reason="" outcome
  if [[ $2 == *-killed ]] && ! kill_and_restart "$1" "$2" 2>>"$1/driver.err"; then
    faults+="$reason; "
  elif outcome=$(await_whole "$1/alan" "$2" "$(deadline_seconds "$2")"); then
    whole=1
    name=$outcome
    seconds=$(awk -v t0="$started" -v t1="$(date +%s.%N)" 'BEGIN { printf "%.1f", t1 - t0 }')
  else
    faults+="$outcome; "
  fi
}

# log_checks FOLDER SCENARIO: why the logs copied into the run folder do not tell the truth, and, in
# cut-12s-name-taken, why the receiver's does not name the file it saved.
log_checks() {
  [ ! -e "$1/gonderen.log" ] || log_faults gönderen "$1/gonderen.log" "$whole"
  [ ! -e "$1/alan.log" ] || log_faults alan "$1/alan.log" "$whole"
  [ "$2" = cut-12s-name-taken ] && [ -e "$1/alan.log" ] && [ "$whole" -eq 1 ] || return 0
  local told
  told=$(saved_name "$1/alan.log")
  [ "$told" = "$name" ] || echo -n "alanın günlüğü dosyayı '$told' adıyla anıyor, dosya '$name' adında; "
}

# run_once SCENARIO@CABLE NUMBER: one transfer; prints its line and writes its result, "ok" or
# "fail", its seconds and the characters on the line ("-" on the virtual cable), to the results
# folder.
run_once() {
  local scenario=${1%@*} cable=${1#*@} folder="$work/$1-$2" faults="" name="" whole=0 seconds="" characters="-"
  local decoy original cable_name="cable-soak-$$-$scenario-$2"
  sends_again_after="" missing_then=""
  mkdir -p "$folder/gonderen" "$folder/alan"
  while read -r decoy original; do cp "$original" "$folder/alan/$decoy"; done < <(decoys "$scenario")
  [ "$cable" = virtual ] || start_simulator "$folder" "$scenario" || faults="simülatör hazır olmadı; "
  if [ -z "$faults" ]; then
    transfer "$folder" "$scenario"
    faults+=$(copy_logs "$folder")
    faults+=$(log_checks "$folder" "$scenario")
  fi
  end_run
  faults+=$(folder_faults "$folder/alan" "$scenario" "$name")
  if [ "$cable" = three-wire ]; then
    characters=$(line_characters "$folder/simulator.err")
    [ "$whole" -eq 0 ] || faults+=$(line_faults "$folder" "$characters")
  fi
  if [ -z "$faults" ]; then
    printf '%-31s run %d/%d: %6s s, %7s characters on the line, ok\n' "$1" "$2" "$runs" "$seconds" "$characters"
    echo "ok $seconds $characters" >"$work/results/$1-$2"
    rm -rf "$folder"
    return
  fi
  printf '%-31s run %d/%d: FAIL: %s [%s%s]\n' "$1" "$2" "$runs" "${faults%; }" \
    "$(grep -so 'seed [0-9]*' "$folder/simulator.err" | head -1 | sed 's/$/, /')" "$folder"
  echo "fail ${seconds:--} $characters" >"$work/results/$1-$2"
}

# worker NUMBER: the runs whose place in the list, counted from 0, leaves NUMBER over when divided
# by the jobs, one after the other on an X server of its own.
worker() {
  simulator_pid=""
  trap 'end_run; end_private_x' EXIT
  trap 'exit 143' TERM INT
  start_private_x
  local place=0 case run
  for case in "${case_list[@]}"; do
    for run in $(seq "$runs"); do
      [ $((place++ % jobs)) -ne "$1" ] || run_once "$case" "$run" || true
    done
  done
}

# summary SCENARIO@CABLE CLEAN_SECONDS CLEAN_CHARACTERS: its runs ok, and of those the median and
# the worst seconds and characters beyond the clean run's medians ("-": not counted).
summary() {
  cat "$work/results/$1"-* 2>/dev/null | awk -v case="$1" -v runs="$runs" -v s0="$2" -v c0="$3" '
    function sorted_median(v, n,   i, j, t) {
      for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
      return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    $1 == "ok" { ok++; s[ok] = $2 - s0; c[ok] = $3 - c0 }
    END {
      printf "  %s: %d of %d ok", case, ok, runs
      if (ok > 0 && s0 != "") printf ", extra seconds median %.1f, worst %.1f", sorted_median(s, ok), s[ok]
      if (ok > 0 && c0 != "" && c0 != "-") printf "; extra characters median %d, worst %d", sorted_median(c, ok), c[ok]
      printf "\n"
    }'
}

# clean_median CABLE COLUMN: the median of that column over the clean runs on that cable that
# were ok; nothing when there are none.
clean_median() {
  cat "$work/results/clean@$1"-* 2>/dev/null | awk -v column="$2" '$1 == "ok" { print $column }' | sort -n |
    awk '{ v[++n] = $1 } END { if (n > 0) print n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2 }'
}

case_list=()
for scenario in "${scenario_list[@]}"; do
  fault_options "$scenario" >/dev/null || exit 2
  for cable in "${cable_list[@]}"; do
    if runs_on "$scenario" "$cable"; then
      case_list+=("$scenario@$cable")
    else
      echo "cable_soak: $scenario $cable kabloda olmaz (kesik ya da kaybolan cihaz yok), atlandı"
    fi
  done
done
worker_pids=()
trap '[ ${#worker_pids[@]} -eq 0 ] || kill "${worker_pids[@]}" 2>/dev/null; wait' EXIT
trap 'exit 143' TERM INT
for number in $(seq 0 $((jobs - 1))); do
  worker "$number" &
  worker_pids+=($!)
done
wait "${worker_pids[@]}" || true
worker_pids=()

echo "cable_soak: $size bytes at $baud baud"
for cable in "${cable_list[@]}"; do
  clean_seconds=$(clean_median "$cable" 2)
  clean_characters=$(clean_median "$cable" 3)
  echo "$cable: a clean run ${clean_seconds:-?} s, ${clean_characters:-?} characters on the line"
  for case in "${case_list[@]}"; do
    if [ "${case#*@}" = "$cable" ]; then summary "$case" "$clean_seconds" "$clean_characters"; fi
  done
done
failed=$(cat "$work/results"/* 2>/dev/null | grep -c '^fail' || true)
missing=$((${#case_list[@]} * runs - $(find "$work/results" -type f | wc -l)))
if [ "$failed" -gt 0 ] || [ "$missing" -gt 0 ]; then
  echo "cable_soak: $failed run(s) failed, $missing did not finish; their folders are kept under $work" >&2
  exit 1
fi
rm -rf "$work"
