#!/usr/bin/env bash
# The program's fast mode beside lrzsz's ZMODEM and beside the program's own legacy protocol, on the
# line simulator, run for run on the same damage: run K of a setting gives all three the simulator
# seed BASE + K, so each meets the same flipped bits and stalls at the same characters. Prints a
# line per run with the three rates (bytes/s; "-" when the file did not arrive byte-exact or in
# time), the fast mode's ratio to lrzsz, the characters the line carried from the fast mode's sender
# over the file's size and the longest time its received file did not grow; then per setting the
# worst and the median of each, whether the fast mode reached lrzsz's rate in every run, its worst
# run over what the line carries at its rate (5,760 characters/s at 57600 baud, less the pauses of a
# stall setting), and the worst of its two other figures.
# Usage: bench/side_by_side.sh [--runs N] [--size BYTES] [--content KIND] [--baud N] [--seed BASE]
#                              [--no-legacy] [SETTING...]
#   SETTING as bench/line_soak.sh takes it: "plain", "noise-P", "stall-MS-F", "burst-MS", "slip-P"
#   (a character lost or doubled with chance P), "damage-N-F" (after a share F of the characters,
#   the next N each with a bit flipped); default
#   plain noise-0.0001 noise-0.001 stall-16-0.002. The settings run at the same time, each on X
#   servers of its own, started 4 s apart. --no-legacy leaves the legacy protocol out (it takes three times as long).
#   --content: what the file holds, the same file for every run and every protocol: "random" bytes
#   (the default), "text" (the licence texts of /usr/share/common-licenses, then the copyright
#   files of /usr/share/doc, in name order) or "log" (/var/log/dpkg.log when it is readable and long
#   enough, else syslog-like lines made up from a fixed seed); SIZE bytes of it, by default 65,536
#   of random bytes and 262,144 of a text or a log. --baud runs all three at that rate (default
#   57600).
# Needs what bench/line_soak.sh and bench/lrzsz_line.sh need.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
runs=5
size=""
content=random
baud=57600
base=$((RANDOM * 32768 + RANDOM))
legacy=1
settings=()
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --content) content=$2; shift 2 ;;
    --baud) baud=$2; shift 2 ;;
    --seed) base=$2; shift 2 ;;
    --no-legacy) legacy=0; shift ;;
    --*) echo "side_by_side: tanınmayan seçenek: '$1'" >&2; exit 2 ;;
    *) settings+=("$1"); shift ;;
  esac
done
[ ${#settings[@]} -gt 0 ] || settings=(plain noise-0.0001 noise-0.001 stall-16-0.002)

work=$(mktemp -d -t side-by-side-XXXXXX)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

# made_up_log SIZE: at least SIZE bytes of lines as a system log writes them, the same every time.
made_up_log() {
  awk -v n="$1" 'BEGIN {
    srand(1)
    split("systemd[1] kernel NetworkManager[612] cron[701] sshd[1190] dbus-daemon[598]", source, " ")
    split("Started Session of user ali.|usb 1-2: new full-speed USB device using xhci_hcd|device (ttyUSB0): state change: disconnected -> unmanaged|(root) CMD (command -v debian-sa1 > /dev/null && debian-sa1 1 1)|Accepted publickey for ali from 192.168.1.20 port 50122 ssh2|Successfully activated service org.freedesktop.nm_dispatcher", message, "|")
    while (total < n) {
      s = int(rand() * 6) + 1
      line = sprintf("Dec %2d %02d:%02d:%02d seriaktar-pc %s: %s", 20 + int(total / 200000), int(total / 9000) % 24,
                     int(total / 150) % 60, int(rand() * 60), source[s], message[s])
      print line
      total += length(line) + 1
    }
  }'
}

# make_content KIND FILE: SIZE bytes of that kind into FILE.
make_content() {
  case $1 in
    random) head -c "$size" /dev/urandom >"$2" ;;
    text)
      find /usr/share/common-licenses -type f -print0 | sort -z | xargs -0 cat >"$work/whole"
      find /usr/share/doc -name copyright -type f -print0 | sort -z | xargs -0 cat >>"$work/whole"
      head -c "$size" "$work/whole" >"$2" ;;
    log)
      if [ -r /var/log/dpkg.log ] && [ "$(stat -c %s /var/log/dpkg.log)" -ge "$size" ]; then
        head -c "$size" /var/log/dpkg.log >"$2"
      else
        made_up_log "$size" >"$work/whole"
        head -c "$size" "$work/whole" >"$2"
      fi ;;
    *) echo "side_by_side: bilinmeyen içerik '$1' (random, text ya da log olmalı)" >&2; exit 2 ;;
  esac
  rm -f "$work/whole"
}

[ -n "$size" ] || { [ "$content" = random ] && size=65536 || size=262144; }
make_content "$content" "$work/dosya"
size=$(stat -c %s "$work/dosya")

# run_rate: the bytes per second of the one run line read ("... run 1/1: ... RATE bytes/s, ...,
# ok"), or "-" when the run was not ok.
run_rate() {
  awk '/ run 1\/1:/ && $NF == "ok" { for (i = 2; i <= NF; i++) if ($i == "bytes/s,") rate = $(i - 1) }
    END { print rate == "" ? "-" : rate }'
}

# soak_figures: of the soak's one run line, the rate, the characters the line carried from the
# sender over the file's size and the longest time the received file did not grow ("- - -" when the
# run was not ok).
soak_figures() {
  awk '/ run 1\/1:/ && $NF == "ok" {
      for (i = 2; i <= NF; i++) {
        if ($i == "bytes/s,") rate = $(i - 1)
        if ($i == "times" && $(i + 1) == "the") share = $(i - 1)
        if ($i == "most,") pause = $(i - 3)
      }
    }
    END { print rate == "" ? "- - -" : rate " " share " " pause }'
}

# program_figures SETTING SEED [OPTIONS]: the program's figures in one run (soak_figures).
program_figures() {
  local soak_options=(--no-token)
  [ -z "${3:-}" ] || soak_options=(--options "$3")
  # A run that fails makes the soak exit 1: its line says so, and the figures are "-".
  "$here/line_soak.sh" --runs 1 --file "$work/dosya" --baud "$baud" --settings "$1" --seed "$2" "${soak_options[@]}" 2>&1 |
    soak_figures || true
}

# lrzsz_rate SETTING SEED: lrzsz's rate in one run, or "-".
lrzsz_rate() {
  "$here/lrzsz_line.sh" --runs 1 --file "$work/dosya" --baud "$baud" --seed "$2" "$1" 2>&1 | run_rate || true
}

# carried_per_second SETTING: the characters per second a line of that setting carries at the
# rate: every character takes its time, and a pause of MS ms follows a share F of them.
carried_per_second() {
  awk -v setting="$1" -v baud="$baud" 'BEGIN {
    per_character = 10 / baud
    if (setting ~ /^stall-[0-9.]+-[0-9.]+$/) { split(setting, part, "-"); per_character += part[3] * part[2] / 1000 }
    else if (setting ~ /^stall-[0-9.]+$/) { split(setting, part, "-"); per_character += 0.02 * part[2] / 1000 }
    printf "%.1f", 1 / per_character
  }'
}

# run_setting SETTING: every run of one setting, a line each, into the work folder.
run_setting() {
  local run seed fast share pause lrzsz old
  for run in $(seq "$runs"); do
    seed=$((base + run))
    read -r fast share pause <<<"$(program_figures "$1" "$seed")"
    lrzsz=$(lrzsz_rate "$1" "$seed")
    old="-"
    [ "$legacy" -eq 0 ] || read -r old _ _ <<<"$(program_figures "$1" "$seed" --legacy)"
    echo "$1 $run $seed $fast $lrzsz $old $share $pause"
  done >"$work/$1"
}

# Started at the same moment, the settings' first runs would start all their X servers and programs
# together, and that load alone made a first run a second or more slower with no more characters on
# its line: they start a few seconds apart.
stagger=0
for setting in "${settings[@]}"; do
  (sleep "$stagger"; run_setting "$setting") &
  stagger=$((stagger + 4))
done
wait

echo "side_by_side: $size bytes of $content at $baud baud, seeds $((base + 1)) to $((base + runs))"
printf '%-16s %4s %12s %7s %7s %7s %6s %6s %6s\n' setting run seed fast lrzsz legacy ratio line still
for setting in "${settings[@]}"; do
  awk '{ ratio = ($4 != "-" && $5 != "-") ? sprintf("%.2f", $4 / $5) : "-"
         printf "%-16s %4s %12s %7s %7s %7s %6s %6s %6s\n", $1, $2, $3, $4, $5, $6, ratio, $7, $8 }' "$work/$setting"
done
echo "line: characters the line carried from the fast mode's sender over the file's size;"
echo "still: the longest time in seconds the fast mode's received file did not grow"

echo
for setting in "${settings[@]}"; do
  awk -v setting="$setting" -v legacy="$legacy" -v carried="$(carried_per_second "$setting")" '
    function summary(column,   n, i, j, v, t) {
      n = 0
      for (i = 1; i <= NR; i++) if (rate[i, column] != "-") v[++n] = rate[i, column] + 0
      for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
      if (n == 0) return column == 6 && !legacy ? "not run" : "none arrived"
      return sprintf("worst %d, median %d (%d of %d)", v[1], n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2, n, NR)
    }
    { for (c = 4; c <= 6; c++) rate[NR, c] = $c
      if ($4 == "-" || ($5 != "-" && $4 + 0 < $5 + 0)) behind++
      if ($7 != "-" && $7 + 0 > line) line = $7 + 0
      if ($8 != "-" && $8 + 0 > still) still = $8 + 0
      if (NR == 1 || $4 == "-" || $4 + 0 < worst) worst = $4 + 0 }
    END {
      printf "%s: fast %s; lrzsz %s; legacy %s; fast at least lrzsz in every run: %s; worst fast run %.2f of what the line carries; fast line at most %.3f times the file, received file still for %.1f s at most\n", setting,
        summary(4), summary(5), summary(6), behind ? "no (" behind " behind)" : "yes", worst / carried, line, still
    }' "$work/$setting"
done
