#!/usr/bin/env bash
# Lists the functions of the program's own code that nothing calls: defined
# in an object file of the tree (not of the tests or benchmarks) and named by
# no relocation of any object file of the build, the tests' and benchmarks'
# included (--program-only: of the program's object files alone, so that a
# function only a test calls is listed too).
#
# A word search misses such a function when another shares its name (an
# overload, a function of the same name in another class); the object files
# do not. They are built for this into build-uncalled/ (or
# $PLOVAN_UNCALLED_DIR) without optimisation, so that no call is inlined
# away, and with a section of its own for each function, so that a call
# within one batch of the unity build stays a relocation. A function counts
# as called when
# - a relocation of code or data names it or its section: a call, its address
#   taken (a connect, a callback), a vtable's entry for a virtual function,
#   moc's tables for signals, slots and invokable methods;
# - another name of it is called: an alias in its section, or another variant
#   of a constructor or destructor.
# A function's calls to itself do not count; debug information and unwind
# tables are no calls. Functions made where they are used (inline functions
# and templates: weak symbols) and functions with C names (main, the exports
# of the shared library and the plug-ins) are never listed, nor copy and
# move constructors (a return by value needs one even where the copy is left
# out) and what the tree instantiates of a library's templates.
#
# Usage: scripts/uncalled-functions.sh [--program-only]
# PLOVAN_JOBS sets the compile jobs (the number of cores unless given).
# Prints "file:line name" for each function found, sorted, and exits 1 when
# there is any.
set -euo pipefail
cd "$(dirname "$0")/.."
program_only=0
case "${1:-}" in
  --program-only) program_only=1; shift ;;
  "") ;;
  *) echo "Usage: scripts/uncalled-functions.sh [--program-only]" >&2; exit 2 ;;
esac
BUILD_DIR=${PLOVAN_UNCALLED_DIR:-build-uncalled}
JOBS=${PLOVAN_JOBS:-$(nproc)}

if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  # Line tables only (-g1): enough to name each function's file and line.
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g1 -ffunction-sections" \
    "-DCMAKE_C_FLAGS_DEBUG=-O0 -g1 -ffunction-sections" >/dev/null
fi
# The benchmarks too: they are left out of the default build.
cmake --build "$BUILD_DIR" -j "$JOBS" --target all benchmarks >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The object files; those of the program are all but the tests', the
# benchmarks' and CMake's own probes.
(cd "$BUILD_DIR" && find . -name '*.o' -not -path './CMakeFiles/*' -printf '%P\n' | sort) >"$work/objects"
[ -s "$work/objects" ] || { echo "uncalled-functions: no object files in $BUILD_DIR" >&2; exit 2; }

# One record per function defined ("F file section bind name") and per
# relocation ("R file applied-section target"), each relocation once per
# section. readelf prints a file's section headers first, so that a symbol's
# section is known by name.
(cd "$BUILD_DIR" && xargs -a "$work/objects" -d '\n' readelf -W -S -s -r) | awk '
  /^File: / { file = $2; delete secname; delete seen; next }
  /^ *\[ *[0-9]+\] / {
    line = $0
    sub(/^ *\[ */, "", line)
    split(line, parts, /\] +| +/)
    secname[parts[1]] = parts[2]
    next
  }
  /^Relocation section / {
    applied = $3
    gsub(/\047/, "", applied)
    sub(/^\.rela?/, "", applied)
    skip = applied ~ /^\.(debug|eh_frame|gcc_except_table|note|comment)/
    next
  }
  /^[0-9a-f]+ +[0-9a-f]+ +R_/ {
    if (skip || NF < 5) next
    key = applied SUBSEP $5
    if (!(key in seen)) {
      seen[key] = 1
      print "R", file, applied, $5
    }
    next
  }
  /^ *[0-9]+: [0-9a-f]+ / {
    if ($4 == "FUNC" && $7 ~ /^[0-9]+$/ && NF >= 8)
      print "F", file, secname[$7], $5, $8
  }
' >"$work/records"

# The functions no relocation calls: the program's defined ones that are
# neither weak nor C names, none of whose names is called.
awk -v program_only="$program_only" '
  function program(f) { return f !~ /^(tests|bench)\// }
  # The constructor and destructor variants (complete, base, allocating,
  # deleting) share one name here.
  function variant(name) {
    gsub(/C[123]E/, "CxE", name)
    gsub(/C[123]B/, "CxB", name)
    gsub(/D[012]E/, "DxE", name)
    gsub(/D[012]B/, "DxB", name)
    return name
  }
  # A local function is known within its own file only.
  function key(file, bind, name) { return variant(bind == "LOCAL" ? file "#" name : name) }
  $1 == "F" {
    k = key($2, $4, $5)
    home[$2, $5] = $3
    if ($4 == "LOCAL") local[$2, $5] = k
    insection[$2, $3] = insection[$2, $3] SUBSEP k
    # A name with a dot is another name of a function in the same section
    # (a local alias, a clone).
    if (program($2) && $4 != "WEAK" && $5 ~ /^_Z[^.]*$/) {
      candidate[k] = 1
      where[k] = $2 " " $3 " " $5
    }
    next
  }
  $1 == "R" { refs[++n] = $0 }
  END {
    for (i = 1; i <= n; i++) {
      split(refs[i], r, " ")
      file = r[2]; applied = r[3]; target = r[4]
      if (program_only == 1 && !program(file)) continue
      if (substr(target, 1, 1) == ".") {
        # A section symbol: every function of that section.
        if (target == applied) continue
        m = split(insection[file, target], ks, SUBSEP)
        for (j = 2; j <= m; j++) called[ks[j]] = 1
        continue
      }
      if ((file, target) in home && home[file, target] == applied) continue
      called[((file, target) in local) ? local[file, target] : variant(target)] = 1
    }
    # Every name in the section of a called function is called.
    for (s in insection) {
      m = split(insection[s], ks, SUBSEP)
      any = 0
      for (j = 2; j <= m; j++) if (ks[j] in called) any = 1
      if (any) for (j = 2; j <= m; j++) called[ks[j]] = 1
    }
    for (k in candidate) if (!(k in called)) print where[k]
  }
' "$work/records" >"$work/uncalled"

# Each named by the file and line of its start (the object file where its
# line tables do not say). Not listed: one whose code lies outside the tree
# (a library's template made for a type of ours), and a copy or move
# constructor, which a return by value needs even where the copy is left out.
while read -r file section name; do
  shown=$(printf '%s\n' "$name" | c++filt)
  if printf '%s\n' "$shown" | grep -Eq '(^|::)([A-Za-z_][A-Za-z_0-9]*)::\2\(\2( const)?&&?\)$'; then
    continue
  fi
  at=$(addr2line -e "$BUILD_DIR/$file" -j "$section" 0 2>/dev/null | head -1)
  at=${at%% *}
  at=${at#"$BUILD_DIR"/}
  case $at in
    /*) continue ;;
    "" | \?*) at="$file" ;;
  esac
  printf '%s %s\n' "$at" "$shown"
done <"$work/uncalled" | sort >"$work/listed"
cat "$work/listed"
[ ! -s "$work/listed" ]
