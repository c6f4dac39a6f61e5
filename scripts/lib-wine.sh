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
  # Debian's wine keeps its server's folder (wine-XXXXXX, named in the
  # prefix's file "wineserver") in TMPDIR, and leaves it after the server
  # ends: removed when the caller ends. TMPDIR is unset, not moved: Debian
  # 13's wine aborts at its first start ("free(): invalid pointer") when
  # TMPDIR is set.
  unset TMPDIR
  at_exit "remove_wine_server_folder $(printf %q "$1")"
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

# remove_wine_server_folder PREFIX: the server's folder that Wine named in
# PREFIX, once the caller is done with it.
remove_wine_server_folder() {
  local name
  name=$(cat "$1/wineserver" 2>/dev/null) || return 0
  case $name in
    wine-* ) [[ $name == */* ]] || rm -rf "/tmp/$name" ;;
  esac
}
