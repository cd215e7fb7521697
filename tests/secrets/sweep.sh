#!/usr/bin/env bash
# After the suite: no password the tests configure, not the role password of the test run's
# settings, no password of the template database's integration settings and no token the
# platform hands out appears in what the tests printed (ctest's log of the run) or in the
# database server's log.
#   sweep.sh BUILD_DIR SECRET...
set -uo pipefail
build=$1
shift
secrets=("$@")
template=${KOVAL_TEMPLATE_DB:-koval_template}
# The role password the test database was built with, from the test run's settings file.
if [ -n "${KOVAL_CONFIG:-}" ]; then
    ini=$KOVAL_CONFIG
    . "${KOVAL_SOURCE_DIR:?}/scripts/lib/ini.sh"
    s=$(ini_get database/role_password)
    [ -n "$s" ] && secrets+=("$s")
fi
while IFS= read -r s; do
    [ -n "$s" ] && secrets+=("$s")
done < <(psql -X -q -At -d "$template" -c \
    "select senha from koval_mat.integracao_api where coalesce(senha, '') <> ''" 2>/dev/null)

files=()
[ -f "$build/Testing/Temporary/LastTest.log" ] && files+=("$build/Testing/Temporary/LastTest.log")
server_log=$(dirname "${PGHOST:?}")/server.log
[ -r "$server_log" ] && files+=("$server_log")
if [ ${#files[@]} -eq 0 ]; then
    echo "nothing to sweep"
    exit 0
fi

found=0
for s in "${secrets[@]}"; do
    # ctest's log names this sweep's own command line, secrets and all: that line is not a leak.
    if hits=$(grep -a -n -F -- "$s" "${files[@]}" | grep -v -F 'secrets/sweep.sh'); then
        echo "secret \"${s:0:3}…\" found:"
        echo "$hits" | cut -c1-200 | head -5
        found=1
    fi
done
# The platform's tokens are 48 hexadecimal digits.
if hits=$(grep -a -n -E '(^|[^0-9a-f])[0-9a-f]{48}([^0-9a-f]|$)' "${files[@]}"); then
    echo "token found:"
    echo "$hits" | cut -c1-200 | head -5
    found=1
fi
echo "swept ${#secrets[@]} secrets over: ${files[*]}"
exit $found
