#!/usr/bin/env bash
# Two clones run the demo at the same time: as root, the second clone belongs to a second local
# user (made once, "koval-demo2"); otherwise both belong to the caller. Each clone builds what
# the demo runs, both demos start together, and while both windows are open each database must
# point at its own fake SMGEO on its own port. Both register windows are saved to OUTDIR.
#   tests/rundemo/two-clones.sh OUTDIR
# Not part of ctest: it builds two clones (set CCACHE_DISABLE=1 to time a cold first build).
set -euo pipefail
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
out=$(mkdir -p "${1:?output folder}" && cd "$1" && pwd)
commit=$(git -C "$src" rev-parse HEAD)
user2=koval-demo2

# as CLONE CMD...: runs CMD in clone a or b as its owner.
as() {
    local clone=$1
    shift
    if [ "$clone" = b ] && [ -n "${owner_b:-}" ]; then
        runuser -u "$owner_b" -- env -i HOME="$home_b" PATH="$PATH" LANG=C.UTF-8 \
            ${CCACHE_DISABLE:+CCACHE_DISABLE=1} bash -c 'cd "$0" && exec "$@"' "$dir_b" "$@"
    else
        (cd "$([ "$clone" = a ] && echo "$dir_a" || echo "$dir_b")" && "$@")
    fi
}
clone() { git clone -q "$src" "$1" && git -C "$1" checkout -q "$commit"; }

work=$(mktemp -d /var/tmp/koval-two.XXXXXX)
chmod 755 "$work"
dir_a=$work/a
clone "$dir_a"
if [ "$(id -u)" -eq 0 ] && { id "$user2" >/dev/null 2>&1 || useradd -m -s /bin/bash "$user2"; }; then
    owner_b=$user2
    home_b=$(getent passwd "$user2" | cut -d: -f6)
    dir_b=$home_b/koval-$(basename "$work")
    clone "$dir_b"
    install -d -o "$user2" "$out/b"
else
    dir_b=$work/b
    clone "$dir_b"
    mkdir -p "$out/b"
fi
mkdir -p "$out/a"
echo "clone a: $dir_a ($(id -un)); clone b: $dir_b (${owner_b:-$(id -un)})"

finish() {
    as a scripts/run --stop >/dev/null 2>&1 || true
    as b scripts/run --stop >/dev/null 2>&1 || true
}
trap finish EXIT

# Both clones are built by the caller, whose compiler cache knows the objects already (the
# second user's own cache would start cold); then clone b is handed to its owner, whose
# scripts/run finds the demo up to date.
for c in a b; do
    start=$(date +%s)
    (cd "$([ "$c" = a ] && echo "$dir_a" || echo "$dir_b")" && scripts/build --target demo) \
        >"$out/$c/build.log" 2>&1 || { tail -n 30 "$out/$c/build.log"; exit 1; }
    echo "clone $c: demo built in $(($(date +%s) - start)) s"
done
[ -z "${owner_b:-}" ] || chown -R "$owner_b:" "$dir_b"

# Both demos at once; the windows stay open long enough to be checked side by side.
as a scripts/run --screenshot "$out/a/register.png" --screenshot-delay 25000 >"$out/a/run.log" 2>&1 &
run_a=$!
sleep 3 # xvfb-run -a picks its display by looking, so two at the very same moment may collide
as b scripts/run --screenshot "$out/b/register.png" --screenshot-delay 20000 >"$out/b/run.log" 2>&1 &
run_b=$!

hosts_up() { [ "$(pgrep -fc "^$1/build/bin/koval-host" || true)" -ge 1 ]; }
for _ in $(seq 120); do
    hosts_up "$dir_a" && hosts_up "$dir_b" && break
    sleep 1
done
hosts_up "$dir_a" && hosts_up "$dir_b" || { tail "$out"/*/run.log; echo "FAIL: both hosts never ran at once"; exit 1; }

failed=0
url_of() { as "$1" scripts/pg-local psql -X -At -d koval_demo -c "select url from koval_mat.integracao_api where nome = 'SMGEO'"; }
for c in a b; do
    status=$(as "$c" scripts/fake-services status)
    port=$(sed -n 's/^smgeo 127\.0\.0\.1:\([0-9]*\) (running.*/\1/p' <<<"$status")
    url=$(url_of "$c")
    echo "clone $c: $(head -n 1 <<<"$status"); SMGEO row $url"
    printf -v "port_$c" %s "$port"
    [ -n "$port" ] && [ "$url" = "https://127.0.0.1:$port" ] || { echo "FAIL: clone $c not on its own fake"; failed=1; }
done
[ "$port_a" != "$port_b" ] || { echo "FAIL: both clones on one port"; failed=1; }
grep -h '^Demo database' "$out"/*/run.log

wait "$run_a" || { echo "FAIL: demo a"; failed=1; }
wait "$run_b" || { echo "FAIL: demo b"; failed=1; }
ls "$out"/a/*.png "$out"/b/*.png
finish
for c in a b; do
    if as "$c" scripts/fake-services status >/dev/null; then echo "FAIL: clone $c's fakes still run"; failed=1; fi
done
rm -rf "$work" "$dir_b"
[ $failed -eq 0 ] && echo "two clones ran the demo side by side"
exit $failed
