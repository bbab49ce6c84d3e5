# The LZ expander's fuzz target (./dev fuzz windows_lz_fuzz [SECONDS]), starting from files that
# Debian's mscompress writes.
FUZZ_PACKAGES=(mscompress)
FUZZ_MAX_LEN=8192
fuzz_seeds() { # CORPUS
  local work
  work=$(mktemp -d)
  printf 'plain text, no header' >"$1/plain"
  head -c 3000 /dev/urandom >"$work/random.dat" || true
  printf 'VELT dane dane dane %.0s' {1..250} >"$work/text.dat"
  : >"$work/empty.dat"
  (cd "$work" && mscompress random.dat text.dat empty.dat)
  cp "$work"/*_ "$1/"
  rm -r "$work"
}
