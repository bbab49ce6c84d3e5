# The zip reader's fuzz target (./dev fuzz zip_reader_fuzz [SECONDS]), starting from archives
# that Info-ZIP and Python's zipfile write.
FUZZ_PACKAGES=(zip python3)
FUZZ_MAX_LEN=16384
fuzz_seeds() { # CORPUS
  local work
  work=$(mktemp -d)
  mkdir -p "$work/in/sub"
  printf 'VELT dane\r\n' >"$work/in/a.txt"
  printf 'dane dane %.0s' {1..400} >"$work/in/sub/b.dat"
  (cd "$work/in" && zip -q -r "$1/infozip.zip" . && zip -q -0 "$1/stored.zip" a.txt)
  python3 - "$1" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1] + "/python.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("ł/ą.txt", "zażółć")
    z.writestr("empty/", "")
    z.writestr("x.bin", bytes(range(256)) * 4)
PY
  rm -r "$work"
}
