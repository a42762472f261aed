#!/usr/bin/env bash
# The injector's side of the Win32 example's run: starts the host under Wine, and for each input
# injects it (a request line to the injector, which answers "ok" once the X server has it) and
# waits for the line the host's callback prints for it.
# Usage (as the child of xtest_injector): win32_example_driver.sh PROGRAM.exe WORKDIR
set -euo pipefail

program=$1
work=$2

mkfifo "$work/host-output"
wine "$program" --frames 6000 </dev/null >"$work/host-output" &
host=$!
exec 3<"$work/host-output"

# expect REGEX: reads the host's lines, each shown, until one matches.
expect() {
    local line
    while IFS= read -r -t 120 line <&3; do
        line=${line%$'\r'}
        echo "host: $line"
        [[ $line =~ $1 ]] && return 0
    done
    echo "failed: the host printed no line matching '$1'"
    return 1
}

inject() {
    local answer
    echo "@inject $*"
    read -r answer
    [ "$answer" = ok ] || { echo "failed: injecting $*"; return 1; }
}

# X keycodes under Xvfb's keymap are the Linux key codes plus 8.
key_a=$((30 + 8))
key_escape=$((1 + 8))

expect '^reading keyboard and mouse'
inject warp 512 384
inject key $key_a 1
expect '^pressed A$'
inject key $key_a 0
expect '^released A$'
inject button 1 1
expect '^mouse pressed LEFT$'
inject button 1 0
expect '^mouse released LEFT$'
inject motion 30 -20
expect '^mouse moved [1-9][0-9]* -[1-9][0-9]*$'
inject key $key_escape 1
expect '^stopped after [0-9]+ frames$'
inject key $key_escape 0
wait "$host"
echo "the Win32 example saw the injected keys, clicks and motion"
