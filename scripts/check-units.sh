#!/usr/bin/env bash
# Compiles every unit and every header of the tree on its own, syntax only.
# The plain build compiles its units in batches (unity build), where a unit
# that leaves out an include still compiles when an earlier unit of its
# batch made the name known, and GCC takes some code clang refuses: this
# check fails, naming each unit or header and its first errors, when one
# does not compile alone.
#
#   scripts/check-units.sh                  # with clang (clang-14 unless CXX says)
#   scripts/check-units.sh --gcc            # with GCC
#   scripts/check-units.sh --changed main   # only the units and headers changed
#                                           # since main, or not committed yet
#
# The tree is configured unit by unit into build-units-<compiler>/ (or
# $PLOVAN_UNITS_DIR) and nothing is built but the moc output a unit includes
# itself (#include "X.moc"): no other unit needs a generated header beyond
# those the configure step writes. A unit is compiled with its own
# command; a header through a unit of one line that includes it, with the
# command of its folder's unit of the same name (else of the folder's first
# unit). clang refuses qpdf's headers in C++20 against libstdc++ 12 (see
# cmake/SanitizerBuild.cmake): what includes qpdf is checked as C++17 by
# clang, as the sanitizer build compiles it. Through ccache (when installed)
# a unit whose sources did not change since the last check is not compiled
# again. PLOVAN_JOBS sets the compiles run at once (the number of cores
# unless given). Installs clang-14 when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
SOURCE_ROOT=$PWD

compiler=clang
since=""
while [ $# -gt 0 ]; do
  case $1 in
    --gcc) compiler=gcc ;;
    --changed) since=${2:?"--changed needs a revision"}; shift ;;
    *) echo "usage: $0 [--gcc] [--changed <revision>]" >&2; exit 2 ;;
  esac
  shift
done
# The files to check with --changed: those changed since the branch left the
# revision (its merge base), those changed in the working tree and the new
# ones.
declare -A changed
if [ -n "$since" ]; then
  git rev-parse --verify -q "$since^{commit}" >/dev/null || { echo "check-units: no revision $since" >&2; exit 2; }
  while IFS= read -r file; do changed[$file]=1; done < <(
    git diff --name-only "$(git merge-base "$since" HEAD)" -- '*.cpp' '*.h'
    git ls-files --others --exclude-standard -- '*.cpp' '*.h')
fi
if [ "$compiler" = clang ]; then
  CC_BIN=${CC:-clang-14}
  CXX_BIN=${CXX:-clang++-14}
  if ! command -v "$CXX_BIN" >/dev/null 2>&1; then
    echo "check-units: installing clang-14"
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends clang-14
  fi
else
  CC_BIN=gcc
  CXX_BIN=g++
fi
UNITS_DIR=${PLOVAN_UNITS_DIR:-build-units-$compiler}
case $UNITS_DIR in /*) ;; *) UNITS_DIR="$SOURCE_ROOT/$UNITS_DIR" ;; esac
JOBS=${PLOVAN_JOBS:-$(nproc)}

start=$(date +%s)
cmake -S . -B "$UNITS_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLOVAN_UNITY_BUILD=OFF \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DCMAKE_C_COMPILER="$CC_BIN" -DCMAKE_CXX_COMPILER="$CXX_BIN" >/dev/null

# The units of the source tree and their commands, "<unit>\t<command>" (the
# JSON strings of compile_commands.json unescaped); the build's own files
# (moc, resources, anything in a build folder of the tree) left out.
units=$(awk -v root="$SOURCE_ROOT/" '
  function unescaped(s) { gsub(/\\\\/, "\001", s); gsub(/\\"/, "\"", s); gsub(/\001/, "\\", s); return s }
  /^  "command": "/ { command = unescaped(substr($0, 15, length($0) - 16)) }
  /^  "file": "/ {
    file = unescaped(substr($0, 12, length($0) - 12))
    if (index(file, root) != 1 || file !~ /\.cpp$/) next
    unit = substr(file, length(root) + 1)
    if (unit !~ /^build[^\/]*\//) print unit "\t" command
  }' "$UNITS_DIR/compile_commands.json")

# What includes its own moc output, and what includes qpdf, found once.
declare -A includesMoc
while IFS= read -r file; do includesMoc[${file#./}]=1; done < <(grep -rlE --include='*.cpp' \
  --exclude-dir='build*' --exclude-dir=.git '^\s*#\s*include\s*"[^"]+\.moc"' .)
declare -A usesQpdf
if [ "$compiler" = clang ]; then
  while IFS= read -r file; do usesQpdf[${file#./}]=1; done < <(grep -rl --include='*.cpp' --include='*.h' \
    --exclude-dir='build*' --exclude-dir=.git "#include <qpdf/" .)
fi

# "<unit or header>\t<syntax-only command>", one a line. A header is compiled
# through a unit of one line that includes it, written under the check's
# folder (so that ccache finds it again).
list="$UNITS_DIR/units-alone.txt"
headerUnits="$UNITS_DIR/headers-alone"
rm -rf "$headerUnits"
declare -A folderFlags=() unitFlags=() mocTargets=()
{
  while IFS=$'\t' read -r unit command; do
    # The flags: the command without its object file and its source.
    [[ $command =~ ^(.*)\ -o\ [^\ ]+(.*)\ -c\ [^\ ]+$ ]] || { echo "check-units: cannot read the command of $unit" >&2; exit 2; }
    flags="${BASH_REMATCH[1]}${BASH_REMATCH[2]}"
    folder=${unit%/*}
    stem=${unit##*/}
    stem=${stem%.cpp}
    [ -n "${folderFlags[$folder]:-}" ] || folderFlags[$folder]=$flags
    unitFlags[$folder/$stem]=$flags
    [ -z "$since" ] || [ -n "${changed[$unit]:-}" ] || continue
    # The unit's moc output lands in its target's autogen folder.
    if [ -n "${includesMoc[$unit]:-}" ] && [[ $flags =~ -I[^\ ]*/([^/\ ]+)_autogen/include ]]; then
      mocTargets[${BASH_REMATCH[1]}_autogen]=1
    fi
    extra=""
    [ -n "${usesQpdf[$unit]:-}" ] && extra=" -std=c++17"
    printf '%s\t%s%s -w -fsyntax-only %s\n' "$unit" "$flags" "$extra" "$SOURCE_ROOT/$unit"
  done <<<"$units"
  # A folder of headers only takes the commands of the nearest folder above
  # it that has units; a header with no such folder above it is none of the
  # build's (the test data's small trees).
  while IFS= read -r header; do
    header=${header#./}
    [ -z "$since" ] || [ -n "${changed[$header]:-}" ] || continue
    folder=${header%/*}
    unitFolder=$folder
    while [ -z "${folderFlags[$unitFolder]:-}" ] && [[ $unitFolder == */* ]]; do unitFolder=${unitFolder%/*}; done
    [ -n "${folderFlags[$unitFolder]:-}" ] || continue
    stem=${header##*/}
    stem=${stem%.h}
    flags=${unitFlags[$folder/$stem]:-${folderFlags[$unitFolder]}}
    extra=""
    [ -n "${usesQpdf[$header]:-}" ] && extra=" -std=c++17"
    mkdir -p "$headerUnits/$folder"
    printf '#include "%s"\n' "$header" >"$headerUnits/$header.cpp"
    printf '%s\t%s%s -w -fsyntax-only %s\n' "$header" "$flags" "$extra" "$headerUnits/$header.cpp"
  done < <(find . \( -path './build*' -o -path ./.git \) -prune -o -name '*.h' -print | sort)
} >"$list"
[ ${#mocTargets[@]} -eq 0 ] || cmake --build "$UNITS_DIR" --target "${!mocTargets[@]}" >/dev/null

failures="$UNITS_DIR/units-alone-failed"
rm -rf "$failures"
mkdir -p "$failures"
launcher=""
command -v ccache >/dev/null 2>&1 && launcher=ccache

# check_one "<file>\t<command>": the command run in the build folder; its
# output kept when it fails.
check_one() {
  local file=${1%%$'\t'*} command=${1#*$'\t'} out
  out=$(eval "$launcher $command" 2>&1) && return 0
  printf '%s\n%s\n' "$file" "$out" >"$failures/$(printf '%s' "$file" | tr '/' '_')"
}
export -f check_one
export failures launcher

tr '\n' '\0' <"$list" | xargs -0 -r -P "$JOBS" -n 1 bash -c 'cd "$0" && check_one "$1"' "$UNITS_DIR"

checked=$(wc -l <"$list")
failed=$(find "$failures" -type f | wc -l)
echo "check-units ($compiler): $checked units and headers compiled alone in $(($(date +%s) - start)) s" \
  "with $JOBS jobs; $failed failed"
if [ "$failed" -gt 0 ]; then
  for f in "$failures"/*; do
    head -1 "$f"
    grep -m 3 "error" "$f" | sed 's/^/    /'
  done
  exit 1
fi
