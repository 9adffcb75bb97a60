#!/usr/bin/env bash
# The Windows program under Wine, ended from outside while it writes a large archive, as the
# temporary file appears and at random moments. The folder always holds the old archive byte
# for byte or the complete new one.
# - SIGINT reaches the program as the console's Ctrl-C: never a temporary file is left.
# - SIGTERM, SIGHUP and SIGKILL end the Wine process outright, like TerminateProcess: one that
#   lands in the few milliseconds of the rename may leave the complete temporary file, and the
#   next run must then succeed and leave nothing but the bitmap and the archive.
# Usage: windows_interrupts.sh EMULATOR PROGRAM SCRATCH_FOLDER
set -euo pipefail
emulator=$1 program=$2 scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch/reference" "$scratch/game"

# A 32 MiB picture (8192 x 8192, 4 bits per pixel, the EGA palette, random pixels).
perl -e '
  my ($w, $h) = (8192, 8192); my $pixels = $w / 2 * $h;
  my @ega = (0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
             0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF);
  print "BM", pack("VvvV", 118 + $pixels, 0, 0, 118),
        pack("VVVvvVVVVVV", 40, $w, $h, 1, 4, 0, $pixels, 2835, 2835, 16, 0);
  print pack("CCCC", $_ & 255, ($_ >> 8) & 255, $_ >> 16, 0) for @ega;
' >"$scratch/reference/TITLESCR.BMP"
head -c 33554432 /dev/urandom >>"$scratch/reference/TITLESCR.BMP"
cp "$scratch/reference/TITLESCR.BMP" "$scratch/game/TITLESCR.BMP"

# The run starts with the ending signals at their default: a background job of a script starts
# with SIGINT ignored, which a shell cannot undo for its children. The process that `pid` names
# becomes the Wine process itself, so that signals reach the program.
reset_signals='$SIG{$_} = "DEFAULT" for qw(INT TERM HUP QUIT); exec @ARGV or die'
run_in() {
  (cd "$1" && exec perl -e "$reset_signals" "$emulator" "$program" </dev/null >/dev/null 2>&1)
}
start_in() {
  (cd "$1" && exec perl -e "$reset_signals" "$emulator" "$program" </dev/null >/dev/null 2>&1) &
  pid=$!
}

# The complete new archive, and the median time of a whole run in milliseconds.
times=()
for _ in 1 2 3; do
  start=$(date +%s%N)
  run_in "$scratch/reference"
  times+=($((($(date +%s%N) - start) / 1000000)))
done
run_ms=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 2p)
new="$scratch/reference/ZORIDAZ.CMP"
[ "$(stat -c %s "$new")" -eq $((8192 / 2 * 8192 + 96)) ] || { echo "no complete archive" >&2; exit 1; }
old="$scratch/old.cmp"
printf 'the old archive, which an interrupted run must keep' >"$old"

# When the temporary file appears, in milliseconds from the start: the random moments fall
# between a little before then and the end of a run, where the temporary file lives.
wait_for_temporary() {
  for _ in $(seq 200000); do
    compgen -G "$scratch/game/*.tmp" >/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || return 1
  done
  return 1
}
cp "$old" "$scratch/game/ZORIDAZ.CMP"
start=$(date +%s%N)
start_in "$scratch/game"
wait_for_temporary || { echo "no temporary file appeared" >&2; exit 1; }
appear_ms=$((($(date +%s%N) - start) / 1000000))
wait "$pid"
first_ms=$((appear_ms > 5 ? appear_ms - 5 : 0))
span_ms=$((run_ms - first_ms + 10))

fail() {
  echo "FAILED: $*" >&2
  ls -la "$scratch/game" >&2
  exit 1
}

# What the game folder holds after a run: "old" or "new", or the test fails. With "outright",
# one complete temporary file may be there too; it is then reported as "left".
check_folder() {
  local entries temporaries
  entries=$(cd "$scratch/game" && ls -A | tr '\n' ' ')
  if [ "${2:-}" = outright ] && [ "$entries" != "TITLESCR.BMP ZORIDAZ.CMP " ]; then
    temporaries=$(cd "$scratch/game" && ls -A | grep -E '^ZORIDAZ\.CMP\.[0-9]+\.[0-9]+\.tmp$') ||
      fail "$1: the folder holds $entries"
    [ "$(echo "$temporaries" | wc -l)" -eq 1 ] || fail "$1: the folder holds $entries"
    cmp -s "$scratch/game/$temporaries" "$new" || fail "$1: a partial temporary file was left"
    entries=$(cd "$scratch/game" && ls -A | grep -v '\.tmp$' | tr '\n' ' ')
    echo -n "left "
  fi
  [ "$entries" = "TITLESCR.BMP ZORIDAZ.CMP " ] || fail "$1: the folder holds $entries"
  if cmp -s "$scratch/game/ZORIDAZ.CMP" "$old"; then
    echo old
  elif cmp -s "$scratch/game/ZORIDAZ.CMP" "$new"; then
    echo new
  else
    fail "$1: the archive is neither the old one nor the complete new one"
  fi
}

RANDOM=4242
for signal in INT TERM HUP KILL; do
  kept=0 complete=0 left=0
  how=outright
  [ "$signal" = INT ] && how=strict
  for trial in 0 1 2 3 4 5; do
    cp "$old" "$scratch/game/ZORIDAZ.CMP"
    start_in "$scratch/game"
    if [ "$trial" -eq 0 ]; then
      what="SIG$signal as the temporary file appears"
      wait_for_temporary || true
    else
      delay=$((first_ms + RANDOM % span_ms))
      what="SIG$signal after $delay ms"
      sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    fi
    kill -"$signal" "$pid" 2>/dev/null || true
    wait "$pid" || true
    outcome=$(check_folder "$what" "$how")
    case "$outcome" in
      left*) left=$((left + 1)) ;;
    esac
    case "$outcome" in
      *old) kept=$((kept + 1)) ;;
      *new) complete=$((complete + 1)) ;;
    esac
    if [ "$how" = outright ]; then
      run_in "$scratch/game" || fail "$what: the next run failed"
      [ "$(check_folder "$what, then a run")" = new ] || fail "$what: the next run wrote no archive"
    fi
  done
  echo "SIG$signal: old archive kept $kept, new archive complete $complete," \
    "complete temporary file left $left (run $run_ms ms, temporary file from $appear_ms ms)"
done
rm -rf "$scratch"
