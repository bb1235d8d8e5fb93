#!/bin/sh
# Installs the Debian packages that building and testing Tome need.
# As root it runs apt-get itself; otherwise it prints the one line to run.
set -e
packages="g++ binutils clang cmake make pkg-config libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev libcmark-gfm-dev libcmark-gfm-extensions-dev zlib1g-dev tmux ncurses-term less groff-base"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then
  echo "setup: installing$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq || true
  apt-get install -y -qq $missing
else
  echo "setup: missing packages:$missing"
  echo "setup: run:  sudo apt-get install -y$missing"
  exit 1
fi
