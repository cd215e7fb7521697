#!/usr/bin/env bash
# The clusters keep data checksums: a page damaged on disk is reported, not served, and a
# cluster made without checksums gets them at its next start. Runs its own throwaway clusters.
set -uo pipefail
pg=$KOVAL_SOURCE_DIR/scripts/pg-local
pgbin=${KOVAL_PGBIN:-/usr/lib/postgresql/15/bin}
tmp=$(mktemp -d /var/tmp/koval-pgsum.XXXXXX)
chmod 755 "$tmp" # the postgres account reaches the clusters below when we are root
export KOVAL_PG_CLUSTER=test
passed=0 failed=0

as_server() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
cleanup() {
    for c in new old; do KOVAL_PGBASE=$tmp/$c "$pg" stop >/dev/null 2>&1; done
    rm -rf "$tmp"
}
trap cleanup EXIT
check() {
    local name=$1
    shift
    if "$@"; then passed=$((passed + 1)); else echo "FAIL: $name"; failed=$((failed + 1)); fi
}
sql() { KOVAL_PGBASE=$1 "$pg" psql -X -At -d postgres -c "$2"; }
not_number() { ! [[ $1 =~ ^[0-9]+$ ]]; }

# A new cluster has them, and a damaged page of a table is an error, not rows.
export KOVAL_PGBASE=$tmp/new
"$pg" start >/dev/null || exit 1
check "new cluster has checksums" [ "$(sql "$KOVAL_PGBASE" "show data_checksums")" = on ]
sql "$KOVAL_PGBASE" "create table kept (id int, note text)" >/dev/null
sql "$KOVAL_PGBASE" "insert into kept select g, 'row ' || g from generate_series(1, 100) g" >/dev/null
file=$KOVAL_PGBASE/data/$(sql "$KOVAL_PGBASE" "select pg_relation_filepath('kept')")
"$pg" stop >/dev/null
# A few bytes of the first page, among the rows at its end.
printf 'DAMAGED!' | as_server dd of="$file" bs=1 seek=8100 conv=notrunc status=none
"$pg" start >/dev/null || exit 1
out=$(sql "$KOVAL_PGBASE" "select count(*) from kept" 2>&1)
check "damaged page refused" grep -q 'checksum' <<<"$out"
check "no rows served from it" not_number "$out"
unset KOVAL_PGBASE

# A cluster an older checkout made without them gets them when started again.
mkdir -p "$tmp/old"
[ "$(id -u)" -eq 0 ] && chown postgres:postgres "$tmp/old"
as_server "$pgbin/initdb" -D "$tmp/old/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 \
    >/dev/null || exit 1
KOVAL_PGBASE=$tmp/old "$pg" start >/dev/null || exit 1
check "older cluster gets checksums" [ "$(sql "$tmp/old" "show data_checksums")" = on ]

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
