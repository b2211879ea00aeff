#!/usr/bin/env bash
# Runs a widget test on a virtual X screen of its own instead of offscreen, where the
# clipboard, the X selection and other clients are real.
#   on_x11.sh TEST [ARGS...]
set -euo pipefail
tmp=$(mktemp -d)
xvfb=
cleanup() {
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$tmp/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [[ -s $tmp/display ]] && break
  sleep 0.1
done
[[ -s $tmp/display ]] || { cat "$tmp/xvfb.log" >&2; echo "the virtual screen did not start" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$tmp/display")
QT_QPA_PLATFORM=xcb "$@"
