# An install holds every file an installed copy needs, and nothing it does not know of.
. "$KVR_TESTS/common.sh"

expected="
usr/bin/zdc
usr/share/man/man1/zdc.1.gz
usr/share/bash-completion/completions/zdc
usr/share/mime/packages/korvadovava-rozodaze.xml
usr/share/doc/korvadovava-rozodaze/copyright
usr/share/doc/korvadovava-rozodaze/changelog.gz
usr/share/doc/korvadovava-rozodaze/README.md
usr/share/doc/korvadovava-rozodaze/docs/zdc.md
usr/share/doc/korvadovava-rozodaze/docs/design-json.md
usr/share/doc/korvadovava-rozodaze/docs/format.md
usr/share/doc/korvadovava-rozodaze/docs/favorites-format.md
usr/share/doc/korvadovava-rozodaze/docs/development.md
usr/share/doc/korvadovava-rozodaze/docs/benchmarks.md
usr/share/doc/korvadovava-rozodaze/docs/json.md
usr/share/doc/korvadovava-rozodaze/docs/zdc-output.md
"
icons="application-x-zdc:mimetypes"
if [ "$KVR_GUI" = 1 ]; then
    expected="$expected
usr/bin/korvadovava-rozodaze
usr/share/man/man1/korvadovava-rozodaze.1.gz
usr/share/korvadovava-rozodaze/KorDownloadDesigner.html
usr/share/applications/example.veltrane.KorVadovavaRozodaze.desktop
usr/share/metainfo/example.veltrane.KorVadovavaRozodaze.metainfo.xml
"
    icons="$icons korvadovava-rozodaze:apps"
fi
for icon in $icons; do
    name=${icon%%:*}
    context=${icon#*:}
    for size in 16 22 24 32 48 64 128 256; do
        expected="$expected usr/share/icons/hicolor/${size}x${size}/$context/$name.png"
    done
    expected="$expected usr/share/icons/hicolor/scalable/$context/$name.svg"
done

# Exactly these files: a missing install rule and a stray file both show.
printf '%s\n' $expected | sort >"$KVR_WORK/expected"
(cd "$ROOT" && find . -type f | sed 's|^\./||' | sort) >"$KVR_WORK/installed"
diff -u "$KVR_WORK/expected" "$KVR_WORK/installed" || fail "installed files differ (- missing, + unexpected)"

[ -d "$SHARE/korvadovava-rozodaze" ] || fail "no data folder"
for program in $ROOT/usr/bin/*; do
    [ -x "$program" ] || fail "$program is not executable"
done
# Man pages and the changelog arrive compressed and whole; the man pages carry the version.
for gz in "$SHARE"/man/man1/*.gz "$SHARE"/doc/korvadovava-rozodaze/changelog.gz; do
    gzip -t "$gz" || fail "$gz is not gzip"
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$KVR_BUILD_DIR/CMakeCache.txt")
gzip -dc "$SHARE/man/man1/zdc.1.gz" | grep -q "^\.TH ZDC 1 .*$version" || fail "zdc(1) has no version $version"
if [ "$KVR_GUI" = 1 ]; then
    grep -q "<release version=\"$version\"" "$SHARE"/metainfo/*.metainfo.xml ||
        fail "metainfo names no release $version"
fi
# The man pages render without a warning.
for page in "$SHARE"/man/man1/*.gz; do
    warnings=$(gzip -dc "$page" | groff -man -Tutf8 -ww -z 2>&1)
    [ -z "$warnings" ] || fail "$page: $warnings"
done
echo "install holds every file"
