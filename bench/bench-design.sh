# Sourced by the zdc benchmarks, in their work folder with $ZDC set: makes the Q870 design of
# about 64 MiB of inputs they share (machine code from the system's shared libraries in name
# order standing in for firmware; O/S, boot and binary library packed with
# `zdc pack --input-file`), as design.json with its inputs under inputs/ and program/.
mkdir -p raw inputs program/MISC_Q870

# Machine code, MiB by MiB, from the shared libraries in name order.
CODE_POOL=raw/pool.bin
find /usr/lib /lib -name '*.so*' -type f -size +256k 2>/dev/null | LC_ALL=C sort |
    while read -r lib; do cat "$lib"; done | head -c $((80 * 1024 * 1024)) >"$CODE_POOL"
[ "$(stat -c %s "$CODE_POOL")" -ge $((70 * 1024 * 1024)) ] ||
    { echo "$(basename "$0"): not enough shared libraries to make the inputs" >&2; exit 2; }

# slice NAME OFFSET_MIB SIZE_MIB
slice() {
    dd if="$CODE_POOL" of="raw/$1" bs=1M skip="$2" count="$3" status=none
}
slice os.bin 0 40
slice boot.bin 40 4
slice fpga.bin 44 12
slice app.bin 56 8
slice misc.bin 64 1

# le32 FILE OFFSET VALUE: a little-endian 32-bit field written in place.
le32() {
    v=$3
    printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $((v & 255)) $((v >> 8 & 255)) \
        $((v >> 16 & 255)) $((v >> 24 & 255)))" |
        dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
# An application image with upload part and data tables, kept whole.
printf '\003' | dd of=raw/app.bin bs=1 seek=4 conv=notrunc status=none
le32 raw/app.bin 20 $((6 * 1024 * 1024))
le32 raw/app.bin 32 $((7 * 1024 * 1024))
cp raw/app.bin inputs/PROGRAM1.QDF

"$ZDC" pack --input-file raw/os.bin -o inputs/QCO302107_OS.ZOS >/dev/null
"$ZDC" pack --input-file raw/boot.bin -o inputs/QCB102003_BT.ZOS >/dev/null
"$ZDC" pack --input-file raw/fpga.bin -o inputs/QCF200104_FP.ZOS >/dev/null
dd if=raw/misc.bin of=program/MISC_Q870/Fonts_A.zft bs=64k count=4 status=none
dd if=raw/misc.bin of=program/MISC_Q870/panel.zpt bs=64k skip=4 count=4 status=none
dd if=raw/misc.bin of=program/MISC_Q870/list.zil bs=64k skip=8 count=2 status=none

cat >design.json <<'EOF'
{ "family": "Q870",
  "files": { "application": "inputs/PROGRAM1.QDF", "os": "inputs/QCO302107_OS.ZOS",
             "boot": "inputs/QCB102003_BT.ZOS", "binaryLibrary": "inputs/QCF200104_FP.ZOS" },
  "options": { "backupDlus": true, "withUpload": true, "withDataTables": true,
               "afterDownload": "PLC Reset" },
  "communication": { "connectionType": 0 },
  "allowedPlcIds": [ 305419896 ] }
EOF
