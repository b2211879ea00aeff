#!/usr/bin/env bash
# Runs an accessibility check of the real program as a screen reader meets it: a virtual
# screen, a private session bus and the accessibility bus, then SCRIPT.py with its
# arguments. Each run has a screen and runtime folder of its own, so runs side by side do
# not meet.
#   run_atspi.sh SCRIPT.py ARGS...
set -euo pipefail
tmp=$(mktemp -d)
xvfb=
cleanup() {
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR=$tmp/runtime
# The work the program keeps aside stays with the run, too.
export XDG_STATE_HOME=$tmp/state
mkdir -m 700 "$XDG_RUNTIME_DIR"
# The server takes a free display number itself and tells it.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [[ -s $tmp/display ]] && break
  sleep 0.1
done
[[ -s $tmp/display ]] || { cat "$tmp/xvfb.log" >&2; echo "the virtual screen did not start" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$tmp/display")

# Asking the session bus for the accessibility bus starts it (D-Bus activation); both end
# with the session.
timeout 120 dbus-run-session -- bash -c '
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
      >/dev/null 2>&1 && break
    sleep 0.1
  done
  /usr/bin/python3 "$@"' run_atspi "$@" 2> >(grep -v -E "^dbus-daemon|SpiRegistry" >&2)
