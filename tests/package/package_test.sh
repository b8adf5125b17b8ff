#!/usr/bin/env bash
# Builds the Debian package from a finished build tree, checks what it declares
# and carries, unpacks it into a temporary root and starts the program there
# through its /usr/bin link, the way the desktop menu starts it.
#
#     package_test.sh CPACK BUILD-DIR VERSION WINDOW-PROBE
#
# The package is made in a temporary folder, so the build tree's own
# `package` target output is left alone.
set -euo pipefail

cpack=$1 build=$2 version=$3 probe=$4
work=$(mktemp -d)
pid=
cleanup() {
    if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
check() { local what=$1; shift; "$@" || fail "$what"; }

# --- The package file --------------------------------------------------------
if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "FAIL: cpack could not make the package" >&2
    exit 1
fi
deb=$work/out/fendrel_${version}-1_$(dpkg --print-architecture).deb
if [[ ! -f $deb ]]; then
    echo "FAIL: no $(basename "$deb"); cpack made: $(ls "$work/out")" >&2
    exit 1
fi

# --- What it declares ----------------------------------------------------------
dpkg-deb -I "$deb" >"$work/info"
field() { dpkg-deb -f "$deb" "$1"; }
depends=$(field Depends)
echo "Depends: $depends"
# One row a dependency: why it is needed, then a pattern for the package name.
while IFS='|' read -r why pattern; do
    grep -Eq "(^|, )${pattern}( |,|$)" <<<"$depends" || fail "Depends lacks $why ($pattern)"
done <<'EOF'
Qt widgets, found from the programs' libraries|libqt6widgets6
Qt print support, for the printing module|libqt6printsupport6
CUPS, for the printing module|libcups2
libarchive, for the command line's backups|libarchive13
libcanberra, for the sounds|libcanberra0
the C++ runtime|libstdc\+\+6
xdg-open, started for the web link|xdg-utils
the event sounds the program plays|sound-theme-freedesktop
EOF
grep -Eq '(^|, )libc6 \(>= ' <<<"$depends" || fail "Depends names libc6 without a version from the programs"
check "Recommends a sound backend" grep -qx 'libcanberra-pulse' <<<"$(field Recommends)"
check "package name" test "$(field Package)" = fendrel
check "version" test "$(field Version)" = "${version}-1"
grep -q '^ Depends: ' "$work/info" || fail "dpkg-deb -I lists no Depends"

# Nothing runs at install or removal: the control part holds only the control
# file and the checksums.
members=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort | tr '\n' ' ')
check "control members are only control and md5sums (have: $members)" test "$members" = "control md5sums "

# --- What it carries -------------------------------------------------------------
root=$work/root
dpkg-deb -x "$deb" "$root"
lib=$root/usr/lib/fendrel
apps=$root/usr/share/applications
icons=$root/usr/share/icons/hicolor
metainfo=$root/usr/share/metainfo/example.tarvo.fendrel.metainfo.xml

check "usr/lib/fendrel/fendrel is a program" test -f "$lib/fendrel" -a -x "$lib/fendrel"
# The printing module and the window module beside it. Each meets the program
# in its one entry: it shows nothing else and needs none of the names the
# program shows.
dynamic_names() { nm -D "--$1-only" "$2" | awk '{ print $NF }' | sort; }
for module in print gui; do
    file=$lib/plugins/fendrel-$module.so
    check "the $module module is beside the program" test -f "$file"
    check "the $module module shows its entry alone" \
        test "$(dynamic_names defined "$file")" = "fendrel_${module}_entry"
    shared=$(comm -12 <(dynamic_names undefined "$file") <(dynamic_names defined "$lib/fendrel") | tr '\n' ' ')
    check "the $module module binds to nothing in the program (binds: $shared)" test -z "$shared"
done
# The program itself needs Qt Core alone: a second start, which only brings
# the running copy forward, loads no GUI library.
needed=$(readelf -d "$lib/fendrel" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
check "usr/lib/fendrel/fendrel needs no Qt GUI or widgets library (needs: $needed)" \
    test -z "$(grep -Eo 'libQt6(Gui|Widgets|PrintSupport|Multimedia)[^ ]*' <<<"$needed")"
check "usr/lib/fendrel/zelk2 is a program" test -f "$lib/zelk2" -a -x "$lib/zelk2"
check "usr/lib/fendrel/ping.wav is a sound" grep -q 'WAVE audio' <<<"$(file -b "$lib/ping.wav")"
check "usr/lib/fendrel/fendrel-cli is a program" test -f "$lib/fendrel-cli" -a -x "$lib/fendrel-cli"
check "usr/bin/fendrel is a relative link into usr/lib/fendrel" \
    test "$(readlink "$root/usr/bin/fendrel")" = ../lib/fendrel/fendrel
check "usr/bin/fendrel-cli is a relative link into usr/lib/fendrel" \
    test "$(readlink "$root/usr/bin/fendrel-cli")" = ../lib/fendrel/fendrel-cli
check "the copyright file carries the MIT licence" grep -q '^MIT License' "$root/usr/share/doc/fendrel/copyright"
check "the metainfo file is installed" test -f "$metainfo"
check "the desktop entry is installed" test -f "$apps/fendrel.desktop"

# The installed files name each other: the menu entry's program and icon, the
# metainfo's desktop entry.
entry() { sed -n "s/^$1=//p" "$apps/fendrel.desktop"; }
exec_name=$(entry Exec | cut -d' ' -f1)
icon=$(entry Icon)
check "the desktop entry's Exec ($exec_name) is in usr/bin" test -n "$exec_name" -a -e "$root/usr/bin/$exec_name"
check "the desktop entry's Icon ($icon) is a theme name, not a path" test -n "$icon" -a "${icon#/}" = "$icon"
check "scalable hicolor icon $icon.svg" grep -q 'SVG' <<<"$(file -b "$icons/scalable/apps/$icon.svg")"
for size in 16 32 48 64 128 256; do
    png=$icons/${size}x${size}/apps/$icon.png
    check "${size}x${size} hicolor icon is a ${size} x ${size} PNG" \
        grep -q "PNG image data, $size x $size," <<<"$(file -b "$png" 2>&1)"
done
# The manual page and the Debian changelog, compressed as Debian keeps them.
man=$root/usr/share/man/man1/fendrel.1.gz
check "the manual page fendrel(1) is gzip data" grep -q 'gzip compressed' <<<"$(file -b "$man" 2>&1)"
check "the manual page names the program, the launcher and the data folder" \
    bash -c 'text=$(zcat "$1") && grep -q "^\.TH FENDREL 1" <<<"$text" && grep -q zelk2 <<<"$text" &&
             grep -q "Tarvo Software/Quillet" <<<"$text"' _ "$man"
climan=$root/usr/share/man/man1/fendrel-cli.1.gz
check "the manual page fendrel-cli(1) names the program and its commands" \
    bash -c 'text=$(zcat "$1") && grep -q "^\.TH FENDREL-CLI 1" <<<"$text" &&
             for command in clients rates charges check archive restore; do
                 grep -q "^\.B.* $command" <<<"$text" || exit 1; done' _ "$climan"
# The command-line companion needs no display and no widgets library.
check "fendrel-cli --version answers from the package" \
    test "$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/fendrel-cli" --version)" = "fendrel-cli $version"
check "fendrel-cli links no widgets library" \
    bash -c '! readelf -dW "$1" | grep -q "libQt6Widgets"' _ "$lib/fendrel-cli"
# libarchive and the libraries it brings are loaded by the backups alone.
check "fendrel-cli does not load libarchive at its start" \
    bash -c '! readelf -dW "$1" | grep -q "libarchive"' _ "$lib/fendrel-cli"
changelog=$root/usr/share/doc/fendrel/changelog.Debian.gz
check "the Debian changelog's newest entry is this package's version" \
    test "$(zcat "$changelog" 2>/dev/null | head -n1)" = "fendrel (${version}-1) stable; urgency=medium"

# Every program hardened as Debian builds its own and stripped: position
# independent, relocations read-only and bound at start, checked string and
# memory calls, no symbol table.
for program in fendrel zelk2 fendrel-cli; do
    elf=$lib/$program
    check "$program is a stripped position-independent program" \
        grep -q 'pie executable.*, stripped$' <<<"$(file -b "$elf")"
    check "$program has read-only relocations" grep -q GNU_RELRO <<<"$(readelf -lW "$elf")"
    check "$program binds every symbol at start" grep -Eq 'FLAGS.*(BIND_NOW|NOW)' <<<"$(readelf -dW "$elf")"
    check "$program calls the checked string and memory functions" \
        grep -q '__[a-z_]*_chk' <<<"$(readelf --dyn-syms -W "$elf")"
done

launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
check "the metainfo's launchable ($launchable) is the installed desktop entry" \
    test -n "$launchable" -a -f "$apps/$launchable"
check "the metainfo names the MIT licence" grep -q '<project_license>MIT</project_license>' "$metainfo"

# --- Lint ---------------------------------------------------------------------------
# Every tag fails, down to the informational and pedantic ones; the package
# carries an override only for the one that cannot apply outside the archive.
if command -v lintian >/dev/null; then
    lintian_rc=0
    lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$deb" \
        >"$work/lintian.log" 2>"$work/lintian.err" || lintian_rc=$?
    sed 's/^/lintian: /' "$work/lintian.log" "$work/lintian.err"
    check "lintian passes the package (exit $lintian_rc)" test "$lintian_rc" -eq 0
    check "lintian reports no tag" test -z "$(grep -E '^[EWIPX]: ' "$work/lintian.log")"
else
    fail "lintian is not installed (bash scripts/install-deps.sh --tests installs it)"
fi

# --- Started through the link ------------------------------------------------------
home=$work/home data=$work/data runtime=$work/runtime
# A desktop session's data home exists; the program makes its own folders in it.
mkdir -p "$home" "$data" && mkdir -m 0700 "$runtime"
session=(env HOME="$home" XDG_DATA_HOME="$data" XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen)
"${session[@]}" "$root/usr/bin/fendrel" >"$work/program.log" 2>&1 &
pid=$!

if ! "${session[@]}" "$probe" "$pid" 30; then
    fail "the program started through usr/bin/fendrel showed no window"
    cat "$work/program.log" >&2
fi
check "Tot.dat made in the data folder, 8 zero bytes" \
    test "$(od -An -tx1 "$data/Tarvo Software/Quillet/Tot.dat" 2>/dev/null | tr -d ' \n')" = 0000000000000000
check "the Clients and Staff folders made" test -d "$data/Tarvo Software/Quillet/Clients" -a -d "$data/Tarvo Software/Quillet/Staff"

# The program takes its folder from its own file, links resolved: it must be
# the package's usr/lib/fendrel, where the launcher and the ping are.
if kill -0 "$pid" 2>/dev/null; then
    program=$(readlink "/proc/$pid/exe")
    check "the running program file is usr/lib/fendrel/fendrel (is $program)" \
        test "$program" = "$(realpath "$lib/fendrel")"
    folder=$(dirname "$program")
    check "zelk2 and ping.wav beside the running program" test -x "$folder/zelk2" -a -f "$folder/ping.wav"
else
    fail "the program ended by itself"
    cat "$work/program.log" >&2
fi

if ((failures)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "package $(basename "$deb") passed"
