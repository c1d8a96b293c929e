#!/usr/bin/env bash
# Installs the state's real form files into a program folder.
#   scripts/install-state-forms.sh <folder> [program folder]
# <folder> holds one triple per form: N.pdx (template), N.flds (field
# descriptors), N.rptd (report definition), and optionally N.title (the title
# shown in the print dialog; N when missing). Each triple is checked with
# `stateformkit check` first; a form that fails is not installed. A form named
# like a sample replaces it. Forms new to "Forms.csv" are appended; the next
# start of the program adds an unprinted choice for every deal type, to be
# ticked in Options > DMV Forms > Configure.
set -euo pipefail

src=${1:?usage: install-state-forms.sh <folder> [program folder]}
here=$(cd "$(dirname "$0")/.." && pwd)
prog=${2:-$here/build/bin}
kit=${STATEFORMKIT:-$prog/stateformkit}
sources="$prog/DMVForms/Sources"
forms="$prog/DMVForms/Configs/Forms.csv"

[ -x "$kit" ] || { echo "stateformkit not found at $kit (build first or set STATEFORMKIT)" >&2; exit 2; }
[ -f "$forms" ] || { echo "no $forms: is $prog a program folder?" >&2; exit 2; }
mkdir -p "$sources"

installed=0 failed=0
shopt -s nullglob
for pdx in "$src"/*.pdx; do
    name=$(basename "$pdx" .pdx)
    # Form names become file names: letters, digits, "-", "_" and "." only.
    if ! [[ $name =~ ^[A-Za-z0-9._-]+$ ]] || [[ $name == .* ]]; then
        echo "$name: refused (form names are letters, digits, '-', '_' and '.')" >&2
        failed=$((failed + 1)); continue
    fi
    if ! "$kit" check "$src" "$name"; then
        failed=$((failed + 1)); continue
    fi
    title=$name
    [ -f "$src/$name.title" ] && title=$(head -n 1 "$src/$name.title" | tr -d '\r,"')
    for ext in pdx flds rptd; do
        cp -f "$src/$name.$ext" "$sources/$name.$ext.new"
        mv -f "$sources/$name.$ext.new" "$sources/$name.$ext"
    done
    if ! cut -d, -f1 "$forms" | tr -d '\r' | grep -qx -- "$name"; then
        [ -n "$(tail -c 1 "$forms")" ] && printf '\n' >> "$forms"
        # Keeps the file's line ends (the shipped list uses LF, edited ones may use CR LF).
        if grep -q $'\r' "$forms"; then printf '%s,%s\r\n' "$name" "$title" >> "$forms"
        else printf '%s,%s\n' "$name" "$title" >> "$forms"; fi
    fi
    echo "$name: installed"
    installed=$((installed + 1))
done
echo "installed $installed form(s), $failed refused"
[ "$failed" -eq 0 ]
