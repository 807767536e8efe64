# shellcheck shell=bash
# Waits with a limit, for the bus tools: sourced by each. A wait that ends unmet stops the tool with a sentence
# saying what did not happen and how long it was waited for, never a silent hang.
#
#   wait_for SECONDS WHAT COMMAND [ARG...]   runs COMMAND every 0.1 s until it succeeds; after SECONDS of wall
#                                            time: "WHAT did not happen within SECONDS s" on stderr, exit 1
#   fail SENTENCE                            prints SENTENCE on stderr and exits 1
#
# BUS_TOOLS_PATIENCE (a factor, 1 unless set) stretches every limit, for runs on a machine loaded on purpose.

fail() {
    echo "$(basename "$0"): $*" >&2
    exit 1
}

# Microseconds since the epoch, without starting a process (bash 5).
now_us() { echo "${EPOCHREALTIME/./}"; }

wait_for() {
    local limit=$1 what=$2 end
    shift 2
    end=$(($(now_us) + $(awk -v s="$limit" -v f="${BUS_TOOLS_PATIENCE:-1}" 'BEGIN { printf "%d", s * f * 1e6 }')))
    until "$@"; do
        [ "$(now_us)" -lt "$end" ] || fail "$what did not happen within $(awk -v s="$limit" \
            -v f="${BUS_TOOLS_PATIENCE:-1}" 'BEGIN { print s * f }') s"
        sleep 0.1
    done
}

# Whether the process PID is still running (for a wait that must end early when what it waits on has died);
# one ended and not yet reaped by its parent is not.
alive() {
    local state
    state=$(sed 's/.*) //; s/ .*//' "/proc/$1/stat" 2>/dev/null) || return 1
    [ "$state" != Z ]
}
