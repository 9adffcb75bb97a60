#!/usr/bin/env bash
# debian_sources_test.sh SCRIPT FOLDER: the deb-src entries cmake/debian_sources.sh would add for
# apt configurations written here, in both forms apt reads, compared whole with what they must be.
set -euo pipefail
script=$1
folder=$2
rm -rf "$folder"
status=0

# check NAME: the script's entries for $folder/NAME/etc against $folder/NAME/expected.
check() {
  local name=$1
  if ! TITLEKIT_APT_ETC=$folder/$name/etc "$script" --deb-src-entries >"$folder/$name/actual"; then
    echo "$name: the script failed" >&2
    status=1
  elif ! diff -u "$folder/$name/expected" "$folder/$name/actual" >&2; then
    echo "$name: not the entries expected" >&2
    status=1
  fi
}

header="# Debian's source packages, for cmake/debian_sources.sh: the machine's Debian entries."

# The classic one-line form, over two files: options, comments, a deb line that has its deb-src
# line already, and another vendor's repository, which must not be copied (it may have no
# sources, and apt-get update would then fail).
mkdir -p "$folder/classic/etc/sources.list.d"
cat >"$folder/classic/etc/sources.list" <<'LIST'
# The main archive
deb http://ftp.de.debian.org/debian bookworm main contrib
deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://mirror.example/debian-security bookworm-security main  # security
deb-src http://ftp.de.debian.org/debian bookworm main
deb https://packages.vendor.example/apt stable main
LIST
cat >"$folder/classic/etc/sources.list.d/updates.list" <<'LIST'
deb http://ftp.de.debian.org/debian bookworm-updates main
LIST
# Not a name apt reads.
echo 'deb http://deb.debian.org/debian sid main' \
  >"$folder/classic/etc/sources.list.d/sid.list.disabled"
# bookworm has its deb-src line already.
cat >"$folder/classic/expected" <<LIST
$header

Types: deb-src
URIs: http://mirror.example/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://ftp.de.debian.org/debian
Suites: bookworm-updates
Components: main
LIST
check classic

# The deb822 form: several suites and components, a disabled stanza, comments, a stanza that
# already has deb-src, and another vendor's repository.
mkdir -p "$folder/deb822/etc/sources.list.d"
cat >"$folder/deb822/etc/sources.list.d/debian.sources" <<'LIST'
Types: deb
# a comment inside the stanza
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main non-free-firmware
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://deb.debian.org/debian
Suites: trixie
Components: main
Enabled: no

Types: deb deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
LIST
cat >"$folder/deb822/etc/sources.list.d/vendor.sources" <<'LIST'
Types: deb
URIs: https://vendor.example/apt
Suites: stable
Components: main
Signed-By: /usr/share/keyrings/vendor.gpg
LIST
# The security stanza has deb-src already.
cat >"$folder/deb822/expected" <<LIST
$header

Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main non-free-firmware
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
LIST
check deb822

exit "$status"
