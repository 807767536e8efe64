# Writes $dir/slow-program.sh, which starts the program with every fsync, fdatasync and rename taking SLOW_MS.
# SLOW_BY picks how: unset, a preload built from slow_disk_shim.c into the session folder; `strace`, strace
# injecting the delay on exit from every sync and rename; `strace-syncs`, strace delaying fsync and fdatasync
# on entry (renames not slowed). Sourced by the tools that time the program over a slow disk, with `dir`,
# `here`, `root` and `slow` set.
program_to_slow=${VELMO_PROGRAM:-$root/build/velmo-varovoz}
case "${SLOW_BY:-}" in
strace)
    cat >"$dir/slow-program.sh" <<SLOW
#!/bin/sh
exec strace -f -qq -o /dev/null --seccomp-bpf -e trace=fsync,fdatasync,rename,renameat,renameat2 \
    -e inject=fsync,fdatasync,rename,renameat,renameat2:delay_exit=$((slow * 1000)) "$program_to_slow"
SLOW
    ;;
strace-syncs)
    cat >"$dir/slow-program.sh" <<SLOW
#!/bin/sh
exec strace -f -o /dev/null -e inject=fsync:delay_enter=$((slow * 1000)) -e inject=fdatasync:delay_enter=$((slow * 1000)) "$program_to_slow"
SLOW
    ;;
*)
    gcc -shared -fPIC -O2 -o "$dir/slow_disk.so" "$here/slow_disk_shim.c" -ldl
    cat >"$dir/slow-program.sh" <<SLOW
#!/bin/sh
VELMO_SLOW_SYNC_MS=$slow LD_PRELOAD="$dir/slow_disk.so" exec "$program_to_slow"
SLOW
    ;;
esac
chmod +x "$dir/slow-program.sh"

# The program's own PID: under strace, the one kept in app.pid is strace's, and the program its child.
program_pid() {
    if [ -n "${SLOW_BY:-}" ]; then pgrep -P "$(cat "$dir/app.pid")"; else cat "$dir/app.pid"; fi
}
