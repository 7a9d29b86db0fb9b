# The installed zdc makes and verifies a file and finds the families' MISC_* folders in
# its data folder without --program-dir: the first XDG data folder that has one, else the
# installed share/korvadovava-rozodaze.
. "$KVR_TESTS/common.sh"

cd "$KVR_WORK"
[ "$(command -v zdc)" = "$ROOT/usr/bin/zdc" ] || fail "zdc is not the installed one"

misc() { # misc DATAFOLDER TAG: a MISC_Q870 folder whose files say where they are from
    mkdir -p "$1/MISC_Q870"
    printf 'zpt of %s' "$2" >"$1/MISC_Q870/PANEL.ZPT"
    printf 'zil of %s' "$2" >"$1/MISC_Q870/LIST.ZIL"
    printf 'fonts of %s' "$2" >"$1/MISC_Q870/FONTS.ZFT"
}
sha() { sha256sum "$1" | cut -d' ' -f1; }
section() { # section FILE NAME: the sha256 of one section
    zdc info --json "$1" | jq -r ".sections[] | select(.name == \"$2\") | .sha256"
}

printf '{"family": "Q870"}\n' >design.json

# The installed data folder, found through XDG_DATA_DIRS.
installed="$SHARE/korvadovava-rozodaze"
misc "$installed" installed
zdc make design.json -o installed.ZDC
zdc verify installed.ZDC || fail "verify refused the made file"
[ "$(section installed.ZDC zpt)" = "$(sha "$installed/MISC_Q870/PANEL.ZPT")" ] ||
    fail "the ZPT file of the installed data folder is not in the file"
[ "$(section installed.ZDC fonts)" = "$(sha "$installed/MISC_Q870/FONTS.ZFT")" ] ||
    fail "the fonts of the installed data folder are not in the file"

# A data folder of the user's own comes first.
misc "$XDG_DATA_HOME/korvadovava-rozodaze" user
zdc make design.json -o user.ZDC
[ "$(section user.ZDC zil)" = "$(sha "$XDG_DATA_HOME/korvadovava-rozodaze/MISC_Q870/LIST.ZIL")" ] ||
    fail "the user's data folder was not taken first"

# Without any XDG folder the share folder beside bin/ still serves (a prefix install).
rm -rf "$XDG_DATA_HOME/korvadovava-rozodaze"
XDG_DATA_DIRS="$KVR_WORK/nowhere" zdc make design.json -o beside.ZDC
[ "$(section beside.ZDC zpt)" = "$(sha "$installed/MISC_Q870/PANEL.ZPT")" ] ||
    fail "the share folder beside bin/ was not found"

# --program-dir still wins.
misc "$KVR_WORK/own" own
zdc make design.json -o own.ZDC --program-dir "$KVR_WORK/own"
[ "$(section own.ZDC zpt)" = "$(sha "$KVR_WORK/own/MISC_Q870/PANEL.ZPT")" ] ||
    fail "--program-dir was not taken"
echo "installed zdc finds its data"
