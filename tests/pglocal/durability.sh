#!/usr/bin/env bash
# The demo cluster keeps every committed change across a crash (fsync, full-page writes and
# synchronous commit on); the test cluster runs without them. A cluster made fast and started
# again as the demo's, even while running, comes back durable. Then the same cluster with a
# standby. Runs its own throwaway cluster.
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

# A primary with a synchronous standby: a commit is on the standby when it returns; the
# standby takes over with it after the primary dies; the old primary is not started again as
# a primary, and becomes the new standby on request.
pg_demo() { KOVAL_PG_CLUSTER=demo "$pg" "$@"; }
on_node() { psql -X -At -h "$1/run" -p "${KOVAL_PGPORT:-54329}" -U postgres -d postgres -c "$2"; }
pg_demo standby >/dev/null || exit 1
check "both servers listed" [ "$(pg_demo env | grep -c -e "^PGHOST=$KOVAL_PGBASE/run,$KOVAL_PGBASE-2/run$" \
    -e '^PGTARGETSESSIONATTRS=read-write$')" = 2 ]
check "the primary waits for the standby" [ "$(on_node "$KOVAL_PGBASE" "select current_setting('synchronous_commit') || ' ' || current_setting('synchronous_standby_names')")" = "remote_apply koval_node2" ]
pg_demo psql -X -q -d postgres -c "insert into kept values (2)"
check "a commit is on the standby once it returns" [ "$(on_node "$KOVAL_PGBASE-2" "select count(*) from kept")" = 2 ]
pg_demo crash >/dev/null && pg_demo promote >/dev/null
check "the standby took over with every commit" [ "$(pg_demo psql -X -At -d postgres -c "select count(*) from kept where not pg_is_in_recovery()")" = 2 ]
pg_demo start >/dev/null
down() { ! as_server "$pgbin/pg_ctl" -D "$1/data" status >/dev/null; }
check "the old primary stays down" down "$KOVAL_PGBASE"
check "the new primary waits for nobody" [ -z "$(on_node "$KOVAL_PGBASE-2" "show synchronous_standby_names")" ]
pg_demo standby >/dev/null || exit 1
check "the old primary is the new standby" [ "$(on_node "$KOVAL_PGBASE" "select pg_is_in_recovery()")" = t ]
check "both running" grep -q '^standby: running' <<<"$(pg_demo status)"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
