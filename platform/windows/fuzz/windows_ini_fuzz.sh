# The profile reader and writer's fuzz target (./dev fuzz windows_ini_fuzz [SECONDS]): a key to
# write (three length bytes, section, key, value) and the file, in each line-end and encoding.
FUZZ_MAX_LEN=4096
fuzz_seeds() { # CORPUS
  printf '\x03\x02\x05ErrorNrMsg=x[Error]\r\nNr=5\r\nMsg=ok\r\n' >"$1/crlf"
  printf '\x03\x02\x05ErrorNrMsg=x[Error]\nNr=5\nMsg=ok' >"$1/lf"
  printf '\x03\x02\x05ErrorNrMsg=x[Error]\r\nNr=5\r' >"$1/cr"
  printf '\x03\x02\x04Eksport_TRNNrTRN1\xff\xfe[\x00E\x00]\x00\r\x00\n\x00a\x00=\x001\x00\r\x00\n\x00' >"$1/utf16"
  printf '\x01\x01\x01abc; comment\n[a]\nb = c \n[A]\nb=d\n' >"$1/dup"
}
