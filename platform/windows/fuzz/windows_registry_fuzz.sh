# The registry file reader's fuzz target (./dev fuzz windows_registry_fuzz [SECONDS]): an export
# file in each format, the last bytes being a wallpaper path to write into it.
FUZZ_MAX_LEN=4096
fuzz_seeds() { # CORPUS
  printf '\x05REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"Wallpaper"="C:\\\\a.bmp"\r\n"TileWallpaper"="0"\r\n\r\n[HKEY_CURRENT_USER\\Software\\Velt]\r\n"Dir"=hex:41,42\r\n"N"=dword:00000010\r\na.bmp' >"$1/regedit4"
  printf '\x05\xff\xfeW\x00i\x00n\x00d\x00o\x00w\x00s\x00 \x00R\x00e\x00g\x00i\x00s\x00t\x00r\x00y\x00 \x00E\x00d\x00i\x00t\x00o\x00r\x00 \x00V\x00e\x00r\x00s\x00i\x00o\x00n\x00 \x005\x00.\x000\x000\x00\r\x00\n\x00b.jpg' >"$1/utf16"
}
