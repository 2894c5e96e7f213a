# Shared start of the native test scripts; sourced after they set `work` (a fresh temporary folder)
# and `case_name`. Gives them `pids` (every process started is added there and ended on exit, also on
# failure), `kill_tree`, `fail`, `wait_for`, `wait_exit`, `serve_page`, private XDG folders inside
# `work`, and a display of their own.

pids=()

# Background processes (the app, the stand-in, a browser peer) run under `timeout $lifetime`: the longest
# a whole run may last (the native suite's --timeout in the Makefile). That bound only ends a process
# whose script was itself killed before its cleanup; how long a step may take is for the step's own
# wait to say, so a loaded machine slows a start without ending it under a wait that still runs.
lifetime=300

# Ends a process and everything below it (the web view's helper processes included).
kill_tree() {
  local pid=$1 child
  for child in $(ps -o pid= --ppid "$pid" 2>/dev/null); do kill_tree "$child"; done
  kill -TERM "$pid" 2>/dev/null || true
}

# ours <pid>: the process is still one this script started, running or ended but not yet collected.
# A number alone does not say so: the system gives the number of a process that ended to a new one,
# here within minutes (numbers run to 32768), and that may be another run's display or program.
ours() {
  local stat fields
  IFS= read -r stat 2>/dev/null </proc/"$1"/stat || return 1
  read -ra fields <<<"${stat##*) }"
  [[ ${fields[1]} == "$$" ]]
}
# running <pid>: one of ours that has not ended.
running() {
  local stat
  ours "$1" && IFS= read -r stat 2>/dev/null </proc/"$1"/stat && [[ ${stat##*) } != Z* ]]
}

cleanup() {
  local pid
  for pid in "${pids[@]}"; do ours "$pid" && kill_tree "$pid"; done
  sleep 0.3
  for pid in "${pids[@]}"; do ours "$pid" && kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL [$case_name]: $*"
  if [[ -n ${xvfb_pid:-} ]]; then
    running "$xvfb_pid" && echo "(the display :${display:-?} is still served)" || echo "(the display :${display:-?} has no server any more)"
    [[ -n ${display:-} ]] && echo "(a client of the display now: $(display_answers && echo answered || echo "refused"))"
  fi
  for f in "$work"/*.out; do
    [[ -f "$f" ]] || continue
    echo "---- $(basename "$f")"
    tail -n 40 "$f"
  done
  exit 1
}

# The waits below are bounded by the clock, not by a count of rounds: on a loaded machine each round
# takes longer than its tenth of a second, and counted rounds would stretch a 60-second wait past the
# test's own time-out, which then ends the run without saying what it waited on. They start no process
# per round either (no grep, no sleep): eight runs side by side would spend a processor on that alone.
exec {pause_fd}<> <(:)
# pause <seconds>: waits on a pipe that never gets a line.
pause() { read -r -t "$1" -u "$pause_fd" || true; }
# deadline_after <variable> <seconds>: sets the variable to that many seconds from now, in microseconds.
deadline_after() {
  local -n _deadline=$1
  _deadline=$((${EPOCHREALTIME/./} + $2 * 1000000))
}
before_deadline() { ((${EPOCHREALTIME/./} < $1)); }
# file_has <file> <fixed text>
file_has() {
  local content=""
  [[ -r $1 ]] || return 1
  IFS= read -r -d '' content <"$1"
  [[ $content == *"$2"* ]]
}

# wait_until <seconds> <command...>: runs the command every 0.1 s until it succeeds, for up to the time.
wait_until() {
  local end
  deadline_after end "$1"
  shift
  for (( ; ; )); do
    "$@" && return 0
    before_deadline "$end" || return 1
    pause 0.1
  done
}

# wait_for <file> <fixed text> <seconds>
wait_for() { wait_until "$3" file_has "$1" "$2"; }

# wait_exit <pid> <seconds>: the exit status, or 124 when it did not end in time.
wait_exit() {
  local pid=$1 end
  deadline_after end "$2"
  for (( ; ; )); do
    if ! running "$pid"; then
      wait "$pid"
      return $?
    fi
    before_deadline "$end" || return 124
    pause 0.1
  done
}

# serve_page <html>: serves the page at every path on a free loopback port, which it sets in `port`;
# a request for /result?<text> is written as "result <text>" to $work/server.out.
serve_page() {
  PAGE=$1 node -e '
    const http = require("http");
    const server = http.createServer((req, res) => {
      if (req.url.startsWith("/result?")) console.log("result " + decodeURIComponent(req.url.slice(8)));
      res.setHeader("Content-Type", "text/html");
      res.end(process.env.PAGE);
    });
    server.listen(0, "127.0.0.1", () => console.log("port " + server.address().port));
  ' >"$work/server.out" 2>&1 &
  pids+=($!)
  wait_for "$work/server.out" "port " 10 || fail "the page server did not start"
  port=$(sed -n 's/^port //p' "$work/server.out")
}

export XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config
export XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export WEBKIT_DISABLE_COMPOSITING_MODE=1 NO_AT_BRIDGE=1 GTK_A11Y=none

# A display of our own. It keeps running as it is when its last client leaves (no reset between the
# programs a case starts one after another).
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.out" 2>&1 &
xvfb_pid=$!
pids+=($!)
display=""
for _ in $(seq 1 100); do
  display=$(tr -dc 0-9 <"$work/display" 2>/dev/null)
  [[ -n "$display" ]] && break
  pause 0.1
done
[[ -n "$display" ]] || fail "Xvfb did not start"
export DISPLAY=:$display
display_answers() { xdpyinfo >/dev/null 2>&1; }
# Nothing starts on the display before it has taken a client.
wait_until 20 display_answers || fail "the display :$display takes no client"
