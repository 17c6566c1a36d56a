# Sums the bytes that each object file brings into an image, from a GNU ld link map.
function hex(s,    i, n, c) {
    n = 0; s = tolower(substr(s, 3))
    for (i = 1; i <= length(s); i++) n = n * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
    return n
}
/^Linker script and memory map/ { on = 1; next }
!on { next }
/^ \.[^ ]+$/ { pending = 1; next }
/^ \.[^ ]+ +0x[0-9a-f]+ +0x[0-9a-f]+ +[^ ]/ { add($3, $4); pending = 0; next }
pending && /^ +0x[0-9a-f]+ +0x[0-9a-f]+ +[^ ]/ { add($2, $3); pending = 0; next }
{ pending = 0 }
function add(size, file) { sub(/.*\//, "", file); bytes[file] += hex(size) }
END { for (f in bytes) if (bytes[f] > 0) printf "%8d  %s\n", bytes[f], f }
