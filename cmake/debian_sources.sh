#!/usr/bin/env bash
# debian_sources.sh PACKAGE[=VERSION] DEST_DIR
#
# Unpacks Debian's source package PACKAGE (with Debian's patches applied) into DEST_DIR and prints
# the unpacked folder's absolute path, and nothing else, on standard output.
#
# - The version is VERSION when given; otherwise the version of this machine's installed binary
#   packages built from PACKAGE (so that libpng1.6's sources are those of the installed
#   libpng-dev); otherwise apt's newest.
# - An unpacked tree from an earlier run is reused: nothing is fetched twice.
# - When apt knows no sources for PACKAGE, a deb-src entry is added beside every Debian deb entry
#   of this machine (the same URIs, suites and components, deb822 .sources and classic one-line
#   lists alike), as /etc/apt/sources.list.d/titlekit-deb-src.sources, and `apt-get update` runs.
#   Only that step needs root. `debian_sources.sh --deb-src-entries` prints those entries.
#
# Several builds may ask for the same sources at once: the unpacking into DEST_DIR and the change
# of apt's lists each run under a lock.
set -euo pipefail

say() { echo "debian_sources.sh: $*" >&2; }
fail() {
  say "$*"
  exit 1
}

# apt's configuration folder; another one only for this script's own tests.
apt_etc=${TITLEKIT_APT_ETC:-/etc/apt}

# The Debian deb entries of this machine, one a line: URI, suites, components and the key's file
# (or "-"). Only files apt itself reads count, and only the Debian archive's entries: a deb-src
# line for another vendor's repository (which may have no sources) would break apt-get update.
debian_entries() {
  local file
  shopt -s nullglob
  # deb [options] URI SUITE COMPONENT..., less those a deb-src line already gives sources for.
  for file in "$apt_etc"/sources.list "$apt_etc"/sources.list.d/*.list; do
    if [ -f "$file" ]; then sed -e 's/#.*//' "$file"; fi
  done | awk '
    $1 == "deb" || $1 == "deb-src" {
      i = 2; key = "-"
      if ($i ~ /^\[/) {
        while (i <= NF) {
          if ($i ~ /^\[?signed-by=/) { key = $i; sub(/^\[?signed-by=/, "", key); sub(/\]$/, "", key) }
          if ($i ~ /\]$/) { i++; break }
          i++
        }
      }
      uri = $i; suite = $(i + 1); comps = ""
      for (j = i + 2; j <= NF; j++) comps = comps (comps == "" ? "" : " ") $j
      if ($1 == "deb-src") { has_sources[uri " " suite] = 1; next }
      entries[++count] = uri "\t" suite "\t" comps "\t" key
      names[count] = uri " " suite
    }
    END { for (n = 1; n <= count; n++) if (!(names[n] in has_sources)) print entries[n] }'
  for file in "$apt_etc"/sources.list.d/*.sources; do
    [ "$(basename "$file")" = titlekit-deb-src.sources ] && continue
    # Stanzas are separated by blank lines; a field may continue on indented lines.
    awk '
      function flush() {
        # A stanza whose types have deb-src already gives its sources.
        if (types ~ /(^| )deb( |$)/ && types !~ /deb-src/ && tolower(enabled) != "no")
          print uris "\t" suites "\t" comps "\t" (key == "" ? "-" : key)
        types = uris = suites = comps = key = enabled = ""
      }
      /^#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^[ \t]/ { next }
      {
        field = tolower($1); sub(/:$/, "", field)
        value = $0; sub(/^[^:]*:[ \t]*/, "", value)
        if (field == "types") types = value
        else if (field == "uris") uris = value
        else if (field == "suites") suites = value
        else if (field == "components") comps = value
        else if (field == "signed-by") key = value
        else if (field == "enabled") enabled = value
      }
      END { flush() }' "$file"
  done
}

# The deb-src entries to add: one beside each Debian deb entry.
source_entries() {
  local uri suites comps key
  echo "# Debian's source packages, for cmake/debian_sources.sh: the machine's Debian entries."
  while IFS=$'\t' read -r uri suites comps key; do
    case "$key $uri" in
      *debian-archive-keyring* | *debian.org* | */debian | */debian/ | */debian-security | */debian-security/) ;;
      *) continue ;;
    esac
    echo
    echo "Types: deb-src"
    echo "URIs: $uri"
    echo "Suites: $suites"
    echo "Components: $comps"
    [ "$key" = - ] || echo "Signed-By: $key"
  done < <(debian_entries)
}

add_source_entries() {
  local list=$apt_etc/sources.list.d/titlekit-deb-src.sources wanted
  wanted=$(source_entries)
  if ! grep -q '^Types:' <<<"$wanted"; then
    say "every Debian deb entry in $apt_etc has its deb-src entry already"
    return 1
  fi
  if [ ! -f "$list" ] || [ "$(cat "$list")" != "$wanted" ]; then
    [ "$(id -u)" -eq 0 ] || fail "apt knows no sources for $package; adding $list needs root"
    say "adding $list"
    printf '%s\n' "$wanted" >"$list.new"
    mv "$list.new" "$list"
    return 0
  fi
  return 1
}

# --deb-src-entries: print the entries that would be added, and nothing else.
if [ "${1:-}" = --deb-src-entries ]; then
  source_entries
  exit 0
fi

if [ $# -ne 2 ]; then
  echo "usage: $0 PACKAGE[=VERSION] DEST_DIR" >&2
  exit 2
fi
package=${1%%=*}
version=
if [ "$1" != "$package" ]; then
  version=${1#*=}
fi
dest=$2

for tool in apt-get apt-cache dpkg-query flock; do
  command -v "$tool" >/dev/null 2>&1 || fail "needs $tool (a Debian system)"
done
# apt-get source unpacks with dpkg-source, from dpkg-dev.
command -v dpkg-source >/dev/null 2>&1 || fail "needs dpkg-source: apt-get install dpkg-dev"

if [ -z "$version" ]; then
  version=$(dpkg-query -W -f='${db:Status-Abbrev} ${source:Package} ${source:Version}\n' 2>/dev/null |
    awk -v p="$package" '$1 ~ /^ii/ && $2 == p && !found { print $3; found = 1 }')
fi

# apt-get source unpacks into SOURCE-UPSTREAM: no epoch, no Debian revision.
folder_for() {
  local upstream=${1#*:}
  echo "$package-${upstream%-*}"
}

mkdir -p "$dest"
dest=$(cd "$dest" && pwd)

# An unpacked tree is marked done only once dpkg-source has finished with it, so that a run
# stopped halfway is not taken for a tree.
reuse() {
  local marker=$dest/.$package${version:+_$version}.unpacked
  if [ -f "$marker" ]; then
    local folder
    folder=$(cat "$marker")
    if [ -d "$dest/$folder" ]; then
      echo "$dest/$folder"
      exit 0
    fi
  fi
}
reuse

# Does apt know any version of PACKAGE's sources?
known() {
  apt-cache showsrc --only-source "$package" 2>/dev/null | grep -c '^Version:' >/dev/null
}

# apt-get update only when apt has no sources for PACKAGE and the deb-src entries are new or
# changed (or their lists were never fetched).
if ! known; then
  [ "$(id -u)" -eq 0 ] ||
    fail "apt knows no sources for $package: adding deb-src entries and apt-get update need root"
  (
    flock 9
    if ! known; then
      if add_source_entries || ! ls /var/lib/apt/lists/*_source_Sources* >/dev/null 2>&1; then
        [ "$(id -u)" -eq 0 ] || fail "apt knows no sources for $package; apt-get update needs root"
        say "apt-get update, for the source lists"
        # Another engineer's apt may hold the lists' lock for a moment.
        tries=0
        until apt-get update -qq -o DPkg::Lock::Timeout=300 >&2; do
          tries=$((tries + 1))
          [ "$tries" -lt 3 ] || fail "apt-get update failed"
          sleep 10
        done
      fi
    fi
  ) 9>/tmp/titlekit-debian-sources.lock
fi
known || fail "apt knows no source package $package"

# The archive's versions of PACKAGE's sources, newest first.
archive_versions() {
  local list=() candidate swap i j
  while read -r candidate; do
    list+=("$candidate")
  done < <(apt-cache showsrc --only-source "$package" 2>/dev/null | sed -n 's/^Version: //p' | sort -u)
  # dpkg's order, not sort's; an archive has only a few versions of a package.
  for ((i = 0; i < ${#list[@]}; i++)); do
    for ((j = i + 1; j < ${#list[@]}; j++)); do
      if dpkg --compare-versions "${list[j]}" gt "${list[i]}"; then
        swap=${list[i]}
        list[i]=${list[j]}
        list[j]=$swap
      fi
    done
  done
  [ ${#list[@]} -eq 0 ] || printf '%s\n' "${list[@]}"
}
upstream_of() {
  local upstream=${1#*:}
  echo "${upstream%-*}"
}

# The versions to try, best first: the one wanted; then, as security updates replace the archive's
# older sources (and a mirror may list a revision it does not serve), the same upstream release's
# revisions, newest first; then the newest sources of all.
available=$(archive_versions)
candidates=()
if [ -n "$version" ]; then
  grep -Fxq -- "$version" <<<"$available" && candidates+=("$version")
  while read -r candidate; do
    [ "$candidate" != "$version" ] && [ "$(upstream_of "$candidate")" = "$(upstream_of "$version")" ] &&
      candidates+=("$candidate")
  done <<<"$available"
fi
[ ${#candidates[@]} -gt 0 ] || candidates+=("$(sed -n 1p <<<"$available")")
wanted_version=$version

(
  flock 9
  for version in "${candidates[@]}"; do
    reuse
    folder=$(folder_for "$version")
    rm -rf "${dest:?}/$folder"
    say "apt-get source $package=$version into $dest"
    # As root into a folder apt's own user cannot write, apt warns and downloads as root.
    if (cd "$dest" && apt-get source -qq --only-source "$package=$version" 2>&1 |
      { grep -v 'unsandboxed as root' >&2 || true; }) && [ -d "$dest/$folder" ]; then
      # The marker for the version asked for, too, so that the next run finds this tree at once.
      echo "$folder" >"$dest/.${package}_$version.unpacked"
      [ -z "$wanted_version" ] || echo "$folder" >"$dest/.${package}_$wanted_version.unpacked"
      echo "$folder" >"$dest/.$package.unpacked"
      if [ -n "$wanted_version" ] && [ "$version" != "$wanted_version" ]; then
        say "warning: $package $wanted_version is installed, but the archive has not its sources," \
          "only $version's"
      fi
      echo "$dest/$folder"
      exit 0
    fi
    say "apt-get source $package=$version failed"
  done
  exit 1
) 9>"$dest/.$package.lock"
