#!/bin/sh
# cmake/byte_aligned_code.py as the compiler launcher: the Windows compiler's code comes out
# aligned to the byte (a member function keeping the 2 bytes of the C++ ABI); the assembly of a
# compiler it does not know (clang's), or code aligned past what it removes, fails the compile
# and leaves no object; a file without code passes; a compiler launcher set before it runs each
# of its steps and changes nothing.
# Usage: byte_aligned_code.sh SCRIPT OBJDUMP CXX
set -eu
script=$1
objdump=$2
cxx=$3
dir=$(mktemp -d "${TMPDIR:-/tmp}/byte-aligned-code.XXXXXX")
trap 'rm -rf "$dir"' EXIT
fail() {
    echo "byte_aligned_code.sh: $*" >&2
    exit 1
}
cat >"$dir/code.cpp" <<'END'
struct Counter {
    int value;
    void Add(int n);
};
void Counter::Add(int n) { value += n; }
int Twice(int n) { return n * 2; }
END
printf 'extern const int table[4] = {1, 2, 3, 4};\n' >"$dir/data.cpp"
# The recording launcher: each command it is given, a line, then the command itself.
printf '#!/bin/sh\necho "$*" >>"%s/launched"\nexec "$@"\n' "$dir" >"$dir/record.sh"
chmod +x "$dir/record.sh"

# compile OBJECT [LAUNCHER...] -- COMPILER [OPTION...] SOURCE: as CMake runs a launched compile.
compile() {
    obj=$1
    shift
    then=
    while [ "$1" != -- ]; do then="$then --then $1"; shift; done
    shift
    # shellcheck disable=SC2086
    python3 "$script" "$objdump" $then "$@" -c -o "$obj" 2>"$dir/err"
}
# alignments OBJECT: "NAME 2**N" of each code section that holds code.
alignments() {
    "$objdump" -h "$1" | awk '/^ *[0-9]+ / { name = $2; size = $3; align = $7; getline
        if ($0 ~ /CODE/ && size !~ /^0+$/) print name, align }'
}

compile "$dir/code.o" -- "$cxx" -Oz -ffunction-sections "$dir/code.cpp" ||
    { cat "$dir/err"; fail "the Windows compiler's code was refused"; }
alignments "$dir/code.o" >"$dir/aligned"
grep -qx '.text$_Z5Twicei 2\*\*0' "$dir/aligned" || { cat "$dir/aligned"; fail "not aligned to 1"; }
grep -qx '.text$_ZN7Counter3AddEi 2\*\*1' "$dir/aligned" || { cat "$dir/aligned"; exit 1; }

compile "$dir/data.o" -- "$cxx" -Oz -ffunction-sections "$dir/data.cpp" ||
    { cat "$dir/err"; fail "a file without code was refused"; }

if compile "$dir/clang.o" -- clang++-14 --target=i686-w64-mingw32 -Oz -ffunction-sections \
    "$dir/code.cpp"; then
    fail "clang's assembly, which the script does not know, passed"
fi
grep -q 'clang.o: it has code, but its assembly has no code section' "$dir/err" ||
    { cat "$dir/err"; exit 1; }
[ ! -e "$dir/clang.o" ] || fail "the refused object was left"

# Code that its compiler aligns by itself (at -O2), past what the script removes.
if compile "$dir/aligned16.o" -- "$cxx" -O2 -ffunction-sections -falign-functions=16 \
    "$dir/code.cpp"; then
    fail "code aligned to 16 bytes passed"
fi
grep -q 'aligned16.o: code section .text$_Z5Twicei (.* bytes) is aligned to 16 bytes' \
    "$dir/err" || { cat "$dir/err"; exit 1; }
[ ! -e "$dir/aligned16.o" ] || fail "the refused object was left"

compile "$dir/chained.o" "$dir/record.sh" -- "$cxx" -Oz -ffunction-sections "$dir/code.cpp" ||
    { cat "$dir/err"; exit 1; }
grep -q -- "code.cpp -S -o $dir/chained.o.s\$" "$dir/launched" || { cat "$dir/launched"; exit 1; }
grep -q -- " -c $dir/chained.o.s -o $dir/chained.o\$" "$dir/launched" ||
    { cat "$dir/launched"; exit 1; }
cmp "$dir/code.o" "$dir/chained.o" || fail "the chained launcher changed the object"
