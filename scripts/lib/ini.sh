# Reading and writing keys of the module's settings file (an INI file) from the scripts; the
# file is $ini. Sourced, not run.

# ini_get SECTION/KEY: prints one key of the settings file (nothing when missing).
ini_get() {
    awk -v section="[${1%%/*}]" -v key="${1#*/}" '
        /^\[.*\]$/ { in_section = ($0 == section); next }
        in_section && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }' \
        "$ini" 2>/dev/null || true
}

# ini SECTION/KEY VALUE: sets one key of the settings file (mode 0600). The value goes through
# the environment, so a secret never shows in the process list.
ini() {
    local section=${1%%/*} key=${1#*/} tmp
    mkdir -p "$(dirname "$ini")"
    [ -f "$ini" ] || (umask 077 && : >"$ini")
    tmp=$(mktemp "$ini.XXXXXX")
    KOVAL_INI_VALUE=$2 awk -v section="[$section]" -v key="$key" '
        function put() { if (!done) { print key "=" ENVIRON["KOVAL_INI_VALUE"]; done = 1 } }
        /^\[.*\]$/ { if (in_section) put(); in_section = ($0 == section); print; next }
        in_section && index($0, key "=") == 1 { put(); next }
        { print }
        END { if (!done) { if (!in_section) print section; put() } }' "$ini" >"$tmp"
    chmod 600 "$tmp"
    mv "$tmp" "$ini"
}
