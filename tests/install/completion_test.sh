# The installed bash completion of zdc: commands, each command's options, and file names
# filtered by what the command reads.
. "$KVR_TESTS/common.sh"

cd "$KVR_WORK"
mkdir files files/sub
touch files/a.ZDC files/b.zdc files/design.json files/notes.txt files/plant.pub files/plant.key \
    files/a.ZDC.minisig files/units.csv

ZDC_TEST_PASSPHRASE=x bash -c '
set -u
. /usr/share/bash-completion/bash_completion
. "$1"
cd files
check() { # check LINE EXPECTED...
    line=$1
    shift
    COMP_LINE=$line COMP_POINT=${#line}
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _zdc zdc
    got=$(printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " ")
    want=$(printf "%s\n" "$@" | sort | tr "\n" " ")
    if [[ $got != "$want" ]]; then
        echo "FAIL: \"$line\": got [$got], want [$want]" >&2
        exit 1
    fi
}
check "zdc " make info verify extract diff pack unpack keygen sign --help --version
check "zdc ve" verify
check "zdc info " a.ZDC b.zdc sub
check "zdc diff a.ZDC " a.ZDC b.zdc sub
check "zdc make " design.json sub
check "zdc make design.json -o " a.ZDC b.zdc sub
check "zdc make design.json --" --output --program-dir --units --jobs --sign --rows --quiet \
    --verbose --json --passphrase-file --passphrase-env --pkcs11-module --pin-file --pin-env --help
check "zdc make design.json --units " units.csv sub
check "zdc make design.json --units units.csv -o " sub
check "zdc make design.json --units units.csv --sign " plant.key sub
check "zdc make design.json --units units.csv --rows "
check "zdc make design.json --program-dir " sub
check "zdc extract a.ZDC -d " sub
check "zdc pack " a.ZDC b.zdc design.json notes.txt plant.pub plant.key a.ZDC.minisig units.csv sub
check "zdc pack notes.txt --n" --no-password
check "zdc info --" --json --quiet --verbose --help
check "zdc verify a.ZDC -" -p --pubkey -x --sig --unit-id --json --quiet --verbose --help
check "zdc verify a.ZDC --unit-id "
check "zdc verify a.ZDC -p plant.pub --pubkey " plant.pub sub
check "zdc verify a.ZDC --sig " a.ZDC.minisig sub
check "zdc keygen " -p --pubkey -s --seckey --export-public -f --force --no-passphrase \
    --passphrase-file --passphrase-env --pkcs11-module --pin-file --pin-env --quiet --verbose --help
check "zdc keygen --export-public "
check "zdc keygen -p " plant.pub sub
check "zdc sign " a.ZDC b.zdc sub
check "zdc sign a.ZDC -s " plant.key sub
check "zdc sign a.ZDC -" -s --seckey --key -c --comment -x --sig --timestamp --passphrase-file \
    --passphrase-env --pkcs11-module --pin-file --pin-env --quiet --verbose --help
check "zdc sign a.ZDC --passphrase-env ZDC_TEST_PASS" ZDC_TEST_PASSPHRASE
check "zdc sign a.ZDC --key " plant.key sub
check "zdc sign a.ZDC --pin-env ZDC_TEST_PASS" ZDC_TEST_PASSPHRASE
check "zdc sign a.ZDC --pin-file " a.ZDC b.zdc design.json notes.txt plant.pub plant.key \
    a.ZDC.minisig units.csv sub
check "zdc sign a.ZDC --pkcs11-module " sub
' bash "$SHARE/bash-completion/completions/zdc" || fail "completion"
echo "zdc completes"
