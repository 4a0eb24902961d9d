# Drives programs' windows from outside, as a person would: keys and clicks through XTest
# (xdotool), screenshots (imagemagick). Sourced by the window tests' scripts; needs DISPLAY.
#
# Every wait is for a condition (a window with a title, a window drawn and still, a file, the
# program's end) and gives up only after XD_TIMEOUT seconds, which only a fault reaches. With
# XD_PID set, a wait gives up at once when that process has ended.

XD_TIMEOUT=${XD_TIMEOUT:-30}
XD_PID=${XD_PID:-}
# Where a screenshot lies while it is looked at; removed right after, so that the library
# needs no exit trap of its own in the scripts that source it.
XD_SNAP="${TMPDIR:-/tmp}/x_driver.$$.ppm"

# A private home and the settings that keep GTK and WebKit quiet: $1 is the folder.
xd_private_home() {
  export GSETTINGS_BACKEND=memory WEBKIT_DISABLE_COMPOSITING_MODE=1 NO_AT_BRIDGE=1 HOME="$1" \
    XDG_CONFIG_HOME="$1/.config" XDG_DATA_HOME="$1/.local/share" XDG_CACHE_HOME="$1/.cache"
  mkdir -p "$HOME"
}

# Runs "$@" until it succeeds, for at most XD_TIMEOUT seconds, every 50 ms.
xd_until() { _xd_poll 50 50 "$@"; }
# The same for a costly condition (screenshots, OCR): the pause between rounds doubles from
# 50 ms up to 800 ms, so that on a slow or busy machine the waits leave the processor to the
# program they wait for.
xd_until_backoff() { _xd_poll 50 800 "$@"; }
_xd_poll() {  # _xd_poll FIRST_PAUSE_MS LONGEST_PAUSE_MS COMMAND...
  local pause=$1 longest=$2 end=$((SECONDS + XD_TIMEOUT))
  shift 2
  until "$@"; do
    if [ -n "$XD_PID" ] && ! kill -0 "$XD_PID" 2>/dev/null; then "$@"; return; fi
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep "$((pause / 1000)).$(printf %03d $((pause % 1000)))"
    pause=$((pause * 2 > longest ? longest : pause * 2))
  done
}

# The id of a shown window whose title is exactly $1, or nothing.
xd_find() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
_xd_found() { XD_FOUND=$(xd_find "$1"); [ -n "$XD_FOUND" ]; }
_xd_missing() { [ -z "$(xd_find "$1")" ]; }

# Waits for a shown window titled exactly $1 and prints its id. When none comes, says which
# windows are shown, and with XD_FAILURE_SHOT set keeps a screenshot of the screen there.
xd_window() {
  xd_until _xd_found "$1" && { echo "$XD_FOUND"; return; }
  local id
  echo "no window titled \"$1\" appeared; the windows shown:" >&2
  for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    echo "  \"$(xdotool getwindowname "$id" 2>/dev/null)\"" >&2
  done
  [ -z "${XD_FAILURE_SHOT:-}" ] || import -window root "$XD_FAILURE_SHOT" 2>/dev/null
  return 1
}
# Waits until no shown window is titled $1.
xd_gone() { xd_until _xd_missing "$1"; }
# Waits until window $1 no longer exists (closed, whatever its title was).
_xd_no_window() { ! xdotool getwindowname "$1" >/dev/null 2>&1; }
xd_closed() { xd_until _xd_no_window "$1"; }

xd_focus() { [ -n "$1" ] && xdotool windowfocus --sync "$1" 2>/dev/null; }
# Waits until window $1 has the keyboard focus.
_xd_has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
xd_focused() { [ -n "$1" ] && xd_until _xd_has_focus "$1"; }
# Keys for window $1 as a person types them once the window is in front: xd_keys WINDOW KEY...
xd_keys() {
  local window="$1"
  shift
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xd_focus "$window"
  xdotool key --delay 50 "$@"
}
# Sets X, Y, WIDTH and HEIGHT to window $1's place on the screen.
xd_geometry() { eval "$(xdotool getwindowgeometry --shell "$1")"; }

# xd_click_units WINDOW WIDTH HEIGHT X Y: clicks the point X,Y (dialog units) of a dialog whose
# client area is WIDTH x HEIGHT units. With XD_UNIT_PIXELS (pixels a unit as a fraction, "3/2"
# for Wine's Tahoma 8: 6 x 12 pixels per 4 x 8 units) the client area lies at that scale inside a
# frame drawn around it, as wide at the sides as at the bottom (Wine's own, Managed=N); without
# it the window is the client area and the units scale to its size.
xd_click_units() {
  local WIDTH HEIGHT X Y SCREEN WINDOW px py
  xd_geometry "$1"
  if [ -n "${XD_UNIT_PIXELS:-}" ]; then
    local num=${XD_UNIT_PIXELS%/*} den=${XD_UNIT_PIXELS#*/}
    local border=$(((WIDTH - $2 * num / den) / 2))
    local top=$((HEIGHT - $3 * num / den - border))
    px=$((border + $4 * num / den))
    py=$((top + $5 * num / den))
  else
    px=$((WIDTH * $4 / $2))
    py=$((HEIGHT * $5 / $3))
  fi
  xdotool mousemove --window "$1" "$px" "$py" click 1
}

# A screenshot of window $1 ("root": the screen) in $XD_SNAP. (An empty id would make import
# wait for a click that picks the window.)
_xd_capture() { [ -n "$1" ] && import -window "$1" "ppm:$XD_SNAP" 2>/dev/null; }
_xd_hash() { md5sum <"$XD_SNAP" | cut -c1-32; }
# A fingerprint of what window $1 shows now.
xd_snap() {
  _xd_capture "$1" || return 1
  _xd_hash
  rm -f "$XD_SNAP"
}
_xd_still() {
  local before now drawn
  before=$(xd_snap "$1") || return 1
  [ -n "$before" ] && [ "$before" != "${2:-}" ] || return 1
  sleep 0.15
  _xd_capture "$1" || return 1
  now=$(_xd_hash)
  # One colour only is a window not drawn yet.
  drawn=$(convert "$XD_SNAP" -format '%[fx:standard_deviation > 0.005]' info:)
  rm -f "$XD_SNAP"
  [ "$now" = "$before" ] && [ "$drawn" = 1 ]
}
# Waits until window $1 is drawn and stays the same (a page loaded, a step's controls shown).
xd_settled() { [ -n "$1" ] && xd_until_backoff _xd_still "$1"; }
# Waits until window $1 shows something else than the fingerprint $2, and then stays the same.
xd_changed() { [ -n "$1" ] && xd_until_backoff _xd_still "$1" "$2"; }
# Once window $1 ("root": the screen) is drawn and still, its picture as the PNG file $2.
xd_shot() {
  xd_settled "$1" || { echo "window $1 was not drawn and still for ${2##*/}" >&2; return 1; }
  import -window "$1" -define png:exclude-chunks=date,time "$2" 2>/dev/null
}

# Waits for a file to exist.
xd_file() { xd_until test -e "$1"; }
# Waits for a file to exist and hold something.
xd_written() { xd_until test -s "$1"; }
# Waits for process $1 to end.
_xd_ended() { ! kill -0 "$1" 2>/dev/null; }
xd_ended() { XD_PID='' xd_until _xd_ended "$1"; }
