#!/usr/bin/env bash
# The demo cluster keeps every committed change across a crash (fsync, full-page writes and
# synchronous commit on); the test cluster runs without them. A cluster made fast and started
# again as the demo's, even while running, comes back durable. Runs its own throwaway cluster.
set -uo pipefail
pg=$KOVAL_SOURCE_DIR/scripts/pg-local
pgbin=${KOVAL_PGBIN:-/usr/lib/postgresql/15/bin}
tmp=$(mktemp -d /var/tmp/koval-pgtest.XXXXXX)
chmod 755 "$tmp" # the postgres account reaches the cluster below when we are root
export KOVAL_PGBASE=$tmp/pg
passed=0 failed=0

as_server() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
cleanup() {
    KOVAL_PG_CLUSTER=demo "$pg" stop >/dev/null 2>&1
    rm -rf "$tmp"
}
trap cleanup EXIT
check() {
    local name=$1
    shift
    if "$@"; then passed=$((passed + 1)); else echo "FAIL: $name"; failed=$((failed + 1)); fi
}
settings() {
    KOVAL_PG_CLUSTER=$1 "$pg" psql -X -At -d postgres -c \
        "select string_agg(current_setting(s), ' ') from unnest(array['fsync',
         'full_page_writes', 'synchronous_commit']) s"
}

KOVAL_PG_CLUSTER=test "$pg" start >/dev/null || exit 1
check "test cluster fast" [ "$(settings test)" = "off off off" ]
check "test status says so" grep -q 'not durable' <<<"$(KOVAL_PG_CLUSTER=test "$pg" status)"

# The same cluster started as the demo's while it runs: restarted durable.
KOVAL_PG_CLUSTER=demo "$pg" start >/dev/null || exit 1
check "demo cluster durable" [ "$(settings demo)" = "on on on" ]
check "demo status says so" grep -q ', durable)' <<<"$(KOVAL_PG_CLUSTER=demo "$pg" status)"

# A committed row survives the server's crash (no shutdown checkpoint).
KOVAL_PG_CLUSTER=demo "$pg" psql -X -q -d postgres \
    -c "create table kept (id int primary key)" -c "insert into kept values (1)"
as_server "$pgbin/pg_ctl" -D "$KOVAL_PGBASE/data" -m immediate -w stop >/dev/null
KOVAL_PG_CLUSTER=demo "$pg" start >/dev/null || exit 1
check "committed row after a crash" [ "$(KOVAL_PG_CLUSTER=demo "$pg" psql -X -At -d postgres \
    -c "select count(*) from kept")" = 1 ]
check "still durable after a restart" [ "$(settings demo)" = "on on on" ]

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
