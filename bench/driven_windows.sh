# Sourced by the benchmarks that drive two SeriAktar windows as a user would: on a private X
# server (Xvfb), with xdotool, and the log read back through the clipboard with xclip (scripts/setup).
# Sets root, build (from $BUILD, default build/) and program; the windows' pids go to window_pids.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "$root" && realpath -m "${BUILD:-build}")
program="$build/app/seriaktar"
window_pids=()

# require_built NAME PATH: ends the calling script NAME when PATH has not been built.
require_built() {
  [ -x "$2" ] || { echo "$1: $2 yok; önce 'make build' çalıştırın" >&2; exit 1; }
}

# start_private_x: an X server of this shell's own, which DISPLAY then names and the windows are
# shown on; end_private_x ends it.
# The server picks a free display itself, so that several can start at the same moment.
private_x_pid=""
start_private_x() {
  local number_file waited
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  private_x_pid=$!
  for waited in $(seq 100); do
    [ -s "$number_file" ] && break
    sleep 0.1
  done
  [ -s "$number_file" ] || { echo "Xvfb 10 s içinde başlamadı" >&2; rm -f "$number_file"; return 1; }
  export DISPLAY=":$(head -1 "$number_file")" QT_QPA_PLATFORM=xcb
  rm -f "$number_file"
}
end_private_x() {
  [ -n "$private_x_pid" ] || return 0
  kill "$private_x_pid" 2>/dev/null || true
  wait "$private_x_pid" 2>/dev/null || true
  private_x_pid=""
}

# start_window FOLDER X [OPTION]...: the program with OPTIONs in working folder FOLDER, its window at
# X pixels from the left.
start_window() {
  local folder=$1 x=$2
  shift 2
  (cd "$folder" && exec "$program" "$@" -- -qwindowgeometry "+$x+0") &
  window_pids+=($!)
}

# window_of PID: the window of that program, once it shows.
window_of() { timeout 30 xdotool search --sync --all --onlyvisible --pid "$1" --name . | head -1; }

# enter_nicknames WINDOW...: answers each window's nickname prompt with a name and Enter.
enter_nicknames() {
  local window
  for window in "$@"; do
    sleep 1
    xdotool windowfocus --sync "$window" type --delay 20 "olcum"
    xdotool key Return
  done
  sleep 1
}

# send_file WINDOW PATH: Browse, then PATH in the open-file dialog; file_sent_at holds the moment of
# the dialog's Enter. Returns once the dialog has closed, so that what is clicked or typed next
# reaches the window it is meant for; false, with the reason on stderr, when no dialog showed or it
# did not close.
# Another program's dialog may be open as well, so the dialog is looked for among the windows of
# WINDOW's own program.
send_file() {
  local title="Yollamak İstediğiniz Dosyayı Seçiniz" pid dialog
  pid=$(xdotool getwindowpid "$1")
  # btnGozat stands at 6840, 5160 twips, 1095 x 375: its centre at 15 twips a pixel.
  xdotool windowfocus --sync "$1" mousemove --window "$1" 492 356 click 1
  dialog=$(timeout 30 xdotool search --sync --all --onlyvisible --pid "$pid" --name "$title" | head -1)
  [ -n "$dialog" ] || { echo "Gözat'tan sonra 30 s içinde dosya seçme penceresi açılmadı (pid $pid)" >&2; return 1; }
  xdotool windowfocus --sync "$dialog" type --delay 5 "$2"
  file_sent_at=$(date +%s.%N)
  xdotool key Return
  # shellcheck disable=SC2016 # the inner shell expands its own arguments
  timeout 10 sh -c 'while xdotool search --all --onlyvisible --pid "$0" --name "$1" >/dev/null; do sleep 0.05; done' \
    "$pid" "$title" || { echo "dosya seçme penceresi Enter'dan sonra 10 s açık kaldı (pid $pid)" >&2; return 1; }
}

# cpu_ticks PID: the processor time that program has used so far, user and system, in clock ticks
# (getconf CLK_TCK a second). The name in /proc/PID/stat may hold spaces, so the fields are counted
# from its closing parenthesis.
cpu_ticks() {
  local stat
  stat=$(cat "/proc/$1/stat")
  stat=${stat##*) }
  awk '{ print $12 + $13 }' <<<"$stat"
}

# holds_file PID FOLDER_OR_FILE: true while that program has the file, or one in the folder, open.
holds_file() { [ -n "$(find "/proc/$1/fd" -lname "$2*" 2>/dev/null | head -1)" ]; }

# copy_log WINDOW: prints the text of the window's log view, selected and copied as a user would.
# The clipboard first holds a marker, so that what is read is this window's copy and not an older.
copy_log() {
  local marker="kopyalanmadı-$$-$RANDOM" text="" waited
  printf %s "$marker" | xclip -selection clipboard -quiet >/dev/null 2>&1 &
  local holder=$!
  sleep 0.2
  # txtMesajlar stands at 240, 120 twips, 8535 x 4815: its centre at 15 twips a pixel.
  xdotool windowfocus --sync "$1" mousemove --window "$1" 300 168 click 1 key ctrl+a ctrl+c
  for waited in $(seq 50); do
    text=$(xclip -o -selection clipboard 2>/dev/null) || text=""
    [ -n "$text" ] && [ "$text" != "$marker" ] && break
    sleep 0.1
  done
  kill "$holder" 2>/dev/null || true
  [ "$text" != "$marker" ] && printf '%s\n' "$text"
}

# end_windows: ends every program started with start_window.
end_windows() {
  [ ${#window_pids[@]} -eq 0 ] && return
  kill "${window_pids[@]}" 2>/dev/null || true
  wait "${window_pids[@]}" 2>/dev/null || true
  window_pids=()
}
