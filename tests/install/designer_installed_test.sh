# The installed designer, started on the offscreen platform as the desktop entry starts it:
# it finds its help page in the installed data folder and opens a design whose path holds
# spaces and non-ASCII characters; started without a file it starts blank and quietly.
# $1: the probe library that reports what the window shows once it is up.
. "$KVR_TESTS/common.sh"

probe=$1
cd "$KVR_WORK"
export QT_QPA_PLATFORM=offscreen

# The Exec line expanded as the desktop's launcher does: %f becomes the file name quoted
# for the shell, or nothing; the line is then split like a shell command.
exec_line=$(sed -n 's/^Exec=//p' "$SHARE/applications/example.veltrane.KorVadovavaRozodaze.desktop")
launch() { # launch [FILE]: writes the probe's report to ./report
    quoted=""
    if [ $# -gt 0 ]; then
        quoted="'$(printf '%s' "$1" | sed "s/'/'\\\\''/g")'"
    fi
    command=${exec_line%%%f*}$quoted${exec_line#*%f}
    eval "set -- $command"
    [ "$(command -v "$1")" = "$ROOT/usr/bin/korvadovava-rozodaze" ] || fail "$1 is not installed"
    rm -f report
    # In a sanitizer build the probe comes before the sanitizer's runtime; that is fine.
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
        LD_PRELOAD="$probe" KVR_PROBE_REPORT="$KVR_WORK/report" "$@" >designer.log 2>&1 ||
        { cat designer.log >&2; fail "the designer ended with an error"; }
    [ -s report ] || fail "the designer ended without showing its window"
}
expect() { # expect LINE: the report holds it
    grep -qxF "$1" report || { cat report >&2; fail "expected \"$1\""; }
}

folder="$KVR_WORK/My Designs ä"
mkdir -p "$folder"
printf '{"family": "Q315"}\n' >design.json
zdc make design.json -o "$folder/Line 3 – Zürich's.ZDC" >/dev/null

launch "$folder/Line 3 – Zürich's.ZDC"
expect "title=KorVadovava Rozodaze - Line 3 – Zürich's.ZDC"
expect "family=5"
expect "help=1"

launch
expect "title=KorVadovava Rozodaze - Untitled.ZDC"
expect "family=4"
expect "help=1"

echo "installed designer opens a design from the desktop entry"
