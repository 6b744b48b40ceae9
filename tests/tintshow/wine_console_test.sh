#!/bin/sh
# wine_console_test.sh WINE_RUN PREFIX BIN_DIR: tintshow.exe on Wine's own
# console inside a tmux pane, so that the Windows console layer (screen
# buffer size, the cell operations, ReadConsoleInputA) runs for real. Keys go
# in with send-keys and the screen comes back with capture-pane; every wait
# polls with a bound. Prints "N passed, N failed"; exit status 0 when all
# passed.
#
# Wine's console cannot show everything a Windows console shows, so this
# checks the text, the paging keys Wine delivers (Page Up, Page Down, Up,
# Down, letters, Escape), the pager's letter keys, search, go-to-line, line
# numbers and the sideways scroll, one foreground colour and the match's
# reverse colours, the keys from CONIN$ when the text comes through a pipe,
# the tab stops (8, and one cell with --tabs 0), and the piped output.
# Home and End (Wine does not turn tmux's sequences
# for them into key events) and control-character glyphs (Wine re-renders
# the buffer with the terminal's defaults) are covered by the native suites
# only. Wine's console keeps the screen buffer's size when tmux resizes the
# pane and sends no buffer-size event, so a resize is checked only for
# leaving the viewer working at the size it has.
set -u
run=$1
prefix=$2
bin=$3
if ! command -v tmux >/dev/null 2>&1; then
  echo "tmux is not installed"
  exit 1
fi
dir=$(mktemp -d)
socket=tintshow-wine-$$
key='HKCU\Software\Far\Plugins\Shared'
cleanup() {
  path=$(tmux -L "$socket" display -p '#{socket_path}' 2>/dev/null)
  tmux -L "$socket" kill-server 2>/dev/null
  [ -n "$path" ] && rm -f "$path"
  for value in Coloring ColorBaseHrc; do
    "$run" "$prefix" reg delete "$key" /v $value /f >/dev/null 2>&1
  done
  rm -rf "$dir"
}
trap cleanup EXIT
windows() { printf 'Z:%s' "$1" | tr / '\\'; }

cat > "$dir/show.hrc" <<'HRC'
<Tintrel>
  <Scheme Name="show">
    <KeyWords Color="0x0E"><Word Name="if"/></KeyWords>
  </Scheme>
  <Files Exts="/\.tst$/" Scheme="show" Color="0x17"/>
</Tintrel>
HRC
i=0
: > "$dir/long.tst"
while [ $i -lt 60 ]; do
  printf 'L%d plain\n' $i >> "$dir/long.tst"
  i=$((i + 1))
done
printf 'if x' >> "$dir/long.tst"  # 61 lines
cat > "$dir/run.sh" <<'RUN'
"$@" 2> "$STATUS.err"
echo $? > "$STATUS.new" && mv "$STATUS.new" "$STATUS"
exec sleep 600
RUN

"$run" "$prefix" reg add "$key" /v Coloring /d "$(windows "$bin/Tintrel.dll")" /f >/dev/null 2>&1
"$run" "$prefix" reg add "$key" /v ColorBaseHrc /d "$(windows "$dir/show.hrc")" /f >/dev/null 2>&1

export LC_ALL=C.UTF-8
tmux -u -L "$socket" -f /dev/null new-session -d -x 80 -y 24 -s view \
  "STATUS='$dir/status' sh '$dir/run.sh' '$run' '$prefix' '$bin/tintshow.exe' --shift 8 '$dir/long.tst'"

passed=0
failed=0
row() { tmux -L "$socket" capture-pane -p ${2:-} -t view | sed -n "$(($1 + 1))p"; }
# wait_row ROW TEXT SECONDS: row ROW begins with TEXT within SECONDS (and
# before tintshow has ended).
wait_row() {
  n=0
  while [ $n -lt $(($3 * 10)) ]; do
    case "$(row "$1")" in "$2"*) return 0 ;; esac
    [ -f "$dir/status" ] && return 1
    sleep 0.1
    n=$((n + 1))
  done
  return 1
}
# step NAME KEYS ROW TEXT: send KEYS, then row ROW must begin with TEXT.
step() {
  if [ -n "$2" ]; then tmux -L "$socket" send-keys -t view $2; fi
  if wait_row "$3" "$4" "${5:-10}"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $1: row $3 is '$(row "$3")', expected '$4...'"
  fi
}

step "first screen" "" 0 "L0 plain" 120
step "first screen, last row" "" 23 "L23 plain"
step "Page Down" PageDown 0 "L24 plain"
step "Down" Down 0 "L25 plain"
step "Up" Up 0 "L24 plain"
step "Page Up" PageUp 0 "L0 plain"
step "Up at the top, then Down" "Up Down" 0 "L1 plain"
step "Page Down to the end" "PageDown PageDown PageDown" 0 "L37 plain"
step "last line on the last row" "" 23 "if x"
step "Down at the end, then Up" "Down Up" 0 "L36 plain"
step "a letter does not scroll" "x Down" 0 "L37 plain"
if row 23 -e | grep -q "$(printf '\033')\[93mif"; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  echo "FAILED: keyword colour: row 23 is '$(row 23 -e)'"
fi

# The pager's keys.
step "g" g 0 "L0 plain"
step "f" f 0 "L24 plain"
step "b" b 0 "L0 plain"
step "Space" Space 0 "L24 plain"
step "j" j 0 "L25 plain"
step "k" k 0 "L24 plain"
step "Enter" Enter 0 "L25 plain"
step "G" G 0 "L37 plain"
step "g again" g 0 "L0 plain"
step "search forward" "/ L 4 Enter" 0 "L4 plain"
if row 0 -e | grep -q "$(printf '\033')\[34m$(printf '\033')\[47mL4"; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  echo "FAILED: match in reverse colours: row 0 is '$(row 0 -e)'"
fi
step "n" n 0 "L40 plain"
step "N" N 0 "L4 plain"
step "not found" "/ z z z Enter" 23 "not found: zzz"
step "search from the end" "G / L 5 9 Enter" 0 "L59 plain"
step "n wraps" n 23 "search wrapped: continued from the top"
step "search backward" "3 3 g ? L 1 Enter" 0 "L19 plain"
step "go to line" "3 3 g" 0 "L32 plain"
step "line numbers" "#" 0 "33 L32 plain"
step "line numbers off" "#" 0 "L32 plain"
step "Right" Right 0 "n"
step "Left" Left 0 "L32 plain"
tmux -L "$socket" resize-window -t view -x 60 -y 20
tmux -L "$socket" send-keys -t view G
sleep 1
tmux -L "$socket" resize-window -t view -x 80 -y 24
step "after a resize, g" g 0 "L0 plain"
step "after a resize, the last row" x 23 "L23 plain"

# wait_status NAME: the viewer has ended with exit status 0.
wait_status() {
  n=0
  while [ ! -f "$dir/status" ] && [ $n -lt 300 ]; do
    sleep 0.1
    n=$((n + 1))
  done
  status=$(cat "$dir/status" 2>/dev/null || echo none)
  if [ "$status" = 0 ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $1: exit status $status, expected 0"
    [ -s "$dir/status.err" ] && echo "tintshow said: $(cat "$dir/status.err")"
  fi
}
tmux -L "$socket" send-keys -t view q
wait_status q

# The text through a pipe, the keys from CONIN$; Escape leaves. The pipe is
# cmd's: Wine's console takes its keys from wine's own standard input, so a
# pipe made outside Wine would take the keyboard away as well.
rm -f "$dir/status"
path=$(tmux -L "$socket" display -p '#{socket_path}' 2>/dev/null)
tmux -L "$socket" kill-server 2>/dev/null
[ -n "$path" ] && rm -f "$path"
socket=$socket-pipe  # a server of its own: the last one may still be ending
tmux -u -L "$socket" -f /dev/null new-session -d -x 80 -y 24 -s view \
  "STATUS='$dir/status' sh '$dir/run.sh' '$run' '$prefix' cmd /c 'type $(windows "$dir/long.tst") | $(windows "$bin/tintshow.exe") --name piped.tst -'"
step "piped text, first screen" "" 0 "L0 plain" 120
step "piped text, Page Down" PageDown 0 "L24 plain"
tmux -L "$socket" send-keys -t view Escape
wait_status Escape

# Tabs expand to every 8th cell on the console too; --tabs 0 keeps one cell.
printf '\tif x\nab\tc\tif\n' > "$dir/tabs.tst"
for tabs in 8 0; do
  rm -f "$dir/status"
  path=$(tmux -L "$socket" display -p '#{socket_path}' 2>/dev/null)
  tmux -L "$socket" kill-server 2>/dev/null
  [ -n "$path" ] && rm -f "$path"
  socket=$socket-tabs$tabs
  tmux -u -L "$socket" -f /dev/null new-session -d -x 80 -y 24 -s view \
    "STATUS='$dir/status' sh '$dir/run.sh' '$run' '$prefix' '$bin/tintshow.exe' --tabs $tabs '$dir/tabs.tst'"
  if [ $tabs = 8 ]; then
    step "tabs, first line" "" 0 "        if x" 120
    step "tabs, second line" "" 1 "ab      c       if"
  else
    # One cell for the tab, whatever glyph Wine draws in it.
    step "--tabs 0, first line" "" 1 "ab" 120
    case "$(row 0)" in
      ?"if x"*) passed=$((passed + 1)) ;;
      *) failed=$((failed + 1)); echo "FAILED: --tabs 0: row 0 is '$(row 0)'" ;;
    esac
  fi
  tmux -L "$socket" send-keys -t view q
  wait_status "q after tabs $tabs"
done

# Piped output: no banner, the lines in colour, the file's control bytes in
# caret notation.
printf 'if \033]0;pwned\007 x\n\033[2Jclear' > "$dir/hostile.tst"
"$run" "$prefix" "$bin/tintshow.exe" "$(windows "$dir/hostile.tst")" > "$dir/piped.out" 2> "$dir/piped.err"
esc=$(printf '\033')
expected="${esc}[93;44mif${esc}[37;44m ^[]0;pwned^G x${esc}[0m
${esc}[37;44m^[[2Jclear${esc}[0m"
if [ "$(cat "$dir/piped.out")" = "$expected" ]; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  echo "FAILED: piped output: $(od -c "$dir/piped.out" | head -5) $(cat "$dir/piped.err")"
fi

echo "tintshow_wine_console: $passed passed, $failed failed"
[ $failed -eq 0 ]
