#!/usr/bin/env bash
# Builds the .deb with scripts/package-linux from this build, checks its
# control fields, unpacks it into a scratch root and runs the unpacked
# program there on a virtual display (scratch HOME and APPDATA) until its
# word window is up, then asks it to end and expects status 0. It validates
# the AppStream metainfo (with its homepage), the PNG icons and the
# manual's FILES, and checks in a scratch dpkg root that an edited
# /etc/lumivale/words.json survives an upgrade. Last, lintian must find no
# errors; its warnings are printed.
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
# Debian 13 renamed the libraries whose interface holds a 64-bit time_t
# (libqt6core6t64): either name will do.
for need in libcurl4 xdg-utils libc6 libstdc++6 libqt6widgets6 libqt6gui6 libqt6core6; do
  grep -qxE "${need//+/\\+}(t64)?" <<<"$names" || fail "Depends lacks $need: $depends"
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
cmp "$build/words.json" "$r/etc/lumivale/words.json" || fail "the packaged words.json is not the built one"
# The list is a configuration file; the program's place for it links there.
[ "$(readlink "$r/usr/share/lumivale/words.json")" = /etc/lumivale/words.json ] ||
  fail "usr/share/lumivale/words.json is not a link to /etc/lumivale/words.json"
[ "$(dpkg-deb -I "$deb" conffiles)" = /etc/lumivale/words.json ] ||
  fail "the conffiles are '$(dpkg-deb -I "$deb" conffiles 2>&1)'"
metainfo="$r/usr/share/metainfo/org.example.lumivale.metainfo.xml"
[ -f "$metainfo" ] || fail "no AppStream metainfo"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.txt" 2>&1 ||
  { cat "$work/appstream.txt" >&2; fail "appstreamcli does not validate the metainfo"; }
grep -qF '<launchable type="desktop-id">lumivale.desktop</launchable>' "$metainfo" ||
  fail "the metainfo does not launch lumivale.desktop"
grep -qF "<release version=\"$version\"" "$metainfo" || fail "the metainfo's release is not $version"
grep -qF "<url type=\"homepage\">$(cat "$build/homepage.txt")</url>" "$metainfo" ||
  fail "the metainfo names no homepage url"
[ -s "$r/usr/share/icons/hicolor/scalable/apps/lumivale.svg" ] || fail "no icon"
# PNG sizes for panels and menus that take no SVG, each as large as its folder says.
for size in 16 22 24 32 48 64 128 256; do
  png="$r/usr/share/icons/hicolor/${size}x${size}/apps/lumivale.png"
  file "$png" | grep -qF "PNG image data, $size x $size," || fail "no ${size}x${size} PNG icon: $(file "$png")"
done
# The manual's FILES names the list a user edits.
zcat "$r/usr/share/man/man1/lumivale.1.gz" | sed -n '/^\.SH FILES/,/^\.SH [^F]/p' | grep -qxF '.I /etc/lumivale/words.json' ||
  fail "the manual's FILES does not name /etc/lumivale/words.json"
desktop="$r/usr/share/applications/lumivale.desktop"
desktop-file-validate "$desktop" || fail "the desktop entry does not validate"
grep -qxF "Exec=/usr/bin/lumivale" "$desktop" || fail "the desktop entry does not start /usr/bin/lumivale"
grep -qxF "X-Lumivale-Version=$version" "$desktop" || fail "the desktop entry does not carry version $version"
[ -s "$r/usr/share/doc/lumivale/copyright" ] || fail "no copyright file"
zcat "$r/usr/share/doc/lumivale/changelog.gz" | head -n 1 | grep -qF "lumivale ($version)" ||
  fail "the changelog's last entry is not version $version"
# Nothing outside /usr but the list in /etc; nothing owned by the builder.
[ "$(ls "$r" | tr '\n' ' ')" = "etc usr " ] || fail "the package installs outside /usr and /etc: $(ls "$r")"
[ "$(cd "$r/etc" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')" = "./lumivale ./lumivale/words.json " ] ||
  fail "the package installs more in /etc: $(cd "$r/etc" && find .)"
dpkg-deb -c "$deb" | awk '$2 != "root/root" { bad = 1; print } END { exit bad }' >&2 ||
  fail "files not owned by root"

# Debian's hardening: PIE, stack protection, fortified functions, relro and
# immediate binding. Debian 12's hardening flags hold no control-flow
# protection (-fcf-protection), which hardening-check asks for by default;
# Debian 13's hardening-check also asks for branch protection, which only an
# AArch64 program can have, and has an option to leave it out.
checks=(--nocfprotection)
# (Its --help ends with status 1.)
help=$(hardening-check --help 2>&1 || true)
[[ $help != *--nobranchprotection* ]] || checks+=(--nobranchprotection)
hardening-check "${checks[@]}" "$r/usr/bin/lumivale" >"$work/hardening.txt" 2>&1 ||
  { cat "$work/hardening.txt" >&2; fail "hardening-check finds the program unhardened"; }
# The layer-shell module calls no libc function whose size the compiler
# cannot already prove (poll on one pollfd, memmove): fortify has nothing to
# replace there, and lintian's note on it says so. The rest holds for it too.
module=$(find "$r/usr/lib" -name lumivale-wayland.so)
[ -n "$module" ] || fail "no layer-shell module in usr/lib"
hardening-check "${checks[@]}" --nofortify "$module" >"$work/hardening.txt" 2>&1 ||
  { cat "$work/hardening.txt" >&2; fail "hardening-check finds the layer-shell module unhardened"; }

# ---- run the unpacked program
# The link names the system's /etc: in the scratch root it is pointed at the
# unpacked one, so that the program reads the packaged list through it.
ln -sfn ../../../etc/lumivale/words.json "$r/usr/share/lumivale/words.json"
run_on_display "$work" "$work" strace -f -e trace=openat -o "$work/trace" "$r/usr/bin/lumivale"
expect_ended_zero "$work" unpacked
grep -E "openat\(AT_FDCWD, \"$r/usr/share/lumivale/words.json\", [^)]*\) = [0-9]+" "$work/trace" >/dev/null ||
  fail "the unpacked program did not open its packaged words.json"

# ---- an edited list survives an upgrade
# dpkg in a root of its own: the package installed, its list edited, then a
# newer package (the same one repacked with a higher version and another
# list) installed over it, as apt would without asking.
dr="$work/dpkg-root"
mkdir -p "$dr/var/lib/dpkg/info" "$dr/var/lib/dpkg/updates"
: >"$dr/var/lib/dpkg/status"
# dpkg looks for ldconfig and start-stop-daemon in PATH, which for a user
# other than root holds no sbin folder.
dpkg_here() {
  PATH="$PATH:/usr/local/sbin:/usr/sbin:/sbin" \
    dpkg --root="$dr" --force-depends --force-not-root --force-confdef --force-confold "$@"
}
dpkg_here -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg could not install the package"; }
newer="$work/newer"
dpkg-deb -R "$deb" "$newer"
sed -i "s/^Version: .*/Version: $version+1/" "$newer/DEBIAN/control"
printf '{"words":[{"word":"新版","url":"https://example.org/n"}],"gasUrl":""}\n' >"$newer/etc/lumivale/words.json"
(cd "$newer" && find etc usr -type f | LC_ALL=C sort | xargs md5sum >DEBIAN/md5sums)
dpkg-deb --root-owner-group -b "$newer" "$work/newer.deb" >/dev/null
edited='{"words":[{"word":"編集","url":"https://example.org/e"}],"gasUrl":"https://words.example.net/list"}'
printf '%s\n' "$edited" >"$dr/etc/lumivale/words.json"
dpkg_here -i "$work/newer.deb" >>"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log" >&2; fail "dpkg could not install the newer package"; }
[ "$(dpkg-query --admindir="$dr/var/lib/dpkg" -W -f='${Version}' lumivale)" = "$version+1" ] ||
  fail "the newer package is not installed"
[ "$(cat "$dr/etc/lumivale/words.json")" = "$edited" ] || fail "the edited words.json was not kept"
cmp "$newer/etc/lumivale/words.json" "$dr/etc/lumivale/words.json.dpkg-dist" ||
  fail "the newer list is not beside the edited one"
[ "$(readlink "$dr/usr/share/lumivale/words.json")" = /etc/lumivale/words.json ] ||
  fail "the program's place no longer links to the list"
echo "an edited /etc/lumivale/words.json kept across an upgrade, the newer one beside it (.dpkg-dist)"

# ---- lintian
# lintian keeps its ELF index in TMPDIR (mldbm-elf-*) and leaves it there.
mkdir -p "$work/tmp"
TMPDIR="$work/tmp" lintian --fail-on error --display-info --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1 ||
  { cat "$work/lintian.txt" >&2; fail "lintian reports errors"; }
! grep -E ' hardening-' "$work/lintian.txt" | grep -vF 'hardening-no-fortify-functions [usr/lib/x86_64-linux-gnu/lumivale/lumivale-wayland.so]' >&2 ||
  fail "lintian finds the program unhardened"
echo "lintian on $(basename "$deb"):"
sed 's/^/  /' "$work/lintian.txt"
echo "$(basename "$deb"): fields, layout and lintian fine; the unpacked program came up and ended with status 0"
