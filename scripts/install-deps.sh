#!/usr/bin/env bash
# Installs everything needed to build, run and test the player on a fresh Debian 12 machine.
#
# A fresh machine often runs its daily package update in its first minutes: while another package
# manager holds the package lists or the package database, this waits for it (saying once which
# process it is), for up to 10 minutes (LOCK_WAIT_SECONDS), then gives up with a failure status.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock)
wait_seconds="${LOCK_WAIT_SECONDS:-600}"
deadline=$((SECONDS + wait_seconds))
if [ $((wait_seconds % 60)) -eq 0 ]; then limit="$((wait_seconds / 60)) minutes"; else limit="$wait_seconds seconds"; fi
told=0

# "process PID (NAME) holds FILE" for the first of the package manager's lock files that a process
# holds a lock on, as the kernel lists them in /proc/locks; nothing when none is held.
lock_holder() {
  local lock id pid
  for lock in "${locks[@]}"; do
    [ -e "$lock" ] || continue
    # The kernel names a locked file by its device's major and minor numbers, in hex, and its inode
    # number: "fe:01:1234567". An inode number alone also matches files on other file systems.
    id="$(stat -L -c '%Hd %Ld %i' "$lock" | { read -r major minor inode; printf '%02x:%02x:%s' "$major" "$minor" "$inode"; })"
    # A holder's line: "1: POSIX  ADVISORY  WRITE 7906 fe:01:1234567 0 EOF". A process waiting for
    # the lock has a line of its own, "1: -> POSIX ...", which does not count.
    pid="$(awk -v id="$id" '$2 != "->" && $6 == id { print $5; exit }' /proc/locks)"
    if [ -n "$pid" ]; then
      echo "process $pid ($(cat "/proc/$pid/comm" 2>/dev/null || echo "ended")) holds $lock"
      return
    fi
  done
}

# Waits while another package manager runs; fails when it still runs at the deadline.
wait_for_package_manager() {
  local holder
  while holder="$(lock_holder)" && [ -n "$holder" ]; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "install-deps: another package manager still runs after $limit ($holder)." >&2
      echo "install-deps: let it finish (or stop it), then run this again." >&2
      return 1
    fi
    if [ "$told" -eq 0 ]; then
      echo "install-deps: another package manager runs ($holder); waiting for it, for up to $limit."
      told=1
    fi
    sleep 2
  done
}

# apt-get with the arguments, once no other package manager runs. One that starts between the wait
# and apt-get's own lock makes apt-get fail: then it waits again and tries once more.
apt_get() {
  local status
  while :; do
    wait_for_package_manager || return 1
    status=0
    $SUDO apt-get -o DPkg::Lock::Timeout="$((deadline > SECONDS ? deadline - SECONDS : 0))" "$@" || status=$?
    if [ "$status" -eq 0 ]; then return 0; fi
    if [ -z "$(lock_holder)" ]; then return "$status"; fi
  done
}

apt_get update
apt_get install -y --no-install-recommends \
  build-essential cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
  libglfw3-dev libglew-dev libglu1-mesa-dev libgl1-mesa-dri xvfb xauth xdotool \
  libpng-dev libjpeg-dev libminizip-dev zlib1g-dev libopenal-dev libsndfile1-dev zip unzip \
  clang libclang-rt-14-dev llvm libtinyxml2-dev imagemagick openbox x11-xkb-utils x11-utils
