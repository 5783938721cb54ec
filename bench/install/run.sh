#!/usr/bin/env bash
# Whole headless installations of the toolkit's diskette set against `cp -r`
# of the same files, unpacked, onto the same drive: the demo set, and its
# many-small-files variant (`zel disks --extra-files`, 4,000 more small files
# spread over the catalogue's folders, on more diskettes). The installer
# installs all three groups onto drive D: of a fresh machine, asking for every
# diskette in turn (the script inserts each when asked); cp copies the
# unpacked media into the same drive folder right after each installation.
#
# The times come from the run's timed transcript (`zel run
# --transcript-times`: every line carries the time since `zel run` started),
# so each phase is measured where the installer and its programs say it
# begins and ends:
#   - the start: from `zel run` to the main window (the about dialog included)
#   - the transfer: the status dialog's passes over the diskettes, split into
#     the FERRIX.EXE runs (from the installer's exec line to the utility's
#     exit line) and the installer's own share between them; per file
#   - the diskette prompts: from the prompt to the script's answer, and from
#     the answer to the next transfer
#   - the configuration phase ("Updating environment": CONFIG.SYS and the
#     DLL copies) and the desktop phase ("Updating desktop")
#   - the installation ends with its last result line in the main window.
# Figures are medians over the runs (BENCH_RUNS, 5 by default); the ratio is
# the median of each run's own ratio, installation against the cp beside it.
# Peak resident memory of CASTOR32.EXE and FERRIX.EXE is taken from one more
# run in which both are started through a stand-in (peak.cpp) that reports
# the real program's VmHWM at its end: the timed runs carry no stand-in.
#
#   bash bench/install/run.sh BUILD
#   BENCH_RUNS=N, BENCH_EXTRA_FILES=K (the variant's small files, 4000)
set -euo pipefail

BUILD=$(cd "${1:-build}" && pwd)
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
ZEL=$BUILD/bin/zel
PEAK=$BUILD/bench/install/install_bench_peak
RUNS=${BENCH_RUNS:-5}
EXTRA=${BENCH_EXTRA_FILES:-4000}
# Longest a single installation may take before the benchmark gives up on it.
RUN_LIMIT=600
# For the floor: a program that does nothing, linked against the C library
# alone, started as often as the installation starts FERRIX.EXE.
TIMER=$BUILD/bench/start/start_bench_timer
NOOP=$BUILD/bench/start/start_bench_noop_dynamic
for f in "$ZEL" "$BUILD/bin/castor32" "$BUILD/bin/ferrix" "$PEAK" "$TIMER" "$NOOP"; do
  [ -x "$f" ] || { echo "bench/install: $f is missing; build first" >&2; exit 1; }
done
[[ "$RUNS" =~ ^[1-9][0-9]*$ ]] || { echo "bench/install: BENCH_RUNS must be a positive number" >&2; exit 1; }
[[ "$EXTRA" =~ ^[0-9]+$ ]] || { echo "bench/install: BENCH_EXTRA_FILES must be a number" >&2; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/install-bench-XXXXXX")
trap 'rm -rf "$WORK"' EXIT

RESULT='text frame 1 1[0-2] "- Install successful on drive D"'

# The script of an installation of SET with NDISKS diskettes.
write_script() {
  local set=$1 ndisks=$2
  echo 'wait dialog 101'
  echo 'key Enter'
  echo 'wait frame 1'
  echo 'click frame 1 button 0'
  echo 'click frame 1 button 1'
  echo 'click frame 1 button 2'
  echo 'menu 210'
  echo 'wait dialog 100'
  for g in 0 1 2; do echo "select dialog 100 21$g \"D\""; done
  echo 'click dialog 100 button 220'
  echo 'wait gone dialog 100'
  echo 'menu 220'
  for n in $(seq 2 "$ndisks"); do
    echo 'wait msgbox 630 300'
    echo "insert A: \"$set/DISK$n\""
    echo 'answer Enter'
  done
  echo 'wait text frame 1 12 "- Install successful on drive D" 300'
  echo 'menu 230'
  echo 'answer Yes'
  echo 'wait msgbox 620'
  echo 'answer OK'
}

# A fresh machine with diskette 1 of SET in A: and the set on its shelf.
fresh_machine() {
  local set=$1 ndisks=$2
  rm -rf "$WORK/M"
  "$ZEL" new "$WORK/M" --fixed C --fixed D >/dev/null
  for n in $(seq 1 "$ndisks") 1; do "$ZEL" insert "$WORK/M" A: "$set/DISK$n" >/dev/null; done
}

# One installation of SET under SCRIPT, its timed transcript into TRANSCRIPT.
install_once() {
  local set=$1 ndisks=$2 script=$3 transcript=$4
  fresh_machine "$set" "$ndisks"
  rm -f "$transcript"
  if ! timeout "$RUN_LIMIT" "$ZEL" run "$WORK/M" --headless --script "$script" --transcript "$transcript" \
      --transcript-times -- 'A:\CASTOR32.EXE' >"$WORK/run.out" 2>&1 || ! grep -q "$RESULT" "$transcript"; then
    echo "bench/install: the installation of $set did not finish; its output and the transcript's end:" >&2
    tail -5 "$WORK/run.out" >&2 || true
    tail -20 "$transcript" >&2 || true
    exit 1
  fi
}

# cp -r of MEDIA onto drive D: of the machine; prints its milliseconds.
cp_once() {
  local media=$1 t0 t1
  rm -rf "$WORK/M/drives/D/CP"
  mkdir -p "$WORK/M/drives/D/CP"
  t0=$(date +%s%N)
  cp -r "$media/." "$WORK/M/drives/D/CP/"
  t1=$(date +%s%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f\n", (b - a) / 1e6 }'
}

# The phases of one timed transcript, one "KEY MILLISECONDS" line each; every
# FERRIX.EXE run also as "ferrix_run MS" and "ferrix_launch MS" (exec line to
# its start line), every prompt as "prompt MS", "prompt_answer MS" and
# "prompt_resume MS".
phases() {
  awk '
    function fail(why) { print "bench/install: " why > "/dev/stderr"; bad = 1; exit 1 }
    {
      sp = index($0, " ")
      if (substr($0, 1, 1) != "+" || sp < 2) fail("an untimed transcript line: " $0)
      t = substr($0, 2, sp - 2) + 0
      line = substr($0, sp + 1)
    }
    line ~ /^CASTOR32 start / && !("start" in m) { m["start"] = t }
    line ~ /^CASTOR32 show frame 1 / && !("window" in m) { m["window"] = t }
    line ~ /^CASTOR32 show dialog 102 / {
      if (!("first_pass" in m)) m["first_pass"] = t
      passAt = t; inPass = 1; ++passes
    }
    line ~ /^CASTOR32 text dialog 102 270 "Updating environment/ {
      if (inPass) { transfer += t - passAt; inPass = 0 }
      configAt = t
    }
    line ~ /^CASTOR32 text dialog 102 270 "Updating desktop/ { m["config"] = t - configAt; desktopAt = t }
    line ~ /^CASTOR32 hide dialog 102/ {
      if (inPass) { transfer += t - passAt; inPass = 0 }
      if (desktopAt) { m["desktop"] = t - desktopAt; desktopAt = 0 }
    }
    line ~ /^CASTOR32 exec .*[Ff][Ee][Rr][Rr][Ii][Xx]/ {
      execAt = t
      if (answerAt) { print "prompt_resume", t - answerAt; print "prompt", t - promptAt; answerAt = 0 }
    }
    line ~ /^FERRIX start / && execAt { print "ferrix_launch", t - execAt }
    line ~ /^FERRIX exit / && execAt { print "ferrix_run", t - execAt; ferrix += t - execAt; ++runs; execAt = 0 }
    line ~ /^CASTOR32 msgbox 630 / { promptAt = t; ++prompts }
    line ~ /^CASTOR32 answer msgbox 630 / && promptAt { print "prompt_answer", t - promptAt; answerAt = t }
    line ~ /^CASTOR32 '"$RESULT"'/ { m["install"] = t }
    END {
      if (bad) exit 1
      for (k in m) print k, m[k]
      print "transfer", transfer
      print "ferrix_total", ferrix
      print "ferrix_count", runs
      print "installer_share", transfer - ferrix
      print "passes", passes
      print "prompt_count", prompts
    }'
}

# The median of the numbers on standard input ("-" when there are none).
median() {
  sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "-"; exit }
    if (NR % 2) printf "%.1f\n", v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# The median over the runs of KEY in FILE (lines "RUN KEY VALUE").
med() { awk -v k="$2" '$2 == k { print $3 }' "$1" | median; }
# The median over the runs of the sum of KEY per run.
med_sum() { awk -v k="$2" '$2 == k { s[$1] += $3 } END { for (r in s) print s[r] }' "$1" | median; }

# One line of the report: indentation, label, milliseconds and a note.
row() {
  local pad
  pad=$(printf '%*s' "$1" '')
  if [ -n "${4:-}" ]; then
    printf '%s%-*s %9s ms  (%s)\n' "$pad" $((56 - $1)) "$2" "$3" "$4"
  else
    printf '%s%-*s %9s ms\n' "$pad" $((56 - $1)) "$2" "$3"
  fi
}
int() { printf '%.0f' "$1"; }

# Builds a variant of the set (extra small files: K), runs it RUNS times and
# prints its figures. GOAL: the ratio it should reach.
bench_variant() {
  local name=$1 extra=$2 goal=$3
  local set=$WORK/set-$name media=$WORK/media-$name metrics=$WORK/metrics-$name ratios=$WORK/ratios-$name
  "$ZEL" disks "$ROOT/media" "$set" --unpacked "$media" --extra-files "$extra" >"$WORK/disks.out"
  local ndisks files kbytes
  ndisks=$(ls -d "$set"/DISK* | wc -l)
  files=$(find "$media" -mindepth 2 -type f | wc -l)  # below the trees: what FERRIX.EXE transfers
  kbytes=$(( $(du -sb "$media" | cut -f1) / 1000 ))
  write_script "$set" "$ndisks" >"$WORK/script-$name"
  find "$set" "$media" -type f -exec cat {} + >/dev/null  # both start from a warm cache
  : >"$metrics"
  : >"$ratios"
  for r in $(seq 1 "$RUNS"); do
    install_once "$set" "$ndisks" "$WORK/script-$name" "$WORK/transcript"
    phases <"$WORK/transcript" | sed "s/^/$r /" >>"$metrics"
    local cp_ms install_ms
    cp_ms=$(cp_once "$media")
    echo "$r cp $cp_ms" >>"$metrics"
    install_ms=$(awk -v r="$r" '$1 == r && $2 == "install" { print $3 }' "$metrics")
    awk -v i="$install_ms" -v c="$cp_ms" 'BEGIN { if (c < 0.001) c = 0.001; printf "%.2f\n", i / c }' >>"$ratios"
  done

  # One more run for the peak memory: both programs through the stand-in.
  local peakset=$WORK/peak-$name
  rm -rf "$peakset" "$WORK/real" "$WORK/peak.log"
  cp -r "$set" "$peakset"
  mkdir -p "$WORK/real"
  mv "$peakset/DISK1/CASTOR32.EXE" "$WORK/real/castor32"
  mv "$peakset/DISK1/FERRIX.EXE" "$WORK/real/ferrix"
  cp "$PEAK" "$peakset/DISK1/CASTOR32.EXE"
  cp "$PEAK" "$peakset/DISK1/FERRIX.EXE"
  write_script "$peakset" "$ndisks" >"$WORK/script-peak"
  ZEL_BENCH_PEAK_LOG=$WORK/peak.log ZEL_BENCH_POLL=CASTOR32 ZEL_BENCH_REAL_CASTOR32=$WORK/real/castor32 \
    ZEL_BENCH_REAL_FERRIX=$WORK/real/ferrix install_once "$peakset" "$ndisks" "$WORK/script-peak" "$WORK/transcript"
  local castor_kb ferrix_kb ferrix_runs
  castor_kb=$(awk '$1 == "CASTOR32" && $2 > m { m = $2 } END { print m + 0 }' "$WORK/peak.log")
  ferrix_kb=$(awk '$1 == "FERRIX" && $2 > m { m = $2 } END { print m + 0 }' "$WORK/peak.log")
  ferrix_runs=$(awk '$1 == "FERRIX"' "$WORK/peak.log" | wc -l)
  rm -rf "$peakset"

  local install cp ratio lo hi
  install=$(med "$metrics" install)
  cp=$(med "$metrics" cp)
  ratio=$(median <"$ratios")
  lo=$(sort -g "$ratios" | head -1)
  hi=$(sort -g "$ratios" | tail -1)
  local window start transfer ferrix_total ferrix_count share launch run_med prompts prompt_med answer_med
  start=$(med "$metrics" start)
  window=$(med "$metrics" window)
  transfer=$(med "$metrics" transfer)
  ferrix_total=$(med "$metrics" ferrix_total)
  ferrix_count=$(med "$metrics" ferrix_count)
  share=$(med "$metrics" installer_share)
  launch=$(med "$metrics" ferrix_launch)
  run_med=$(med "$metrics" ferrix_run)
  prompts=$(med "$metrics" prompt_count)
  prompt_med=$(med "$metrics" prompt)
  answer_med=$(med "$metrics" prompt_answer)
  local resume_med prompt_sum selection config desktop per_file
  resume_med=$(med "$metrics" prompt_resume)
  prompt_sum=$(med_sum "$metrics" prompt)
  selection=$(awk '$2 == "window" { w[$1] = $3 } $2 == "first_pass" { f[$1] = $3 }
                   END { for (r in w) if (r in f) print f[r] - w[r] }' "$metrics" | median)
  config=$(med "$metrics" config)
  desktop=$(med "$metrics" desktop)
  per_file=$(awk -v t="$transfer" -v n="$files" 'BEGIN { printf "%.3f", n ? t / n : 0 }')

  local verdict
  verdict=$(awk -v r="$ratio" -v g="$goal" 'BEGIN { print (r <= g) ? "met" : "not met" }')
  local more=""
  [ "$extra" -gt 0 ] && more=" ($extra small files more)"
  echo "== $name set$more: $ndisks diskettes of 1.44 MB, $files files, $kbytes KB unpacked; all three groups onto D:"
  row 2 "installation (zel run start to the last result line)" "$install"
  row 2 "cp -r of the unpacked media" "$cp"
  printf '  install / cp -r: %.1f   (goal <= %.1f: %s; runs %.1f to %.1f)\n' "$ratio" "$goal" "$verdict" "$lo" "$hi"
  echo "  where the installation's time goes (medians of the runs):"
  row 4 "start to the main window" "$window" "CASTOR32's start line at $start ms"
  row 4 "the script selects the groups and drives" "$selection"
  row 4 "transfer: $(int "$(med "$metrics" passes)") passes" "$transfer" "$per_file ms per file"
  row 6 "FERRIX.EXE: $(int "$ferrix_count") runs" "$ferrix_total" "$run_med ms each, $launch of them to its start"
  row 6 "the installer between the runs" "$share"
  row 4 "diskette prompts: $(int "$prompts")" "$prompt_sum" \
    "$prompt_med ms each: the script answers after $answer_med, the next transfer $resume_med later"
  row 4 "configuration (CONFIG.SYS, the DLL copies)" "$config"
  row 4 "desktop objects" "$desktop"
  echo "  peak resident memory (VmHWM): CASTOR32.EXE $castor_kb kB, FERRIX.EXE $ferrix_kb kB" \
    "(the largest of its $ferrix_runs runs)"

  # The floor on this machine: what no installation of this set can beat
  # however lean its parts, since the installer runs the utility once per
  # directory and starts itself: cp -r's copy, as many starts of a program
  # that does nothing and loads only the C library as there are utility
  # runs, and the installer's own start to its main window.
  # The same with FERRIX.EXE's own start (run without arguments: the
  # run-time's start, the machine attached, its usage line) in place of the
  # no-op: the floor of this design, whatever the utility does per file.
  local noop own
  noop=$(for k in 1 2 3; do "$TIMER" 100 "$NOOP" | cut -d' ' -f1; done | median)
  own=$(for k in 1 2 3; do ZEL_MACHINE=$WORK/M "$TIMER" 100 "$BUILD/bin/ferrix" | cut -d' ' -f1; done | median)
  floor_row() {
    awk -v c="$cp" -v n="$ferrix_count" -v s="$2" -v w="$window" -v what="$1" 'BEGIN {
      f = c + n * s + w
      printf "  floor: cp -r + %d starts of %s (%.2f ms each) + the start to the main window = %.1f ms: %.1fx cp -r\n",
        n, what, s, f, f / c }'
  }
  floor_row "a no-op program over the C library" "$noop"
  floor_row "FERRIX.EXE, transferring nothing" "$own"
}

echo "bench/install: $RUNS runs of each set (BENCH_RUNS), each installation beside a cp -r"
bench_variant demo 0 3
bench_variant many-small-files "$EXTRA" 4
