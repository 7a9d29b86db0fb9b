# Every command and option the installed zdc has is in zdc(1) and in its bash completion,
# so neither falls behind when zdc grows.
. "$KVR_TESTS/common.sh"

cd "$KVR_WORK"
gzip -dc "$SHARE/man/man1/zdc.1.gz" | sed 's/\\-/-/g' >zdc.1
completion="$SHARE/bash-completion/completions/zdc"

# "  name   text" lines of one section of a help text.
section() { sed -n "/^$1:/,/^\$/p" | sed -n 's/^  \([^ ]*\).*/\1/p'; }
commands=$(zdc --help | section Subcommands)
[ -n "$commands" ] || fail "zdc --help lists no commands"
mentions() { # mentions FILE WORD: WORD stands alone (-o is not the -o of --output)
    grep -q -- "\(^\|[^-[:alnum:]]\)$2\([^-[:alnum:]]\|\$\)" "$1"
}
for command in $commands; do
    grep -q "^\.BI \"$command " zdc.1 || fail "zdc(1) does not describe the command $command"
    mentions "$completion" "$command" || fail "the completion lacks the command $command"
    for option in $(zdc "$command" --help | section Options | tr ',' ' '); do
        mentions zdc.1 "$option" || fail "zdc(1) lacks $option of $command"
        # The completion offers --help, not its short twin.
        [ "$option" = -h ] || mentions "$completion" "$option" ||
            fail "the completion lacks $option of $command"
    done
done
echo "zdc(1) and the completion know every command and option"
