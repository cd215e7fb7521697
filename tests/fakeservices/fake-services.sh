#!/usr/bin/env bash
# scripts/fake-services for two checkouts at once (two state folders, two demo databases):
# each fake on its own free port, each database and settings file pointed at its own fake,
# a running fake reused, a dead or rebuilt one replaced, someone else's process never touched.
set -uo pipefail
fs=$KOVAL_SOURCE_DIR/scripts/fake-services
tmp=$(mktemp -d /tmp/koval-fs.XXXXXX)
foreign=()
passed=0 failed=0

sql() { psql -X -q -At -v ON_ERROR_STOP=1 -d "$@"; }
cleanup() {
    for c in a b; do fake "$c" stop >/dev/null 2>&1; done
    for p in "${foreign[@]}"; do kill "$p" 2>/dev/null; done
    for c in a b; do sql postgres -c "drop database if exists fs_${c}_$$ with (force)" 2>/dev/null; done
    rm -rf "$tmp"
}
trap cleanup EXIT

check() { # name, then a command that must succeed
    local name=$1
    shift
    if "$@"; then passed=$((passed + 1)); else echo "FAIL: $name"; failed=$((failed + 1)); fi
}
# Runs scripts/fake-services as checkout $1.
fake() {
    KOVAL_RUN_DIR=$tmp/$1 KOVAL_DEMO_DB=fs_$1_$$ KOVAL_BUILD=$tmp/build KOVAL_CONFIG= \
        "$fs" "${@:2}"
}
not() { ! "$@"; }
quiet() { "$@" >/dev/null; }
pid_of() { cat "$tmp/$1/smgeo.pid" 2>/dev/null; }
port_of() { sed -n '1s/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$tmp/$1/smgeo.log"; }
alive() { [ -e "/proc/$1" ] && ! grep -q '^State:.*Z' "/proc/$1/status" 2>/dev/null; }
row_url() { sql "fs_$1_$$" -c "select string_agg(distinct url, ' ') from koval_mat.integracao_api where nome like 'SMGEO%'"; }
# Authenticates with the demo credentials at URL, trusting the CA of checkout $2.
auth() {
    curl -sS --max-time 10 --cacert "$tmp/$2/smgeo-tls/ca.pem" -H 'Content-Type: application/json' \
        -d '{"email":"integracao@koval.com.br","senha":"demo-smgeo","dominio":"koval"}' \
        "$1/api/v1/autenticacao" 2>/dev/null | grep -q '"error": *false'
}
# Consults monitoring request $2 at checkout $1's fake (which moves it on a step) and prints
# the state it answers.
consult() {
    local url token ca=$tmp/$1/smgeo-tls/ca.pem
    url=$(row_url "$1")
    token=$(curl -sS --max-time 10 --cacert "$ca" -H 'Content-Type: application/json' \
        -d '{"email":"integracao@koval.com.br","senha":"demo-smgeo","dominio":"koval"}' \
        "$url/api/v1/autenticacao" 2>/dev/null | sed -n 's/.*"X-Token": *"\([0-9a-f]*\)".*/\1/p')
    curl -sS --max-time 10 --cacert "$ca" -H "X-Token: $token" "$url/api/v1/solicitacao/$2" \
        2>/dev/null | sed -n 's/.*"status_solicitacao": *"\([0-9]*\)".*/\1/p'
}

# A build folder of our own, so a rebuilt binary can be shown.
mkdir -p "$tmp/build/bin" "$tmp/a" "$tmp/b"
cp "$KOVAL_BIN_DIR/fake-smgeo" "$KOVAL_BIN_DIR/fake-cep" "$tmp/build/bin/"
for c in a b; do
    sql postgres -c "create database fs_${c}_$$ template ${KOVAL_TEMPLATE_DB:-koval_template}" || exit 1
done

# Two checkouts start at once.
fake a start >"$tmp/a.out" 2>&1 &
fake b start >"$tmp/b.out" 2>&1
wait
check "a started" grep -q '^smgeo 127.0.0.1:[0-9]* (started' "$tmp/a.out"
check "b started" grep -q '^smgeo 127.0.0.1:[0-9]* (started' "$tmp/b.out"
pa=$(port_of a) pb=$(port_of b)
check "ports differ" [ -n "$pa" -a -n "$pb" -a "$pa" != "$pb" ]
check "a's interface rows" [ "$(row_url a)" = "https://127.0.0.1:$pa" ]
check "b's interface rows" [ "$(row_url b)" = "https://127.0.0.1:$pb" ]
check "a's earlier links follow" [ "$(sql "fs_a_$$" -c "select count(*) from koval_pec.propriedade_rural_documentos
    where url_retorno_niceplanet like 'https://127.0.0.1:%' and url_retorno_niceplanet not like 'https://127.0.0.1:$pa/%'")$(sql "fs_a_$$" -c "select count(*) from koval_pec.ordem_compra_monitoramento
    where link_pdf_resultado not like 'https://127.0.0.1:$pa/%'")" = 00 ]
check "a's settings name its CA" grep -qx "extra_ca_file=$tmp/a/smgeo-tls/ca.pem" "$tmp/a/koval.ini"
check "settings file private" [ "$(stat -c %a "$tmp/a/koval.ini")" = 600 ]
check "a answers with a's CA" auth "$(row_url a)" a
check "b answers with b's CA" auth "$(row_url b)" b
check "a's CA does not trust b" not auth "https://127.0.0.1:$pb" a
check "no password on the command line" not grep -q demo-smgeo "/proc/$(pid_of a)/cmdline"
# The postal-code fake beside it: its address in the settings, the access code's fixed parts
# made up there and passed in the environment only.
ini_of() { sed -n "s/^$2=//p" "$tmp/$1/koval.ini"; }
cep_port=$(sed -n '1s/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$tmp/a/cep.log")
check "a's settings name its postal-code fake" \
    [ "$(ini_of a service_url)" = "https://127.0.0.1:$cep_port/WS/ConsultaCepWS.dll/soap/ISDMCep" ]
check "access code parts made up" \
    grep -Eqx '[0-9]{10}' <<<"$(ini_of a access_prefix)$(ini_of a access_code)$(ini_of a access_suffix)"
check "access code parts differ per checkout" [ "$(ini_of a access_suffix)" != "$(ini_of b access_suffix)" ]
check "no access code on the command line" \
    not grep -q "$(ini_of a access_suffix)" "/proc/$(cat "$tmp/a/cep.pid")/cmdline"

# Started again: the running fake is reused.
pid=$(pid_of a)
out=$(fake a start)
check "reused: same process" [ "$(pid_of a)" = "$pid" ]
check "reused: said so" grep -q "(running, pid $pid)" <<<"$out"
# The demo's open requests are known to its fake, and a reused fake keeps their states.
check "open request known" [ "$(consult b 79003)" = 1 ]
quiet fake b start
check "reused: its state kept" [ "$(consult b 79003)" = 2 ]

# Died: replaced, on a new address that the database follows.
kill -KILL "$pid"
sleep 0.2
fake a start >/dev/null
check "dead one replaced" alive "$(pid_of a)"
check "replaced: new process" [ "$(pid_of a)" != "$pid" ]
check "replaced: rows follow" [ "$(row_url a)" = "https://127.0.0.1:$(port_of a)" ]

# Rebuilt since it started: replaced by the new build.
pid=$(pid_of a)
cp "$tmp/build/bin/fake-smgeo" "$tmp/build/bin/fake-smgeo.new"
mv "$tmp/build/bin/fake-smgeo.new" "$tmp/build/bin/fake-smgeo"
check "rebuilt one reported" grep -q 'older build' <<<"$(fake a status)"
fake a start >/dev/null
check "rebuilt one stopped" not alive "$pid"
check "rebuilt one restarted" alive "$(pid_of a)"

# A pid file naming b's fake (same user, same program, other checkout): left alone.
pa=$(pid_of a) pb=$(pid_of b)
echo "$pb" >"$tmp/a/smgeo.pid"
fake a stop >/dev/null
check "other checkout's fake untouched by stop" alive "$pb"
fake a start >/dev/null
check "other checkout's fake untouched by start" alive "$pb"
check "a got a fake of its own" [ "$(pid_of a)" != "$pb" ]
check "a's own fake alive" alive "$(pid_of a)"
kill "$pa" 2>/dev/null # the one whose pid file was overwritten

# A pid file naming another user's process, or holding rubbish: left alone, replaced.
if [ "$(id -u)" -eq 0 ]; then
    runuser -u nobody -- sleep 300 &
    sleep 0.2
    other=$(pgrep -u nobody -n -x sleep)
else
    other=1
fi
foreign+=("$other")
fake a stop >/dev/null
echo "$other" >"$tmp/a/smgeo.pid"
fake a stop >/dev/null
fake a start >/dev/null
check "another user's process untouched" alive "$other"
check "started beside it" [ "$(pid_of a)" != "$other" ]
check "a's fake alive beside it" alive "$(pid_of a)"
fake a stop >/dev/null
echo rubbish >"$tmp/a/smgeo.pid"
check "rubbish pid file" quiet fake a start
check "status running" quiet fake a status

# Stopped: the processes are gone and status says so.
pa=$(pid_of a) pb=$(pid_of b)
fake a stop >/dev/null
fake b stop >/dev/null
sleep 0.2
check "a stopped" not alive "$pa"
check "b stopped" not alive "$pb"
fake a status >/dev/null
check "status after stop" [ $? -eq 3 ]
check "pid files removed" [ ! -e "$tmp/a/smgeo.pid" -a ! -e "$tmp/b/smgeo.pid" ]

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
