# Sourced by every install test: a fresh work folder of the test's own, HOME and the XDG
# folders inside it, and the build installed into its own DESTDIR under /usr.
set -eu

: "${KVR_BUILD_DIR:?}" "${KVR_WORK:?}" "${KVR_GUI:?}" "${KVR_TESTS:?}"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

rm -rf "$KVR_WORK"
mkdir -p "$KVR_WORK/home" "$KVR_WORK/runtime"
chmod 700 "$KVR_WORK/runtime"
export HOME="$KVR_WORK/home"
export XDG_CONFIG_HOME="$KVR_WORK/home/.config"
export XDG_DATA_HOME="$KVR_WORK/home/.local/share"
export XDG_CACHE_HOME="$KVR_WORK/home/.cache"
export XDG_RUNTIME_DIR="$KVR_WORK/runtime"
export LC_ALL=C.UTF-8
unset ZDC_PASSWORD

ROOT="$KVR_WORK/root"
DESTDIR="$ROOT" cmake --install "$KVR_BUILD_DIR" --prefix /usr >"$KVR_WORK/install.log" 2>&1 ||
    { cat "$KVR_WORK/install.log" >&2; fail "cmake --install"; }
SHARE="$ROOT/usr/share"
# Only the installed copy: not the build tree's programs, not the system's data.
export PATH="$ROOT/usr/bin:/usr/bin:/bin"
export XDG_DATA_DIRS="$SHARE"
