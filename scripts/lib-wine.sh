# Helpers for Wine: a fresh prefix for the Windows edition. Sourced by
# lib.sh.

# wine_prefix DIR: makes DIR a fresh 64-bit Wine prefix for the Windows
# edition and exports what wine needs to use it (WINEPREFIX and friends;
# wine is /usr/lib/wine/wine64). Wine has no Japanese font of its own: it gets
# the IPA Gothic font, "Yu Gothic UI" (the word window's family) falls back
# to it, and so do Wine's own UI fonts.
wine=/usr/lib/wine/wine64
wine_prefix() {
  export WINEPREFIX="$1" WINEARCH=win64 WINEDEBUG=-all LANG=C.UTF-8
  # Wine makes its server's folder (wine-XXXXXX) in TMPDIR and leaves it
  # after the server ends: beside the prefix, it goes with the caller's
  # scratch folder.
  export TMPDIR="$1-tmp"
  mkdir -p "$TMPDIR"
  chmod 700 "$TMPDIR"
  # No Mono or Gecko prompts; and no menu builder, which would put the
  # prefix's shortcuts and icons in the user's own menus (~/.local/share).
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  "$wine" wineboot -i >/dev/null 2>&1 || true
  /usr/lib/wine/wineserver -w
  local fonts="$WINEPREFIX/drive_c/windows/Fonts" face
  mkdir -p "$fonts"
  cp /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf "$fonts/"
  local subst='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
  local link='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
  "$wine" reg add "$subst" /v "Yu Gothic UI" /t REG_SZ /d "IPAGothic" /f >/dev/null 2>&1
  for face in "MS Shell Dlg" "MS Shell Dlg 2" "Tahoma"; do
    "$wine" reg add "$link" /v "$face" /t REG_MULTI_SZ /d "ipag.ttf,IPAGothic" /f >/dev/null 2>&1
  done
  /usr/lib/wine/wineserver -w
}
