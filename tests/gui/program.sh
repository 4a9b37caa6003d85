#!/bin/sh
# The program as a process, offscreen: --help and --version on the terminal, quiet by default,
# a second launch hands its file to the running one, and SIGTERM ends it.
set -u
prog="$1"; file="$2"
root="$(mktemp -d)"; pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; rm -rf "$root"' EXIT
export HOME="$root" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" XDG_CACHE_HOME="$root/cache"
export XDG_RUNTIME_DIR="$root/run" QT_QPA_PLATFORM=offscreen JACK_NO_START_SERVER=1
mkdir -p "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
fail() { echo "FAIL: $*"; exit 1; }

env -u DISPLAY -u QT_QPA_PLATFORM "$prog" --version | grep -q '^ondrelle [0-9]' || fail "--version"
env -u DISPLAY -u QT_QPA_PLATFORM "$prog" --help | grep -q -- '--verbose' || fail "--help"

"$prog" 2>"$root/first.err" & pid=$!
sleep 1
kill -0 "$pid" || fail "the first launch ended"
ONDRELLE_VERBOSE=1 "$prog" "$file" 2>"$root/second.err" || fail "the second launch failed"
kill -0 "$pid" || fail "the first launch ended at the hand-over"
grep -q 'initWithContentsOfFile' "$root/second.err" && fail "the second launch opened the file itself"
# (The offscreen platform's own notes are Qt's, not ours.)
grep -v 'This plugin does not support' "$root/first.err" | grep -q . && { cat "$root/first.err"; fail "diagnostics without being asked"; }

kill -TERM "$pid"
for i in 1 2 3 4 5 6 7 8 9 10; do kill -0 "$pid" 2>/dev/null || break; sleep 0.3; done
kill -0 "$pid" 2>/dev/null && fail "SIGTERM did not end the program"
wait "$pid" 2>/dev/null
pid=
exit 0
