# Helpers for the end-to-end tests: the real binary in a tmux pane of a private tmux server.
#   source "$(dirname "$0")/lib.sh"
# RHYTHMATE_BIN chooses the binary (default: build/rhythmate of this checkout).

E2E_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
RHYTHMATE_BIN="${RHYTHMATE_BIN:-$E2E_ROOT/build/rhythmate}"
E2E_WORK="$(mktemp -d "${TMPDIR:-/tmp}/rhythmate-e2e.XXXXXX")"
E2E_RUN=0
E2E_SOCKET="rhythmate-e2e-$$-$E2E_RUN"
E2E_FAILURES=0
E2E_PULSE_PID=""

e2e_tmux() { tmux -L "$E2E_SOCKET" -f /dev/null "$@"; }

e2e_cleanup() {
  local run
  for ((run = 0; run <= E2E_RUN; run++)); do
    tmux -L "rhythmate-e2e-$$-$run" kill-server >/dev/null 2>&1 || true
  done
  if [[ -n "$E2E_PULSE_PID" ]]; then
    kill "$E2E_PULSE_PID" >/dev/null 2>&1 || true
    kill -CONT "$E2E_PULSE_PID" >/dev/null 2>&1 || true  # a stopped server ends only then
    # Gone before its runtime directory is removed: it writes there as it ends.
    wait "$E2E_PULSE_PID" 2>/dev/null || true
  fi
  rm -rf "$E2E_WORK"
}
trap e2e_cleanup EXIT

# ---- tracks ----

# use_track_files: $out and $err for a render's output, $tracks a folder for its files.
use_track_files() {
  out="$E2E_WORK/out"
  err="$E2E_WORK/err"
  tracks="$E2E_WORK/tracks"
  mkdir -p "$tracks"
}
# render ARGS...: renders without a terminal (stdin, stdout and stderr not one), its output
# in $out and $err; sets $status.
render() {
  "$RHYTHMATE_BIN" "$@" </dev/null >"$out" 2>"$err"
  status=$?
}

# ---- results ----

pass() { echo "  ok: $*"; }
fail() {
  echo "  FAILED: $*"
  E2E_FAILURES=$((E2E_FAILURES + 1))
}
# check "what" command args...: passes when the command succeeds.
check() {
  local what="$1"
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
# check_equal "what" expected actual
check_equal() {
  if [[ "$2" == "$3" ]]; then
    pass "$1"
  else
    fail "$1: expected '$2', got '$3'"
  fi
}
# Ends the test script: status 0 when every check passed.
finish() {
  if ((E2E_FAILURES > 0)); then
    echo "$(basename "$0"): $E2E_FAILURES check(s) failed"
    exit 1
  fi
  exit 0
}

require_binary() {
  if [[ ! -x "$RHYTHMATE_BIN" ]]; then
    fail "no binary at $RHYTHMATE_BIN (build it first)"
    finish
  fi
}

# ---- the program in a pane ----

# start_rhythmate [--size COLSxROWS] [--term TERM] [--lang LANG] [--env NAME=VALUE] -- ARGS...
# Starts the binary in a fresh pane. When it ends, the pane's shell records the exit status
# and the terminal settings, prints RHYTHMATE-ENDED and stays open.
start_rhythmate() {
  local columns=80 rows=25 term=tmux-256color lang=C.UTF-8
  local -a extra_env=()
  while [[ $# -gt 0 ]]; do
    case "$1" in
      --size) columns="${2%x*}"; rows="${2#*x}"; shift 2 ;;
      --term) term="$2"; shift 2 ;;
      --lang) lang="$2"; shift 2 ;;
      --env) extra_env+=("$2"); shift 2 ;;
      --) shift; break ;;
      *) break ;;
    esac
  done
  rm -f "$E2E_WORK/status" "$E2E_WORK/stty"
  {
    echo "printf 'shell before the program\\n'"
    printf '%q ' "$RHYTHMATE_BIN" "$@"
    echo
    echo "echo \"\$?\" > $(printf %q "$E2E_WORK/status")"
    echo "stty -a > $(printf %q "$E2E_WORK/stty")"
    echo "echo RHYTHMATE-ENDED"
    echo "exec sleep 600"
  } > "$E2E_WORK/run.sh"
  # Each run gets a tmux server of its own: a server that is still shutting down cannot
  # take the next session.
  e2e_tmux kill-server >/dev/null 2>&1 || true
  E2E_RUN=$((E2E_RUN + 1))
  E2E_SOCKET="rhythmate-e2e-$$-$E2E_RUN"
  e2e_tmux new-session -d -s e2e -x "$columns" -y "$rows" \
    env -i PATH="$PATH" HOME="$E2E_WORK" TERM="$term" LANG="$lang" LC_ALL="$lang" \
    XDG_RUNTIME_DIR="${E2E_XDG_RUNTIME_DIR:-$E2E_WORK/no-runtime-dir}" "${extra_env[@]}" \
    bash --noprofile --norc "$E2E_WORK/run.sh"
  e2e_tmux set-option -t e2e status off >/dev/null
  e2e_tmux resize-window -t e2e -x "$columns" -y "$rows" >/dev/null 2>&1 || true
}

screen_text() { e2e_tmux capture-pane -t e2e -p; }
screen_with_colours() { e2e_tmux capture-pane -t e2e -p -e; }
# Row n (1-based) of the pane, as text.
screen_row() { screen_text | sed -n "${1}p"; }
pane_flag() { e2e_tmux display-message -p -t e2e "#{$1}"; }

# wait_for_text TEXT [SECONDS]: true once TEXT is on the screen.
wait_for_text() {
  local text="$1" limit="${2:-10}" waited=0
  while ((waited < limit * 10)); do
    if screen_text | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
    waited=$((waited + 1))
  done
  return 1
}

# wait_for_end [SECONDS]: true once the program has ended and the shell took over.
wait_for_end() {
  local limit="${1:-10}" waited=0
  while ((waited < limit * 10)); do
    [[ -f "$E2E_WORK/stty" ]] && screen_text | grep -qF RHYTHMATE-ENDED && return 0
    sleep 0.1
    waited=$((waited + 1))
  done
  return 1
}

exit_status() { cat "$E2E_WORK/status" 2>/dev/null; }
terminal_settings() { cat "$E2E_WORK/stty" 2>/dev/null; }

# The process id of the program in the pane.
program_pid() {
  local shell_pid
  shell_pid="$(pane_flag pane_pid)"
  pgrep -P "$shell_pid" -f "^$RHYTHMATE_BIN" | head -n 1
}

send_keys() { e2e_tmux send-keys -t e2e "$@"; }

# cell_styles ROW: one line per cell of that pane row: "column<TAB>character<TAB>style",
# the style being "fg=<colour> bg=<colour>" plus " bold", " blink", " reverse" when set.
# Colours as the terminal got them: 256-colour numbers, or 0..15 for the ANSI ones, or
# "default".
cell_styles() {
  screen_with_colours | perl -CS -e '
    my $want = shift;
    my ($fg, $bg, $bold, $blink, $reverse) = ("default", "default", 0, 0, 0);
    my $row = 0;
    while (my $line = <STDIN>) {
      chomp $line;
      $row++;
      my $column = 0;
      while (length $line) {
        if ($line =~ s/^\e\[([0-9;]*)m//) {
          my @p = split /;/, ($1 eq "" ? "0" : $1);
          while (@p) {
            my $c = shift @p;
            if ($c == 0) { ($fg, $bg, $bold, $blink, $reverse) = ("default", "default", 0, 0, 0) }
            elsif ($c == 1) { $bold = 1 } elsif ($c == 22) { $bold = 0 }
            elsif ($c == 5) { $blink = 1 } elsif ($c == 25) { $blink = 0 }
            elsif ($c == 7) { $reverse = 1 } elsif ($c == 27) { $reverse = 0 }
            elsif ($c >= 30 && $c <= 37) { $fg = $c - 30 } elsif ($c == 39) { $fg = "default" }
            elsif ($c >= 40 && $c <= 47) { $bg = $c - 40 } elsif ($c == 49) { $bg = "default" }
            elsif ($c >= 90 && $c <= 97) { $fg = $c - 82 }
            elsif ($c >= 100 && $c <= 107) { $bg = $c - 92 }
            elsif ($c == 38 || $c == 48) {
              my $kind = shift @p;
              my $value = $kind == 5 ? shift @p : join(",", splice(@p, 0, 3));
              if ($c == 38) { $fg = $value } else { $bg = $value }
            }
          }
          next;
        }
        if ($line =~ s/^\e[^a-zA-Z]*[a-zA-Z]//) { next }
        my $char = substr($line, 0, 1, "");
        $column++;
        next unless $row == $want;
        my $style = "fg=$fg bg=$bg";
        $style .= " bold" if $bold;
        $style .= " blink" if $blink;
        $style .= " reverse" if $reverse;
        print "$column\t$char\t$style\n";
      }
    }' "$1"
}

# style_of_span ROW COLUMN LENGTH: the style of those cells if they all share one, else
# "mixed: ..." with the styles found.
style_of_span() {
  local styles
  styles="$(cell_styles "$1" | awk -F'\t' -v from="$2" -v to="$(($2 + $3 - 1))" \
    '$1 >= from && $1 <= to { print $3 }' | sort -u)"
  if [[ "$(printf '%s\n' "$styles" | wc -l)" -eq 1 ]]; then
    printf '%s\n' "$styles"
  else
    printf 'mixed: %s\n' "$(printf '%s' "$styles" | tr '\n' '|')"
  fi
}

# text_at ROW COLUMN LENGTH: that many characters of the pane row from the column on.
text_at() {
  cell_styles "$1" | awk -F'\t' -v from="$2" -v to="$(($2 + $3 - 1))" \
    '$1 >= from && $1 <= to { printf "%s", $2 } END { print "" }'
}

# ---- a private sound server ----

# start_pulse: a PulseAudio server with one null sink "test", in a private runtime
# directory. Sets E2E_XDG_RUNTIME_DIR for start_rhythmate. False when it cannot start.
start_pulse() {
  command -v pulseaudio >/dev/null || return 1
  E2E_XDG_RUNTIME_DIR="$E2E_WORK/runtime"
  mkdir -p "$E2E_XDG_RUNTIME_DIR"
  chmod 700 "$E2E_XDG_RUNTIME_DIR"
  XDG_RUNTIME_DIR="$E2E_XDG_RUNTIME_DIR" HOME="$E2E_WORK" pulseaudio -n --daemonize=no \
    --exit-idle-time=-1 --use-pid-file=no -L module-native-protocol-unix \
    -L "module-null-sink sink_name=test" >"$E2E_WORK/pulse.log" 2>&1 &
  E2E_PULSE_PID=$!
  local waited=0
  while ((waited < 50)); do
    XDG_RUNTIME_DIR="$E2E_XDG_RUNTIME_DIR" HOME="$E2E_WORK" pactl info >/dev/null 2>&1 && return 0
    sleep 0.1
    waited=$((waited + 1))
  done
  return 1
}

pulse_ctl() { XDG_RUNTIME_DIR="$E2E_XDG_RUNTIME_DIR" HOME="$E2E_WORK" pactl "$@"; }

# record_test_sink FILE: starts the private server and records its sink's monitor into FILE
# (raw 16-bit mono) at the sink's own rate, so the recording is not resampled on the way.
# Sets $recording, $rate and $parec_pid; false, with the failure told, when it cannot.
record_test_sink() {
  recording="$1"
  if ! command -v parec >/dev/null; then
    fail "parec is missing (package pulseaudio-utils)"
    return 1
  fi
  if ! start_pulse; then
    fail "the PulseAudio server did not start: $(tail -n 3 "$E2E_WORK/pulse.log" | tr '\n' ' ')"
    return 1
  fi
  rate="$(pulse_ctl list short sinks | awk '$2 == "test"' | grep -o '[0-9]*Hz' | tr -d Hz)"
  rate="${rate:-44100}"
  XDG_RUNTIME_DIR="$E2E_XDG_RUNTIME_DIR" HOME="$E2E_WORK" parec -d test.monitor --raw \
    --format=s16le --rate="$rate" --channels=1 --latency-msec=20 >"$recording" \
    2>"$E2E_WORK/parec.log" &
  parec_pid=$!
}
# recording_grown BYTES: the recording holds more than BYTES.
recording_grown() { (($(stat -c %s "$recording") > $1)); }
# stop_recording: ends the recording of record_test_sink, if one runs.
stop_recording() {
  if [[ -n "${parec_pid:-}" ]]; then
    kill "$parec_pid" >/dev/null 2>&1
    wait "$parec_pid" 2>/dev/null
    parec_pid=""
  fi
}

# ---- a metronome session ----

# wait_until SECONDS COMMAND ARGS...: polls the command every 50 ms until it succeeds.
wait_until() {
  local limit="$1" waited=0
  shift
  while ((waited < limit * 20)); do
    if "$@"; then return 0; fi
    sleep 0.05
    waited=$((waited + 1))
  done
  return 1
}

# Typed text, sent literally (a leading "-" is not an option of send-keys).
send_text() { e2e_tmux send-keys -t e2e -l -- "$1"; }

# The columns of the 40-column layout on an 80-column pane.
E2E_LAYOUT_COLUMN=21

# page_rows: the 25 rows of the pane, each cut to the 40 columns of the layout and padded.
page_rows() {
  screen_text | perl -CS -e 'my $from = shift;
    while (my $line = <STDIN>) { chomp $line; print substr($line . (" " x 120), $from - 1, 40), "\n" }' \
    "$E2E_LAYOUT_COLUMN"
}

# layout_text ROW COLUMN LENGTH: text of the 40-column layout (columns counted in it).
layout_text() { text_at "$1" $(($2 + E2E_LAYOUT_COLUMN - 1)) "$3"; }

# answer_dialog RHYTHM TEMPO ACCENT-KEY: answers the video-type question with C and the
# rhythm entry, then waits for the Main page. An empty RHYTHM or TEMPO takes the default.
answer_dialog() {
  wait_for_text "Select video type" 10 || { fail "the video-type question did not appear"; return 1; }
  send_keys c
  wait_for_text "Enter rhythm:" 5 || { fail "the rhythm question did not appear"; return 1; }
  [[ -n "$1" ]] && send_text "$1"
  send_keys Enter
  wait_for_text "Enter tempo" 5 || { fail "the tempo question did not appear"; return 1; }
  [[ -n "$2" ]] && send_text "$2"
  send_keys Enter
  wait_for_text "Accent on (first) beat(s)?" 5 || { fail "the accent question did not appear"; return 1; }
  send_keys "$3"
  wait_for_text "═STATUS═" 5 || { fail "the Main page did not appear"; return 1; }
}

# The bar number of the statistics box ("Bar │Bts:    3│  4"), empty when not shown.
bar_number() { screen_text | grep -o 'Bar │Bts: *[0-9]*' | grep -o '[0-9]*$'; }
bar_number_at_least() { local n; n="$(bar_number)"; [[ -n "$n" ]] && ((n >= $1)); }

# quit_program: ESC, then Q once the prompt shows that ESC was taken.
quit_program() {
  send_keys Escape
  wait_for_text "Q  : quit" 5 || { fail "ESC did not bring up the quit prompt"; return 1; }
  send_keys q
}
