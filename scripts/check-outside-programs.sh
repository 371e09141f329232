#!/usr/bin/env bash
# Checks that scripts/install-deps.sh installs every outside program and Python module
# listed in scripts/outside-programs.txt, judged by the package that owns each one's file
# on this machine (dpkg -S), not by whether it happens to be here: a machine set up by
# hand passes the suite but not this check. Fails naming every package the install
# script does not list, and every entry missing from the machine with its package.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
list=${1:-$here/outside-programs.txt}

mapfile -t installed < <(bash "$here/install-deps.sh" --list)
installs() {
  local package
  for package in "${installed[@]}"; do [ "$package" = "$1" ] && return 0; done
  return 1
}

# The file an entry stands for: a program on PATH, an absolute path, or the file a
# Python module is imported from.
file_of() {
  case "$1" in
    python3:*) /usr/bin/python3 -c "import ${1#python3:} as m; print(m.__file__)" 2>/dev/null ;;
    /*) [ -e "$1" ] && echo "$1" ;;
    *) command -v "$1" 2>/dev/null ;;
  esac
}

# dpkg records a file under the path its package ships; with a merged /usr the same file
# is also reached through /bin, /sbin or /lib, so both spellings are asked.
owner_of() {
  local file=$1 other
  case "$file" in
    /usr/*) other=${file#/usr} ;;
    *) other=/usr$file ;;
  esac
  dpkg -S "$file" 2>/dev/null | head -n1 | cut -d: -f1 && return 0
  dpkg -S "$other" 2>/dev/null | head -n1 | cut -d: -f1
}

unlisted=() missing=() misnamed=()
while read -r name package _; do
  case "$name" in ''|'#'*) continue ;; esac
  installs "$package" || unlisted+=("$package (for $name)")
  file=$(file_of "$name")
  if [ -z "$file" ]; then
    missing+=("$name: install the Debian package $package")
    continue
  fi
  owner=$(owner_of "$file")
  if [ -z "$owner" ]; then
    misnamed+=("$name ($file) belongs to no Debian package: install it from $package")
  elif [ "$owner" != "$package" ]; then
    misnamed+=("$name ($file) comes with $owner, not $package as the list says")
    installs "$owner" || unlisted+=("$owner (for $name)")
  fi
done < "$list"

status=0
report() {
  local title=$1
  shift
  [ $# -eq 0 ] && return
  status=1
  echo "$title" >&2
  printf '  %s\n' "$@" >&2
}
report "Packages that scripts/install-deps.sh does not install:" "${unlisted[@]}"
report "Missing from this machine (scripts/install-deps.sh installs what it lists):" "${missing[@]}"
report "Entries of $list that name the wrong package:" "${misnamed[@]}"
[ $status -eq 0 ] && echo "Every outside program and module comes from a package scripts/install-deps.sh installs."
exit $status
