#!/usr/bin/env bash
# Builds the .deb with scripts/package-linux from this build, checks its
# control fields, unpacks it into a scratch root and runs the unpacked
# program there on a virtual display (scratch HOME and APPDATA) until its
# word window is up, then asks it to end and expects status 0. Last, lintian
# must find no errors; its warnings are printed.
# Usage: deb_package.sh BUILD_DIR SOURCE_DIR WORK_DIR
set -euo pipefail
build=$1 src=$2 work=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "$0")/on_display.sh"

rm -rf "$work"
mkdir -p "$work/home" "$work/appdata" "$work/runtime" "$work/root"
chmod 700 "$work/runtime"

# ---- build it
"$src/scripts/package-linux" "$build" "$work/dist" >"$work/package.log" 2>&1 ||
  { cat "$work/package.log" >&2; fail "scripts/package-linux failed"; }
version=$(cat "$build/version.txt")
deb="$work/dist/lumivale_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $deb: $(ls "$work/dist")"

# ---- its fields
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = lumivale ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Architecture)" = amd64 ] || fail "Architecture is '$(field Architecture)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ "$(field Recommends)" = "fonts-ipafont-gothic | fonts-noto-cjk" ] ||
  fail "Recommends is '$(field Recommends)'"
depends=$(field Depends)
# Split into package names; the version constraints do not matter here.
names=$(tr ',' '\n' <<<"$depends" | sed 's/(.*)//; s/^ *//; s/ *$//')
# What the program loads at run time past the linker, and what the linker
# sees (found by dpkg-shlibdeps, so the Qt and C++ libraries are there).
for need in libcurl4 xdg-utils libc6 libstdc++6 libqt6widgets6 libqt6gui6 libqt6core6; do
  grep -qxF "$need" <<<"$names" || fail "Depends lacks $need: $depends"
done
# CURLOPT_PROTOCOLS_STR needs libcurl 7.85.
grep -qF "libcurl4 (>= 7.85.0)" <<<"$depends" || fail "Depends does not ask for libcurl4 (>= 7.85.0): $depends"
dpkg-deb -I "$deb" >"$work/info.txt"
grep -q '^ Description: ' "$work/info.txt" || fail "no Description"
[ "$(grep -c '^  ' "$work/info.txt")" -ge 1 ] || fail "the Description has no long text"

# ---- what it installs
dpkg-deb -x "$deb" "$work/root"
r="$work/root"
[ -x "$r/usr/bin/lumivale" ] || fail "no usr/bin/lumivale"
file "$r/usr/bin/lumivale" | grep -q ', stripped' || fail "the program is not stripped"
cmp "$build/words.json" "$r/usr/share/lumivale/words.json" || fail "the packaged words.json is not the built one"
[ -s "$r/usr/share/icons/hicolor/scalable/apps/lumivale.svg" ] || fail "no icon"
desktop="$r/usr/share/applications/lumivale.desktop"
desktop-file-validate "$desktop" || fail "the desktop entry does not validate"
grep -qxF "Exec=/usr/bin/lumivale" "$desktop" || fail "the desktop entry does not start /usr/bin/lumivale"
grep -qxF "X-Lumivale-Version=$version" "$desktop" || fail "the desktop entry does not carry version $version"
[ -s "$r/usr/share/doc/lumivale/copyright" ] || fail "no copyright file"
zcat "$r/usr/share/doc/lumivale/changelog.gz" | head -n 1 | grep -qF "lumivale ($version)" ||
  fail "the changelog's last entry is not version $version"
# Nothing outside /usr; nothing owned by the builder.
[ "$(ls "$r")" = usr ] || fail "the package installs outside /usr: $(ls "$r")"
dpkg-deb -c "$deb" | awk '$2 != "root/root" { bad = 1; print } END { exit bad }' >&2 ||
  fail "files not owned by root"

# Debian's hardening: PIE, stack protection, fortified functions, relro and
# immediate binding. Debian 12's hardening flags hold no control-flow
# protection (-fcf-protection), which hardening-check asks for by default.
hardening-check --nocfprotection "$r/usr/bin/lumivale" >"$work/hardening.txt" 2>&1 ||
  { cat "$work/hardening.txt" >&2; fail "hardening-check finds the program unhardened"; }

# ---- run the unpacked program
run_on_display "$work" "$work" strace -f -e trace=openat -o "$work/trace" "$r/usr/bin/lumivale"
expect_ended_zero "$work" unpacked
grep -E "openat\(AT_FDCWD, \"$r/usr/share/lumivale/words.json\", [^)]*\) = [0-9]+" "$work/trace" >/dev/null ||
  fail "the unpacked program did not open its packaged words.json"

# ---- lintian
lintian --fail-on error --display-info --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1 ||
  { cat "$work/lintian.txt" >&2; fail "lintian reports errors"; }
! grep -E ' hardening-' "$work/lintian.txt" >&2 || fail "lintian finds the program unhardened"
echo "lintian on $(basename "$deb"):"
sed 's/^/  /' "$work/lintian.txt"
echo "$(basename "$deb"): fields, layout and lintian fine; the unpacked program came up and ended with status 0"
