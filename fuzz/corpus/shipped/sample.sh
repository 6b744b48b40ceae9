#!/bin/bash
# sample.sh: shell for the golden test.
set -euo pipefail

NAME="${1:-world}"
COUNT=3
readonly PREFIX='Hello'

greet() {
    local who=$1
    echo "$PREFIX, $who! ($(date +%Y) \"quoted\")"
}

for i in $(seq 1 "$COUNT"); do
    if [[ $i -eq 2 && -n $NAME ]]; then
        greet "$NAME" >&2
    elif (( i > 2 )); then
        printf '%s\n' "line $i" | tr a-z A-Z
    fi
done

cat <<EOF2 > /tmp/out.txt
Heredoc with $NAME and `whoami`
EOF2

case "$NAME" in
    world) echo default ;;
    *) echo "other: ${#NAME}" ;;
esac
exit $?
