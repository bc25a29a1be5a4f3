#!/usr/bin/env bash
# The program installed like any other. `cmake --install` into a fresh prefix leaves the
# executable, a manual page that renders without warnings and names every option, a
# valid desktop entry with its icons, the README and the docs. The Debian package holds
# the same files and names its run-time packages, which this system can install; in a
# root of its own (the package's tree, unpacked as dpkg would lay it out) its
# map-explorer runs the tour, with the fonts, to the same pictures as the build's own.
# Last, the DOS archive holds MAPEXP.COM and a README.TXT in DOS form.
#
# Nothing installed on the system is needed or changed: two checkouts can run this at
# once. With --system (or MAPX_INSTALL_SYSTEM=1) the package is also installed
# system-wide with apt-get, its map-explorer run the same way and the package purged
# again (also when a check fails); one such run at a time, under a lock that a second
# one says it waits for.
# Installs the tools it needs; as root (CI) or through sudo. The CMake build folder is
# build/ (or $MAPX_BUILD_DIR), built here when needed.
# Usage: scripts/test-install.sh [--system]
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath -m "${MAPX_BUILD_DIR:-build}")"
system=${MAPX_INSTALL_SYSTEM:-0}
for arg in "$@"; do
  case "$arg" in
    --system) system=1 ;;
    *) echo "test-install: unknown option $arg (usage: scripts/test-install.sh [--system])" >&2; exit 2 ;;
  esac
done

scripts/setup-deps.sh --package

fail() { echo "test-install: $*" >&2; exit 1; }
sudo=""
[[ $(id -u) -eq 0 ]] || sudo=sudo
apt=(env DEBIAN_FRONTEND=noninteractive apt-get -y -o DPkg::Lock::Timeout=600)
installed() { dpkg-query -W -f='${Status}' map-explorer 2>/dev/null | grep -q "install ok installed"; }

tmp="$(mktemp -d)"
system_installed=0
cleanup() {
  if ((system_installed)) && installed && ! $sudo "${apt[@]}" purge map-explorer >"$tmp/purge.log" 2>&1; then
    echo "test-install: the package map-explorer could not be removed:" >&2
    cat "$tmp/purge.log" >&2
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

# The package first: it builds what the installation needs.
deb="$(scripts/package.sh "$build" | tail -n 1)"

# --- the package as Debian's checker sees it: no errors (warnings and notes are shown;
# run as root it says so on every run, which is not a finding).
lintian_status=0
lintian --fail-on error --tag-display-limit 0 "$deb" >"$tmp/lintian.log" 2>&1 || lintian_status=$?
grep -v 'running with root privileges' "$tmp/lintian.log" | sed 's/^/lintian: /' || true
[[ $lintian_status -eq 0 ]] || fail "lintian finds errors in $deb (status $lintian_status)"
# The changelog names the version the package carries.
changelog_version="$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/map-explorer/changelog.Debian.gz |
  gzip -dc | sed -n '1s/^map-explorer (\([^)]*\)).*/\1/p')"
[[ "$changelog_version" == "$(dpkg-deb -f "$deb" Version)" ]] ||
  fail "the changelog's version '$changelog_version' is not the package's $(dpkg-deb -f "$deb" Version)"

# --- cmake --install
prefix="$tmp/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/map-explorer share/man/man1/map-explorer.1.gz share/applications/map-explorer.desktop \
         share/doc/map-explorer/README.md share/doc/map-explorer/docs/host.md; do
  [[ -f "$prefix/$f" ]] || fail "cmake --install left no $f"
done

zcat "$prefix/share/man/man1/map-explorer.1.gz" >"$tmp/map-explorer.1"
groff -man -Tutf8 -ww -z "$tmp/map-explorer.1" 2>"$tmp/groff.log"
[[ ! -s "$tmp/groff.log" ]] || fail "the manual page has roff warnings: $(cat "$tmp/groff.log")"
sed 's/\\-/-/g' "$tmp/map-explorer.1" >"$tmp/man.txt"
for option in $("$prefix/bin/map-explorer" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
  grep -qE -- "${option}\b" "$tmp/man.txt" || fail "the manual page does not describe $option"
done

desktop="$prefix/share/applications/map-explorer.desktop"
desktop-file-validate "$desktop" >"$tmp/desktop.log" 2>&1 || fail "desktop entry: $(cat "$tmp/desktop.log")"
[[ ! -s "$tmp/desktop.log" ]] || fail "desktop entry: $(cat "$tmp/desktop.log")"
grep -qx 'Exec=map-explorer' "$desktop" || fail "the desktop entry does not start map-explorer"
grep -qx 'Icon=map-explorer' "$desktop" || fail "the desktop entry does not name the icon"
# The usual sizes, each cut from the same picture.
for size in 16 24 32 48 64 128 256; do
  [[ -f "$prefix/share/icons/hicolor/${size}x${size}/apps/map-explorer.png" ]] || fail "cmake --install left no ${size}x$size icon"
  file -b "$prefix/share/icons/hicolor/${size}x${size}/apps/map-explorer.png" |
    grep -q "^PNG image data, $size x $size, 8-bit/color RGBA" || fail "the ${size}x$size icon is no such PNG"
done

# --- the Debian package
depends="$(dpkg-deb -f "$deb" Depends)"
for p in libsdl2 libpng console-setup-linux; do
  grep -q "\b$p" <<<"$depends" || fail "the package does not depend on $p: $depends"
done
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\/usr\//, "", $6); print $6 }' | sort >"$tmp/deb.files"
(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort) >"$tmp/prefix.files"
diff "$tmp/prefix.files" "$tmp/deb.files" >&2 || fail "the package and cmake --install hold different files"

# The package's run-time dependencies can be met here: apt-get works out an install of
# it without doing it (and without taking apt's lock, which a run beside may hold).
apt-get -s -o Debug::NoLocking=1 --no-install-recommends install "$deb" >"$tmp/simulate.log" 2>&1 ||
  { cat "$tmp/simulate.log" >&2; fail "apt-get cannot install $(basename "$deb") here"; }
# Nothing runs when it is installed or removed: its tree is all there is to it.
for script in preinst postinst prerm postrm config triggers; do
  if dpkg-deb --ctrl-tarfile "$deb" | tar -t 2>/dev/null | grep -qx "\./$script"; then
    fail "the package has a $script script, which its unpacked tree does not run"
  fi
done

# The tour in $2 by the installed program $1, away from the build and without a
# display: the same pictures as the build's own.
"$build/map-explorer" --tour "$tmp/built-tour" >/dev/null
check_tour() {
  local program=$1 out=$2
  (cd "$tmp" && env -u DISPLAY -u WAYLAND_DISPLAY "$program" --tour "$out" >"$out.log" 2>&1) ||
    fail "$program --tour failed: $(cat "$out.log")"
  [[ "$(ls "$out")" == "$(ls "$tmp/built-tour")" ]] || fail "$program's tour wrote other pictures"
  for p in "$tmp"/built-tour/*.png; do
    cmp -s "$p" "$out/${p##*/}" || fail "$program drew ${p##*/} otherwise"
  done
}

# The package in a root of its own.
root="$tmp/root"
dpkg-deb -x "$deb" "$root"
check_tour "$root/usr/bin/map-explorer" "$tmp/unpacked-tour"

# System-wide only when asked, one run at a time.
if ((system)); then
  lock=/var/lock/map-explorer-test-install.lock
  [[ -w /var/lock ]] || lock=/tmp/map-explorer-test-install.lock  # shared by every run, as the system is
  exec 9>>"$lock"
  if ! flock -n 9; then
    echo "test-install: waiting for another run's system-wide install check to end (it holds $lock)"
    flock -w 1200 9 || fail "the other run held $lock for 20 minutes"
  fi
  if installed; then
    fail "the package map-explorer is installed on this machine already; --system installs" \
         "and removes its own, so remove that first (apt-get remove map-explorer)"
  fi
  system_installed=1
  (cd "$(dirname "$deb")" && $sudo "${apt[@]}" install --no-install-recommends "./$(basename "$deb")") \
    >"$tmp/apt.log" 2>&1 || { cat "$tmp/apt.log" >&2; fail "apt-get install ./$(basename "$deb") failed"; }
  [[ "$(command -v map-explorer)" == /usr/bin/map-explorer ]] || fail "map-explorer is not on the PATH"
  check_tour map-explorer "$tmp/installed-tour"
  $sudo "${apt[@]}" purge map-explorer >"$tmp/purge.log" 2>&1 || { cat "$tmp/purge.log" >&2; fail "apt-get purge failed"; }
  system_installed=0
  [[ ! -e /usr/bin/map-explorer ]] || fail "removing the package left /usr/bin/map-explorer"
fi

# --- the DOS archive
scripts/build-dos.sh "$build/dos" >/dev/null
zip="$build/dos/MAPEXP.ZIP"
[[ "$(unzip -Z1 "$zip" | sort | tr '\n' ' ')" == "MAPEXP.COM README.TXT " ]] ||
  fail "MAPEXP.ZIP holds $(unzip -Z1 "$zip" | tr '\n' ' ')"
unzip -p "$zip" MAPEXP.COM | cmp -s - "$build/dos/MAPEXP.COM" || fail "MAPEXP.ZIP holds another MAPEXP.COM"
unzip -p "$zip" README.TXT >"$tmp/README.TXT"
# CR LF at the end of every line, the last one too, and plain ASCII.
if LC_ALL=C grep -qv $'\r$' "$tmp/README.TXT"; then fail "README.TXT has a line without CR LF"; fi
[[ "$(tail -c 2 "$tmp/README.TXT" | od -An -c | tr -d ' ')" == '\r\n' ]] || fail "README.TXT does not end in CR LF"
if LC_ALL=C grep -qP '[^\x00-\x7F]' "$tmp/README.TXT"; then fail "README.TXT is not plain ASCII"; fi
echo "test-install: all checks passed"
