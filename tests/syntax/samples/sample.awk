#!/usr/bin/awk -f
# sample.awk: awk for the golden test.
BEGIN { FS = ":"; OFS = "\t"; count = 0 }

/^#/ { next }                 # skip comments
$3 >= 1000 && $7 !~ /nologin$/ {
    users[$1] = $6
    count++
    printf "%-10s %5d %s\n", $1, $3, toupper($NF)
}

function half(x,    r) {
    r = x / 2
    return int(r) + 0.5e1
}

END {
    n = split("a,b,c", parts, /,/)
    for (u in users) print u, users[u], half(NR)
    if (count == 0) exit 1
    gsub(/[\/]+/, "/", path)
}
