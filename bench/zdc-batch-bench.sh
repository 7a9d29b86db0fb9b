#!/bin/sh
# Batch benchmark of zdc make --units: one file per unit from one design.
#
#   bench/zdc-batch-bench.sh [path/to/zdc] [units]   (defaults: build-release/src/cli/zdc, 100)
#
# Makes the same Q870 design of about 64 MiB of inputs as zdc-bench.sh (machine code from
# the system's shared libraries standing in for firmware), a table of units with one or
# two PLC unique IDs each, then measures:
#   time per unit of the batch  against  zstd -3 -T0 on one inner stream (target <= 1.1 x)
#   peak memory of the batch for 10 units and for all units (bounded by the jobs in flight)
#   one row of a million IDs: the table check alone (its last ID repeats the first, so the
#   batch is refused once the row is checked) and the batch of that one unit
# and checks that units' files equal single makes of the design with their IDs.
set -eu

ZDC=${1:-build-release/src/cli/zdc}
UNITS=${2:-100}
ZDC=$(cd "$(dirname "$ZDC")" && pwd)/$(basename "$ZDC")
for tool in hyperfine zstd jq cmp /usr/bin/time; do
    command -v "$tool" >/dev/null 2>&1 || { echo "zdc-batch-bench: $tool is missing" >&2; exit 2; }
done
[ -x "$ZDC" ] || { echo "zdc-batch-bench: $ZDC is not built" >&2; exit 2; }

BENCH_DIR=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/zdc-batch-bench.XXXXXX")
# ZDC_BENCH_KEEP=1 keeps the folder for a closer look.
[ -n "${ZDC_BENCH_KEEP:-}" ] || trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
. "$BENCH_DIR/bench-design.sh"

# The table: unit001 ... with IDs 1000001 ...; every third unit has a second ID.
{
    echo "unit,id,id"
    i=1
    while [ "$i" -le "$UNITS" ]; do
        if [ $((i % 3)) -eq 0 ]; then
            printf 'unit%03d,%d,%d\n' "$i" $((1000000 + i)) $((2000000 + i))
        else
            printf 'unit%03d,%d\n' "$i" $((1000000 + i))
        fi
        i=$((i + 1))
    done
} >units.csv
head -n 11 units.csv >units10.csv

BATCH="$ZDC make design.json --units units.csv -o out --program-dir program --quiet"
$BATCH >/dev/null
"$ZDC" unpack out/unit001.ZDC -o inner.bin >/dev/null
STREAM=$(stat -c %s inner.bin)
echo "units: $UNITS; inner stream: $STREAM bytes; one unit's file: $(stat -c %s out/unit001.ZDC) bytes"

# Each unit's file is the file a single make of the design with its IDs gives.
for i in 1 3 $UNITS; do
    name=$(printf 'unit%03d' "$i")
    ids=$(jq -c --arg u "$name" '.files[] | select(.unit == $u) | .plcIds' out/manifest.json)
    jq --argjson ids "$ids" '.allowedPlcIds = $ids' design.json >single.json
    "$ZDC" make single.json -o single.ZDC --program-dir program >/dev/null
    cmp -s single.ZDC "out/$name.ZDC" || { echo "zdc-batch-bench: $name differs from a single make" >&2; exit 1; }
done
echo "units 1, 3 and $UNITS are byte-identical to single makes"

hyperfine -N --warmup 1 --runs 3 --style basic --export-json batch.json \
    --prepare "rm -rf out" -n "zdc make --units" "$BATCH"
hyperfine -N --warmup 1 --runs 10 --style basic --export-json zstd.json \
    -n "zstd -3" "zstd -3 -T0 -q -f inner.bin -o inner.zst"

# One unit of a million IDs, 3000001 ...; the refused table repeats the first at its end.
million() {
    awk -v repeat="$1" 'BEGIN {
        printf "unit,ids\nbig"
        for (i = 1; i <= 1000000; i++) printf ",%d", 3000000 + i
        if (repeat) printf ",3000001"
        printf "\n"
    }'
}
million 1 >ids-repeat.csv
million 0 >ids.csv
IDS="$ZDC make design.json -o out-ids --program-dir program --quiet --units"
if $IDS ids-repeat.csv 2>ids-error.txt; then
    echo "zdc-batch-bench: a repeated ID in a row of a million was not found" >&2; exit 1
fi
grep -q "column 1000002: the ID 3000001 is already in this row (column 2)" ids-error.txt || {
    echo "zdc-batch-bench: unexpected refusal: $(cat ids-error.txt)" >&2; exit 1; }
hyperfine -N -i --warmup 1 --runs 5 --style basic --export-json ids-check.json \
    -n "million IDs, refused" "$IDS ids-repeat.csv"
hyperfine -N --runs 3 --style basic --export-json ids-make.json --prepare "rm -rf out-ids" \
    -n "million IDs, made" "$IDS ids.csv"
[ "$(jq '.files[0].plcIds | length' out-ids/manifest.json)" -eq 1000000 ] || {
    echo "zdc-batch-bench: the unit of a million IDs lost some" >&2; exit 1; }

rm -rf out out10
/usr/bin/time -v $BATCH 2>time-all.txt >/dev/null
/usr/bin/time -v "$ZDC" make design.json --units units10.csv -o out10 --program-dir program \
    --quiet 2>time-10.txt >/dev/null
peak() { sed -n 's/.*Maximum resident set size (kbytes): //p' "$1"; }
PEAK_ALL=$(peak time-all.txt)
PEAK_10=$(peak time-10.txt)

field() { jq -r --arg n "$2" --arg f "$3" '.results[] | select(.command == $n) | .[$f]' "$1"; }
cpu() { echo "$(field "$1" "$2" user) $(field "$1" "$2" system)" | awk '{ print $1 + $2 }'; }
IDS_CHECK=$(field ids-check.json "million IDs, refused" mean)
IDS_MAKE=$(field ids-make.json "million IDs, made" mean)
BATCH_S=$(field batch.json "zdc make --units" mean)
BATCH_C=$(cpu batch.json "zdc make --units")
ZSTD_S=$(field zstd.json "zstd -3" mean)
ZSTD_C=$(cpu zstd.json "zstd -3")

awk -v batch="$BATCH_S" -v cbatch="$BATCH_C" -v zstd="$ZSTD_S" -v czstd="$ZSTD_C" \
    -v units="$UNITS" -v all="$PEAK_ALL" -v ten="$PEAK_10" -v stream="$STREAM" \
    -v idscheck="$IDS_CHECK" -v idsmake="$IDS_MAKE" 'BEGIN {
    per = batch / units; cper = cbatch / units; r = per / zstd
    printf "\n%-42s %8s %8s %8s  %s\n", "measure", "wall", "cpu", "target", "result"
    printf "%-42s %8.2f %8.2f %8s  %s\n", "time per unit / zstd -3 -T0", r, cper / czstd, "<= 1.1", (r <= 1.1 ? "met" : "MISSED")
    printf "\nseconds, wall (cpu): batch %.2f (%.2f), per unit %.3f (%.3f), zstd -3 -T0 %.3f (%.3f)\n", batch, cbatch, per, cper, zstd, czstd
    printf "peak memory: %d units %.1f MiB, 10 units %.1f MiB (%.2f and %.2f x the inner stream)\n", units, all / 1024, ten / 1024, all * 1024 / stream, ten * 1024 / stream
    printf "one row of a million IDs: a repeat at its end refused in %.2f s; its unit made in %.2f s\n", idscheck, idsmake
}'
