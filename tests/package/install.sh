#!/usr/bin/env bash
# The Debian package as a site gets it: scripts/package builds it and lints it; it holds
# exactly the files a site runs (nothing of the tests, benchmarks, fake services or demo), no
# path of this machine, dependencies that Debian satisfies, and an example settings file that
# explains every setting without a secret; unpacked into a folder, its own koval-host opens
# the register from its own module on a database of the test cluster (the picture goes to
# KOVAL_SCREENSHOTS/package-register.png), and its own libinsce.so checks registrations.
set -uo pipefail
tmp=$(mktemp -d /var/tmp/koval-package.XXXXXX)
db=koval_pkg_$$
admin() { psql -X -q -At -h "$PGHOST" -p "$PGPORT" -U postgres -d postgres "$@"; }
cleanup() {
    admin -c "drop database if exists $db with (force)" >/dev/null 2>&1
    rm -rf "$tmp"
}
trap cleanup EXIT
passed=0 failed=0
check() {
    local name=$1
    shift
    if "$@"; then passed=$((passed + 1)); else echo "FAIL: $name"; failed=$((failed + 1)); fi
}

deb=$(KOVAL_BUILD=$KOVAL_BUILD_DIR "$KOVAL_SOURCE_DIR/scripts/package" "$tmp/out" | tail -1)
[ -f "$deb" ] || { echo "FAIL: scripts/package made no package"; exit 1; }
arch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
doc=usr/share/doc/koval-propriedaderural

# Exactly these files: anything else (a test program, a benchmark, a fake service, demo
# data) is a mistake of an install rule.
expected=$(sort <<LIST
usr/bin/koval-host
usr/lib/$arch/koval/libpropriedaderural.so
usr/lib/$arch/libinsce.so
usr/share/man/man1/koval-host.1.gz
$doc/copyright
$doc/changelog.gz
$doc/examples/propriedaderural.ini
usr/share/lintian/overrides/koval-propriedaderural
LIST
)
files=$(dpkg-deb --fsys-tarfile "$deb" | tar -tv | awk '$1 !~ /^d/ {sub(/^\.\//, "", $6); print $6}' | sort)
check "files of the package" [ "$files" = "$expected" ]
[ "$files" = "$expected" ] || diff <(echo "$expected") <(echo "$files")

# Every dependency is a Debian package this system has (it built and runs the programs), and
# the libraries the module links are among them.
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6core6 libqt6gui6 libqt6widgets6 libqt6sql6 libqt6sql6-psql libqt6network6 \
    libqt6printsupport6 libpq5 libxlsxwriter4 libc6; do
    check "depends on $p" grep -Eq "(^|, )$p( |,|$)" <<<"$depends"
done
check "dependencies satisfied" apt-get install -s -qq "$deb" >/dev/null

dpkg-deb -x "$deb" "$tmp/root"
check "no path of this machine in the package" \
    bash -c '! grep -rlF -e "$1" -e "$2" "$3"' _ "$KOVAL_SOURCE_DIR" "$KOVAL_BUILD_DIR" "$tmp/root"

# The example settings file: every setting of the README's table in its section, no secret
# with a value, and nothing set at all (a copy of it changes nothing).
check "example settings file" python3 - "$KOVAL_SOURCE_DIR/README.md" "$tmp/root/$doc/examples/propriedaderural.ini" <<'PY'
import re, sys
readme = open(sys.argv[1], encoding="utf-8").read()
table = readme.split("## Settings of the module", 1)[1].split("\n## ", 1)[0]
keys = {k for row in table.splitlines() if row.startswith("| `")
        for k in re.findall(r"`([a-z_]+/[a-z_]+)`", row.split("|")[1])}
section, commented, active = None, set(), []
for line in open(sys.argv[2], encoding="utf-8"):
    line = line.strip()
    if m := re.fullmatch(r"\[(\w+)\]", line):
        section = m[1]
    elif m := re.fullmatch(r";(\w+)=.*", line):
        commented.add(f"{section}/{m[1]}")
    elif line and not line.startswith(";"):
        active.append(line)
missing = sorted(keys - commented)
ok = bool(keys) and not missing and not active
if not ok:
    print("settings of the README missing from the example:", missing, "set in it:", active)
sys.exit(0 if ok else 1)
PY

# The installed host with its own module, found beside itself (not this build's), on a fresh
# copy of the test database; libinsce.so from the installed library folder as the system's
# library path would give it.
for attempt in $(seq 50); do
    admin -c "create database $db template koval_template" 2>/dev/null && break
    sleep 0.2 # another test is cloning the template
done
shots=${KOVAL_SCREENSHOTS:-$tmp/shots}
mkdir -p "$shots"
shot=$shots/package-register.png
rm -f "$shot" "${shot%.png}-1.png"
# The site's settings: the example, with the role password set as the administrator sets it
# (the test run's own, from its settings file).
role_password=$(sed -n 's/^role_password=//p' "$KOVAL_CONFIG" | head -n 1)
sed "s|^;role_password=\$|role_password=$role_password|" \
    "$tmp/root/$doc/examples/propriedaderural.ini" >"$tmp/propriedaderural.ini"
chmod 600 "$tmp/propriedaderural.ini"
check "role password set in the site's settings" grep -q "^role_password=." "$tmp/propriedaderural.ini"
installed() {
    env -u KOVAL_MODULE QT_QPA_PLATFORM=offscreen KOVAL_CONFIG="$tmp/propriedaderural.ini" \
        LD_LIBRARY_PATH="$tmp/root/usr/lib/$arch" "$@"
}
installed LD_DEBUG=files timeout 120 "$tmp/root/usr/bin/koval-host" --host "$PGHOST" \
    --port "$PGPORT" --database "$db" --open-register --screenshot "$shot" 2>"$tmp/host.log"
rc=$?
check "installed host ran (exit $rc)" [ $rc -eq 0 ]
check "installed module loaded" \
    grep -q "file=$tmp/root/usr/lib/$arch/koval/libpropriedaderural.so .*dynamically loaded" "$tmp/host.log"
# The register opens over the host's window: two pictures, the register's in front.
check "register window saved" test -s "$shot" -a -s "${shot%.png}-1.png"
[ $rc -eq 0 ] || grep -v '^ *[0-9]*:' "$tmp/host.log" | tail -20

check "installed libinsce.so by name" installed python3 - "$tmp/root" <<'PY'
import ctypes, sys
lib = ctypes.CDLL("libinsce.so")
check = lib.ConsisteInscricaoEstadual
check.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
maps = open("/proc/self/maps").read()
ok = (sys.argv[1] + "/usr/lib/") in maps and check(b"110042490114", b"SP") == 0 \
    and check(b"110042490115", b"SP") == 1
sys.exit(0 if ok else 1)
PY

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
