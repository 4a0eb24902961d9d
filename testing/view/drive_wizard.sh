#!/usr/bin/env bash
# Drives the installation wizard of INSTALLER from outside, as a person would: keys and clicks
# through XTest (xdotool), screenshots of the wizard (imagemagick). Needs a display (DISPLAY)
# and the machine image in GLAVEN_MACHINE; PATH must find glaven-machine for the product's
# stand-in programs.
#
# Usage: drive_wizard.sh INSTALLER yes|no SHOT_DIR [MARK]
#   yes|no   the answer to the restart question
#   SHOT_DIR gets notice.png (the pre-setup notice, offline), license.png, accepted.png, summary.png, progress.png, done.png, restart.png
#            and exit_code.txt (the installer's exit code)
#   MARK     a file that the product's filter installer creates while it runs: progress.png is
#            taken then, while the installation is going on
set -uo pipefail
# OCR in one thread: several tests reading screens side by side would otherwise crawl.
export OMP_THREAD_LIMIT=1
installer=$1 answer=$2 shots=$3 mark=${4:-}
mkdir -p "$shots"

fail() { echo "drive_wizard: $*" >&2; exit 1; }
. "$(dirname "${BASH_SOURCE[0]}")/x_driver.sh"

# Geometry of window $1 as X Y W H.
geometry() {
  xd_geometry "$1"
  echo "$X $Y $WIDTH $HEIGHT"
}

shot() {  # name window
  local x y w h
  read -r x y w h < <(geometry "$2")
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$shots/$1.png"
}

# A point of the wizard in its dialog units (377 x 262 for the whole client area).
click_units() { xd_click_units "$1" 377 262 "$2" "$3"; }  # window ux uy

# Whether the wizard's final line shows, as OCR reads it.
run_over() {
  shot done "$wizard"
  convert "$shots/done.png" -colorspace Gray -resize 200% "$shots/done_ocr.png"
  tesseract "$shots/done_ocr.png" - 2>/dev/null | grep -q -E "SUCCESSFULLY|FAILED"
}

# The notice first: with the message server out of reach it shows its offline page, left by
# its one link.
if [ -z "${GLAVEN_MESSAGE_SERVER:-}" ]; then
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  export GLAVEN_MESSAGE_SERVER="http://127.0.0.1:$port"
fi
"$installer" >"$shots/stdout.txt" 2>"$shots/stderr.txt" &
pid=$!
XD_PID=$pid
# A run that fails half-way leaves no installer behind.
trap 'kill "$pid" 2>/dev/null' EXIT

notice=$(xd_window PreSetup) || fail "the pre-setup notice did not appear"
xd_settled "$notice" || fail "the pre-setup notice was not drawn"
shot notice "$notice"
xd_focus "$notice"
xdotool key Tab Return
xd_gone PreSetup || fail "the pre-setup notice did not close"

wizard=$(xd_window "Vorantis - Glaven Setup") || fail "the wizard did not appear"
xd_settled "$wizard" || fail "the wizard was not drawn"
shot license "$wizard"

# Keys go where the pointer is (no window manager): rest it on the agreement text.
read -r x y w h < <(geometry "$wizard")
xdotool mousemove $((x + w / 2)) $((y + h * 100 / 262))
before=$(xd_snap "$wizard")
xdotool key alt+a
xd_changed "$wizard" "$before" || fail "accepting the license changed nothing"
shot accepted "$wizard"
before=$(xd_snap "$wizard")
xdotool key Return
xd_changed "$wizard" "$before" || fail "Next did not lead to the summary"
shot summary "$wizard"

# Finish: the Next button's centre (234 + 25, 241 + 7).
click_units "$wizard" 259 248
if [ -n "$mark" ]; then
  xd_file "$mark" || fail "the installation did not reach the filter installer"
  xd_settled "$wizard"
  shot progress "$wizard"
fi

# The run is over when the final line shows.
XD_TIMEOUT=60 xd_until_backoff run_over || fail "the installation did not end"
xd_settled "$wizard"
shot done "$wizard"
rm -f "$shots/done_ocr.png"

# OK, then the restart question.
click_units "$wizard" 259 248
box=$(xd_window GlavenSetup) || fail "no restart question appeared"
xd_settled "$box"
shot restart "$box"
read -r x y w h < <(geometry "$box")
xdotool mousemove $((x + w / 2)) $((y + h / 2))
if [ "$answer" = yes ]; then xdotool key alt+y; else xdotool key alt+n; fi

xd_ended "$pid" || { kill "$pid"; fail "the installer did not end"; }
wait "$pid"
echo $? >"$shots/exit_code.txt"
