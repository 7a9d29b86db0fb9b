# The installed desktop entry and AppStream metadata validate, and they agree with each
# other, the file type and the icon theme.
. "$KVR_TESTS/common.sh"

id=example.veltrane.KorVadovavaRozodaze
desktop="$SHARE/applications/$id.desktop"
metainfo="$SHARE/metainfo/$id.metainfo.xml"

desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --explain "$metainfo" || fail "appstreamcli validate"

key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key MimeType)" = "application/x-zdc;" ] || fail "MimeType is $(key MimeType)"
[ -x "$ROOT/usr/bin/$(key TryExec)" ] || fail "TryExec names no installed program"
case "$(key Exec)" in
    "korvadovava-rozodaze /f:%f") ;;
    *) fail "Exec is $(key Exec)" ;;
esac
icon=$(key Icon)
[ -f "$SHARE/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon"
[ -f "$SHARE/icons/hicolor/48x48/apps/$icon.png" ] || fail "no 48x48 icon $icon"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo launches no $id.desktop"
grep -q "<mediatype>application/x-zdc</mediatype>" "$metainfo" || fail "no media type"
echo "desktop files validate"
