# The installed .ZDC file type: by name (*.ZDC, *.zdc) and by content (ZDCP at offset 0),
# with its comment and icon, as the desktop's MIME database sees it.
. "$KVR_TESTS/common.sh"

cd "$KVR_WORK"
# The database is built in a copy, so the installed tree stays as installed.
mkdir -p mimeroot/mime
cp -r "$SHARE/mime/packages" mimeroot/mime/
update-mime-database -V mimeroot/mime >update.log 2>&1 || { cat update.log >&2; fail "update-mime-database"; }
if grep -qi "warning\|error" update.log; then
    cat update.log >&2
    fail "update-mime-database complains"
fi
export XDG_DATA_DIRS="$KVR_WORK/mimeroot"

type_of() { gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'; }
printf 'ZDCP\001\000\000\000' >"Line 3 ä.ZDC"
printf 'anything' >lower.zdc
printf 'ZDCP\001\000\000\000' >no-extension
printf 'ZDCQ\001\000\000\000' >other
for file in "Line 3 ä.ZDC" lower.zdc no-extension; do
    [ "$(type_of "$file")" = application/x-zdc ] || fail "$file is $(type_of "$file")"
done
[ "$(type_of other)" != application/x-zdc ] || fail "a file without the magic is a .ZDC file"

grep -q '^application/x-zdc$' mimeroot/mime/types || fail "type not in the database"
grep -q '^application/x-zdc:application-x-zdc$' mimeroot/mime/icons || fail "no icon for the type"
grep -q '<comment>PLC download configuration</comment>' mimeroot/mime/application/x-zdc.xml ||
    fail "no comment for the type"
echo "the .ZDC file type is known"
