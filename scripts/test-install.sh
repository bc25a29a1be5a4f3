#!/usr/bin/env bash
# The program installed like any other. `cmake --install` into a fresh prefix leaves the
# executable, a manual page that renders without warnings and names every option, a
# valid desktop entry with its icons, the README and the docs. The Debian package holds
# the same files and names its run-time packages; it installs with apt-get, and the
# installed map-explorer runs the tour, with the fonts, to the same pictures as the
# build's own; then the package is removed again (also when a check fails). Last, the
# DOS archive holds MAPEXP.COM and a README.TXT in DOS form.
# Installs what it needs; as root (CI) or through sudo. The CMake build folder is
# build/ (or $MAPX_BUILD_DIR), built here when needed.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath -m "${MAPX_BUILD_DIR:-build}")"

scripts/setup-deps.sh --package

fail() { echo "test-install: $*" >&2; exit 1; }
sudo=""
[[ $(id -u) -eq 0 ]] || sudo=sudo
apt=(env DEBIAN_FRONTEND=noninteractive apt-get -y -o DPkg::Lock::Timeout=600)
installed() { dpkg-query -W -f='${Status}' map-explorer 2>/dev/null | grep -q "install ok installed"; }
if installed; then
  fail "the package map-explorer is installed on this machine already; this test installs" \
       "and removes its own, so remove that first (apt-get remove map-explorer)"
fi

tmp="$(mktemp -d)"
cleanup() {
  if installed && ! $sudo "${apt[@]}" purge map-explorer >"$tmp/purge.log" 2>&1; then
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

(cd "$(dirname "$deb")" && $sudo "${apt[@]}" install --no-install-recommends "./$(basename "$deb")") \
  >"$tmp/apt.log" 2>&1 || { cat "$tmp/apt.log" >&2; fail "apt-get install ./$(basename "$deb") failed"; }
[[ "$(command -v map-explorer)" == /usr/bin/map-explorer ]] || fail "map-explorer is not on the PATH"
# Away from the build, without a display: the installed program alone.
(cd "$tmp" && env -u DISPLAY -u WAYLAND_DISPLAY map-explorer --tour installed-tour >tour.log 2>&1) ||
  fail "the installed map-explorer --tour failed: $(cat "$tmp/tour.log")"
"$build/map-explorer" --tour "$tmp/built-tour" >/dev/null
[[ "$(ls "$tmp/installed-tour")" == "$(ls "$tmp/built-tour")" ]] || fail "the tours wrote different pictures"
for p in "$tmp"/built-tour/*.png; do
  cmp -s "$p" "$tmp/installed-tour/${p##*/}" || fail "the installed program drew ${p##*/} otherwise"
done
$sudo "${apt[@]}" purge map-explorer >"$tmp/purge.log" 2>&1 || { cat "$tmp/purge.log" >&2; fail "apt-get purge failed"; }
[[ ! -e /usr/bin/map-explorer ]] || fail "removing the package left /usr/bin/map-explorer"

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
