#!/usr/bin/env bash
# koval-host enables KOVAL_USER with the installation's role password at logon: with the right
# one it opens; with a wrong or missing one, or as a user without the role, it stops with a
# clear message and a non-zero exit.
set -u
host=$1
db=koval_hostrole_$$
tmp=$(mktemp -d)
passed=0 failed=0
sql() { psql -X -q -At -v ON_ERROR_STOP=1 -d postgres -c "$1"; }
cleanup() {
    sql "drop database if exists $db with (force)" >/dev/null 2>&1
    rm -rf "$tmp"
}
trap cleanup EXIT
sql "create database $db template ${KOVAL_TEMPLATE_DB:-koval_template}" || exit 1

# case NAME USER SETTINGS EXPECTED: SETTINGS is an INI file, EXPECTED the text the host must
# print ("" for a host that opens and exits 0).
case_() {
    local name=$1 user=$2 settings=$3 expected=$4 out rc
    out=$(KOVAL_CONFIG=$settings timeout 120 "$host" --database "$db" --user "$user" \
        --screenshot "$tmp/shot.png" --screenshot-delay 200 2>&1)
    rc=$?
    if [ -z "$expected" ]; then
        if [ $rc -eq 0 ]; then passed=$((passed + 1)); return; fi
    elif [ $rc -ne 0 ] && [ $rc -ne 124 ] && grep -qF -- "$expected" <<<"$out"; then
        passed=$((passed + 1))
        return
    fi
    echo "FAIL: $name (exit $rc): $out"
    failed=$((failed + 1))
}
printf '[database]\nrole_password=senha-errada-do-papel\n' >"$tmp/wrong.ini"
printf '[insce]\nlibrary=libinsce.so\n' >"$tmp/none.ini"

case_ "right password" KOVAL "$KOVAL_CONFIG" ""
case_ "read-only user" CONSULTA "$KOVAL_CONFIG" ""
case_ "wrong password" KOVAL "$tmp/wrong.ini" "Senha inválida para o papel KOVAL_USER."
case_ "no password" KOVAL "$tmp/none.ini" \
    "Senha do papel KOVAL_USER não configurada (database/role_password)"
case_ "user without the role" VISITANTE "$KOVAL_CONFIG" \
    "O papel KOVAL_USER não foi concedido ao usuário VISITANTE."

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
