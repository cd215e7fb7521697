#!/usr/bin/env bash
# koval-host on a database that cannot be reached: one clear message, a non-zero exit, no hang.
set -u
out=$(timeout 60 "$1" --database koval_nao_existe 2>&1)
rc=$?
[ $rc -ne 0 ] && [ $rc -ne 124 ] || { echo "exit code $rc"; exit 1; }
echo "$out" | grep -q 'Não foi possível conectar ao banco de dados koval_nao_existe' ||
    { echo "unexpected output: $out"; exit 1; }
echo "1 passed, 0 failed"
