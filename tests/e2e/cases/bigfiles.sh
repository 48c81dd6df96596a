# End-to-end cases of files at the limits of the disk and of memory: a write
# that runs out of disk space, and a file of 256 MiB. Sourced by run.sh.

# A full disk: a small tmpfs, mapped as drive M: in the prefix, is filled so
# that the backup still fits but the longer new text does not. Wine's WriteFile
# then succeeds with fewer bytes written than asked. The file must come back
# whole: restored on the spot without StopOnError, by rollback with it.
case_full_disk() {
  local disk="$T/disk"
  mkdir -p "$disk"
  # CI runs as root, where mounting works; a refused mount fails the case.
  if ! mount -t tmpfs -o size=1m tmpfs "$disk"; then
    fail "a small tmpfs can be mounted for the full disk (run as root)"
    return
  fi
  # shellcheck disable=SC2064  # the folder is fixed now; the trap outlives this function
  trap "umount '$disk' 2>/dev/null" EXIT
  full_disk_install go 1 "$disk"
  full_disk_install stop 17 "$disk"
  check "the tmpfs is unmounted" umount "$disk"
  check "no custom action crashed" no_crash "$T/stderr"
}

# One installation onto the nearly full disk: $1 names the package, $2 the
# set's options, $3 the mounted folder.
full_disk_install() {
  local name="$1" options="$2" disk="$3"
  local p="$T/prefix-$name" log="$T/$name.log" rc=0 data="$disk/data" free
  build_small "disk-$name" "Big${t}Main${t}big.txt${t}${t}DISKDIR${t}$options" \
    "Big${t}1${t}@@HOST@@${t}srv01.example.com.long${t}0${t}" || { fail "package builds"; return; }
  copy_prefix "$pristine" "$p"
  ln -s "$disk" "$p/dosdevices/m:"
  rm -rf "${disk:?}"/*
  mkdir -p "$data"
  # 240000 bytes that the rule makes 380000.
  awk 'BEGIN { for (i = 0; i < 10000; i++) printf "entry %05d = @@HOST@@\r\n", i }' >"$data/big.txt"
  cp "$data/big.txt" "$T/big.orig"
  # Leave 300 KiB: room for the backup, and after the truncation for 300 KiB
  # of the new text, but not for all of it.
  free="$(df -B1 --output=avail "$disk" | tail -n 1 | tr -d ' ')"
  head -c "$((free - 300 * 1024))" /dev/zero >"$disk/filler"
  msiexec_in "$p" /i "$work/packages/disk-$name.msi" /qn /l*v "$log" 'DISKDIR=M:\data\' || rc=$?
  if [ "$options" = 17 ]; then
    check "$name: with StopOnError the install fails" exit_is_not "$rc" 0
  else
    check "$name: without StopOnError the install exits 0" exit_is "$rc" 0
  fi
  check "$name: log: 4116 names the file" log_has "$log" \
    'The new text could not be written to the file M:\\data\\big\.txt\.'
  check "$name: big.txt is whole, byte for byte" same_bytes "$data/big.txt" "$T/big.orig"
  check "$name: no backup is left" no_backups_but "$data"
  check "$name: no record is left" no_record "$p" "$(product_code "$work/packages/disk-$name.msi")"
}

# A 256 MB UTF-8 file (MB = 10^6 bytes) with a literal rule that matches on
# every fourth line and makes the text grow: the 32-bit DLL reads it, replaces
# the token and writes it back, within the memory of a 32-bit process. Its
# text takes 512 MB, too much to be held twice; the rule's result goes to the
# file as it is made.
case_big_file() {
  local p="$T/prefix" log="$T/install.log" rc=0 dir blocks
  build_small big "Big${t}Main${t}big.txt${t}${t}BIGDIR${t}1" \
    "Big${t}1${t}@@HOST@@${t}srv01.example.com${t}0${t}" || { fail "package builds"; return; }
  copy_prefix "$pristine" "$p"
  dir="$(host_path "$p" 'C:\big')"
  mkdir -p "$dir"
  # A block of four lines, the first with UTF-8 letters (so that the file is
  # told from ANSI) and the token, repeated to 256 MB.
  local block expected
  block="$(printf 'entry = caf\xc3\xa9 au lait, d\xc3\xa9j\xc3\xa0 vu, host @@HOST@@ on port 8080\r\nplain line of text with nothing to replace in it at all.....\r\nanother plain line of text, nothing to replace here either..\r\nthe last of four lines, closing the block of sixty-four b.\r\n')"
  blocks=$((256000000 / 246))
  expected="${block//@@HOST@@/srv01.example.com}"
  { printf '\xef\xbb\xbf'; yes "$block" | head -n "$((blocks * 4))"; } >"$dir/big.txt"
  { printf '\xef\xbb\xbf'; yes "$expected" | head -n "$((blocks * 4))"; } | sha256sum >"$T/expected.sum"
  msiexec_in "$p" /i "$work/packages/big.msi" /qn /l*v "$log" 'BIGDIR=C:\big\' || rc=$?
  check "install exits 0" exit_is "$rc" 0
  check "log: no Morvane error" log_lacks "$log" 'could not be|not a valid file name'
  check "big.txt holds every replacement, byte for byte (by checksum)" \
    cmp -s <(sha256sum <"$dir/big.txt") "$T/expected.sum"
  check "no backup is left" no_backups_but "$dir"
  check "no record is left" no_record "$p" "$(product_code "$work/packages/big.msi")"
  check "no custom action crashed" no_crash "$T/stderr"
}

# A file too large for any rule: 4 GiB, past what a 32-bit size can tell,
# even for a plain rule that goes through it a piece at a time. The update
# reports it as too large (4142), never as unreadable or skipped unseen, and
# leaves it alone; StopOnError then fails the installation. The file is
# sparse past its first line, so it takes no disk space.
case_too_large_file() {
  local name options p log rc dir
  for name in go stop; do
    options=1
    [ "$name" = stop ] && options=17
    build_small "huge-$name" "Huge${t}Main${t}huge.txt${t}${t}HUGEDIR${t}$options" \
      "Huge${t}1${t}@@HOST@@${t}srv01${t}0${t}" || { fail "package builds"; return; }
    p="$T/prefix-$name" log="$T/$name.log" rc=0
    copy_prefix "$pristine" "$p"
    dir="$(host_path "$p" 'C:\huge')"
    mkdir -p "$dir"
    printf 'host = @@HOST@@\r\n' >"$dir/huge.txt"
    truncate -s 4294967296 "$dir/huge.txt"
    msiexec_in "$p" /i "$work/packages/huge-$name.msi" /qn /l*v "$log" 'HUGEDIR=C:\huge\' || rc=$?
    if [ "$name" = stop ]; then
      check "$name: with StopOnError the install fails" exit_is_not "$rc" 0
    else
      check "$name: without StopOnError the install exits 0" exit_is "$rc" 0
    fi
    # Readable, but its text is more than the process can hold: 4142, not
    # the 4112 of an unreadable file.
    check "$name: log: 4142 names the file" log_has "$log" \
      'The file C:\\huge\\huge\.txt is too large for the memory the installation can use, so its text was not updated\.'
    check "$name: the file is as it was" test "$(stat -c %s "$dir/huge.txt")" = 4294967296 -a \
      "$(du -k "$dir/huge.txt" | cut -f1)" -lt 1024
    check "$name: no backup is made" no_backups_but "$dir"
    check "$name: no record is left" no_record "$p" "$(product_code "$work/packages/huge-$name.msi")"
  done
  check "no custom action crashed" no_crash "$T/stderr"
}

all_cases+=(full_disk big_file too_large_file)
