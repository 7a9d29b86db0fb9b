#!/bin/sh
# Whole-process benchmark of zdc against public tools on the same inner stream.
#
#   bench/zdc-bench.sh [path/to/zdc [path/to/bench_open_file]]
#       (defaults: build-release/src/cli/zdc, build-release/bench/bench_open_file)
#
# Makes a Q870 design of about 64 MiB of inputs: machine code from the system's own shared
# libraries (taken in name order) stands in for firmware. O/S, boot and binary library are
# packed input files made with `zdc pack --input-file`. Then times, with hyperfine:
#   zdc make            against  zstd -3 -T0 (all cores, as zdc packs)  and  7-Zip AES-256 zip, -mx=1
#   zdc info, verify    against  zstd -d
#   the designer's Open against  zstd -d (bench_open_file: the designer's Open of the file,
#                                 in a process of its own, without the window)
# and measures the peak memory of zdc make with /usr/bin/time -v.
# Targets: make <= 1.3 x zstd -3 -T0 with the file within 2 % of zstd's size, and >= 4 x
# faster than 7-Zip; info <= 1.5 x zstd -d; verify and Open <= 1.3 x zstd -d; peak memory of make
# <= 1.5 x the inner stream. RUNS sets the runs per command (default 10).
set -eu

ZDC=${1:-build-release/src/cli/zdc}
ZDC=$(cd "$(dirname "$ZDC")" && pwd)/$(basename "$ZDC")
OPEN=${2:-$(dirname "$ZDC")/../../bench/bench_open_file}
for tool in hyperfine zstd 7zz jq /usr/bin/time; do
    command -v "$tool" >/dev/null 2>&1 || { echo "zdc-bench: $tool is missing" >&2; exit 2; }
done
[ -x "$ZDC" ] || { echo "zdc-bench: $ZDC is not built" >&2; exit 2; }
[ -x "$OPEN" ] || { echo "zdc-bench: $OPEN is not built" >&2; exit 2; }
OPEN=$(cd "$(dirname "$OPEN")" && pwd)/$(basename "$OPEN")

BENCH_DIR=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/zdc-bench.XXXXXX")
# ZDC_BENCH_KEEP=1 keeps the folder for a closer look.
[ -n "${ZDC_BENCH_KEEP:-}" ] || trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
. "$BENCH_DIR/bench-design.sh"

MAKE="$ZDC make design.json -o out.ZDC --program-dir program"
$MAKE >/dev/null
"$ZDC" unpack out.ZDC -o inner.bin >/dev/null
zstd -3 -T0 -q -f inner.bin -o inner.zst
STREAM=$(stat -c %s inner.bin)
ZDC_SIZE=$(stat -c %s out.ZDC)
ZST_SIZE=$(stat -c %s inner.zst)
echo "inner stream: $STREAM bytes; out.ZDC: $ZDC_SIZE bytes; zstd -3: $ZST_SIZE bytes"

RUNS=${RUNS:-10}
hyperfine -N --warmup 2 --runs "$RUNS" --style basic --export-json make.json \
    -n "zdc make" "$MAKE" \
    -n "zstd -3 -T0" "zstd -3 -T0 -q -f inner.bin -o inner.zst"
hyperfine -N --warmup 1 --runs 3 --style basic --export-json zip.json \
    -n "7zz zip AES-256 mx=1" --prepare "rm -f out.zip" \
    "7zz a -tzip -mx=1 -mem=AES256 -pBenchPassword out.zip inner.bin"
hyperfine -N --warmup 2 --runs "$RUNS" --style basic --export-json info.json \
    -n "zdc info" "$ZDC info out.ZDC" \
    -n "zdc verify" "$ZDC verify out.ZDC" \
    -n "designer's Open" "$OPEN out.ZDC" \
    -n "zstd -d" "zstd -d -q -c inner.zst"

/usr/bin/time -v $MAKE 2>time.txt >/dev/null
PEAK_KIB=$(sed -n 's/.*Maximum resident set size (kbytes): //p' time.txt)

field() { jq -r --arg n "$2" --arg f "$3" '.results[] | select(.command == $n) | .[$f]' "$1"; }
cpu() { echo "$(field "$1" "$2" user) $(field "$1" "$2" system)" | awk '{ print $1 + $2 }'; }
# Medians: a run that another process slowed down moves them least.
MAKE_S=$(field make.json "zdc make" median)
ZSTD_S=$(field make.json "zstd -3 -T0" median)
ZIP_S=$(field zip.json "7zz zip AES-256 mx=1" median)
INFO_S=$(field info.json "zdc info" median)
VERIFY_S=$(field info.json "zdc verify" median)
OPEN_S=$(field info.json "designer's Open" median)
UNZSTD_S=$(field info.json "zstd -d" median)
MAKE_C=$(cpu make.json "zdc make")
ZSTD_C=$(cpu make.json "zstd -3 -T0")
ZIP_C=$(cpu zip.json "7zz zip AES-256 mx=1")
INFO_C=$(cpu info.json "zdc info")
VERIFY_C=$(cpu info.json "zdc verify")
OPEN_C=$(cpu info.json "designer's Open")
UNZSTD_C=$(cpu info.json "zstd -d")

# Wall-clock time decides the targets; CPU time (user + system, means) is shown beside it
# because it moves far less when other work shares the machine.
awk -v make="$MAKE_S" -v zstd="$ZSTD_S" -v zip="$ZIP_S" -v info="$INFO_S" \
    -v verify="$VERIFY_S" -v open="$OPEN_S" -v copen="$OPEN_C" -v unzstd="$UNZSTD_S" \
    -v cmake="$MAKE_C" -v czstd="$ZSTD_C" \
    -v czip="$ZIP_C" -v cinfo="$INFO_C" -v cverify="$VERIFY_C" -v cunzstd="$UNZSTD_C" \
    -v peak="$PEAK_KIB" -v stream="$STREAM" -v zdcsize="$ZDC_SIZE" -v zstsize="$ZST_SIZE" 'BEGIN {
    r1 = make / zstd; r2 = zip / make; r3 = info / unzstd; r4 = verify / unzstd
    r5 = peak * 1024 / stream; r6 = zdcsize / zstsize; r7 = open / unzstd
    row = "%-40s %8.2f %8s %8s  %s\n"
    printf "\n%-40s %8s %8s %8s  %s\n", "measure", "wall", "cpu", "target", "result"
    printf row, "zdc make / zstd -3 -T0", r1, sprintf("%.2f", cmake / czstd), "<= 1.3", (r1 <= 1.3 ? "met" : "MISSED")
    printf row, "out.ZDC size / zstd -3 size", r6, "", "<= 1.02", (r6 <= 1.02 ? "met" : "MISSED")
    printf row, "7-Zip AES zip / zdc make", r2, sprintf("%.2f", czip / cmake), ">= 4", (r2 >= 4 ? "met" : "MISSED")
    printf row, "zdc info / zstd -d", r3, sprintf("%.2f", cinfo / cunzstd), "<= 1.5", (r3 <= 1.5 ? "met" : "MISSED")
    printf row, "zdc verify / zstd -d", r4, sprintf("%.2f", cverify / cunzstd), "<= 1.3", (r4 <= 1.3 ? "met" : "MISSED")
    printf row, "designer\047s Open / zstd -d", r7, sprintf("%.2f", copen / cunzstd), "<= 1.3", (r7 <= 1.3 ? "met" : "MISSED")
    printf row, "zdc make peak memory / inner stream", r5, "", "<= 1.5", (r5 <= 1.5 ? "met" : "MISSED")
    printf "\nmedian wall (mean cpu) seconds: zdc make %.3f (%.3f), zstd -3 -T0 %.3f (%.3f),\n", make, cmake, zstd, czstd
    printf "7-Zip %.3f (%.3f), zdc info %.3f (%.3f), zdc verify %.3f (%.3f),\ndesigner\047s Open %.3f (%.3f), zstd -d %.3f (%.3f);\n", zip, czip, info, cinfo, verify, cverify, open, copen, unzstd, cunzstd
    printf "zdc make peak memory %.1f MiB; out.ZDC %d bytes, zstd -3 %d bytes\n", peak / 1024, zdcsize, zstsize
}'
