#!/usr/bin/env bash
# Runs every fuzz target of BUILD for SECONDS each, on a working copy of its seed corpus
# (fuzz/corpus/<name without fuzz_>). Ends non-zero when a target found a crash or a
# sanitizer report; its reproducer is left in the working folder.
set -u
build=$1
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
status=0
for t in "$build"/fuzz/fuzz_*; do
  [ -f "$t" ] && [ -x "$t" ] || continue
  name=$(basename "$t")
  work="$build/fuzz-work/$name"
  mkdir -p "$work/corpus" "$work/artifacts"
  seeds="$here/corpus/${name#fuzz_}"
  [ -d "$seeds" ] && cp -n "$seeds"/* "$work/corpus/" 2>/dev/null
  echo "== $name for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$t" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
    "$work/corpus" 2>&1 | grep -E '^(#[0-9]+ *DONE|stat::|==[0-9]+==ERROR|SUMMARY|runtime error|Done)' || true
  if ls "$work/artifacts"/* > /dev/null 2>&1; then
    echo "$name: findings in $work/artifacts"
    status=1
  fi
done
exit $status
