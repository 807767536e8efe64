# Builds the slow-disk preload (slow_disk_shim.c) into the session folder and writes $dir/slow-program.sh,
# which starts the program with every fsync, fdatasync and rename taking SLOW_MS. Sourced by the tools
# that time the program over a slow disk, with `dir`, `here`, `root` and `slow` set.
gcc -shared -fPIC -O2 -o "$dir/slow_disk.so" "$here/slow_disk_shim.c" -ldl
cat >"$dir/slow-program.sh" <<SLOW
#!/bin/sh
VELMO_SLOW_SYNC_MS=$slow LD_PRELOAD="$dir/slow_disk.so" exec "${VELMO_PROGRAM:-$root/build/velmo-varovoz}"
SLOW
chmod +x "$dir/slow-program.sh"
