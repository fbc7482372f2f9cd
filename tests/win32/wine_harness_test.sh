#!/usr/bin/env bash
# The Wine harness on a root of this test's own (never the suite's): the wineserver and Xvfb
# it starts stay up while anyone uses them, and it ends only those, by their recorded pids.
#   wine_harness_test.sh HARNESS ROOT
set -u
harness=$1 root=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$root"
server_pid() { [ -f "$root/wineserver" ] && read -r pid _ <"$root/wineserver" && echo "$pid"; }
xvfb_pid() { [ -f "$root/xvfb" ] && read -r pid _ <"$root/xvfb" && echo "$pid"; }
# Running, not a zombie: an ended child of an ended harness may stay one here.
alive() { [ -n "$1" ] && grep -qv '^[0-9]* (.*) [ZX] ' "/proc/$1/stat" 2>/dev/null; }
# Run in $(...): a Wine process left holding its output would hang the test.
run() { LEXINOR_WINE_ROOT=$root timeout 120 "$harness" run cmd /c echo "$1" 2>&1 | tr -d '\r'; }

# A run with nothing started brings up its own server and display and ends them.
out=$(run alone)
[ "$out" = alone ] || fail "a run on its own printed: $out"
[ -z "$(server_pid)$(xvfb_pid)" ] || fail "a run on its own left its server or Xvfb behind"

# Two users: the first to leave ends nothing; the server outlives the programs on it.
"$harness" start "$root" || fail "start failed"
server=$(server_pid) xvfb=$(xvfb_pid)
alive "$server" && alive "$xvfb" || fail "start left no server or Xvfb"
bash -c "'$harness' start '$root' && '$harness' stop '$root'" || fail "the second user failed"
out=$(run first)
[ "$out" = first ] || fail "a run after the second user left printed: $out"
sleep 7
alive "$server" || fail "the server ended with its last program"
alive "$xvfb" || fail "the Xvfb ended while a user was left"
[ "$(run second)" = second ] || fail "the second run failed"
[ "$(server_pid)" = "$server" ] || fail "the server was replaced"
"$harness" stop "$root"
sleep 0.5
alive "$server" && fail "stop left the server running"
alive "$xvfb" && fail "stop left the Xvfb running"

# A recorded pid that is now another process, or a zombie that nobody reaps, is not ours: it
# is not taken for the display and never killed.
sleep 600 >/dev/null 2>&1 &
other=$!
(sleep 0.1 & exec sleep 600) >/dev/null 2>&1 &
zombie_parent=$!
trap 'kill "$other" "$zombie_parent" 2>/dev/null' EXIT
sleep 1
zombie=$(pgrep -P "$zombie_parent" -x sleep)
[ -n "$zombie" ] && grep -q '^[0-9]* (sleep) Z' "/proc/$zombie/stat" || fail "no zombie to test with"
for record in "$other :189 1" "$zombie :189 $(cut -d' ' -f22 "/proc/$zombie/stat")"; do
    echo "$record" >"$root/xvfb"
    "$harness" start "$root" || fail "start over the record \"$record\" failed"
    [ "$(xvfb_pid)" != "${record%% *}" ] || fail "the record \"$record\" was taken for our Xvfb"
    "$harness" stop "$root"
done
alive "$other" || fail "stop killed a process that only had a recorded pid"

[ "$failures" -eq 0 ] && echo "wine_harness_test: passed"
exit $((failures > 0))
