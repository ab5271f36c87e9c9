# Throw-away PostgreSQL server for the tests, on 127.0.0.1 only, in a folder
# of its own under TMPDIR. Source this file, then:
#   korvadel_pg_start   starts the server and exports KORVADEL_PG_HOST,
#                       KORVADEL_PG_PORT, KORVADEL_PG_USER, KORVADEL_PG_PASSWORD
#                       and KORVADEL_PG_DATABASE; returns non-zero on failure
#   korvadel_pg_stop    stops it and removes its folder; safe to call twice
# As root, initdb and pg_ctl run as the postgres user (initdb refuses root).
# The test user logs in over TCP with a password (scram-sha-256), so a wrong
# password is refused as on a real server. It may make roles: a test logs a
# run in as a user that may only read some of the columns.

korvadel_pg_dir=""
korvadel_pg_bin=""

korvadel_pg_as_owner() {
    if (( EUID == 0 )); then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

korvadel_pg_find_bin() {
    local candidate found=""
    for candidate in /usr/lib/postgresql/*/bin; do
        [[ -x "$candidate/initdb" && -x "$candidate/pg_ctl" ]] && found="$candidate"
    done
    # The glob sorts 9 after 15; prefer 15 when present.
    [[ -x /usr/lib/postgresql/15/bin/initdb ]] && found=/usr/lib/postgresql/15/bin
    [[ -n "$found" ]] || { echo "postgres: no initdb under /usr/lib/postgresql/*/bin" >&2; return 1; }
    korvadel_pg_bin="$found"
}

# A port nobody listens on in 54320-54999, picked from a random start so
# concurrent runs rarely race; the server's own bind is the final check.
korvadel_pg_free_port() {
    local offset=$(( RANDOM % 680 )) i port
    for (( i = 0; i < 680; i++ )); do
        port=$(( 54320 + (offset + i) % 680 ))
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            echo "$port"
            return 0
        fi
    done
    return 1
}

korvadel_pg_start() {
    korvadel_pg_find_bin || return 1
    # As root the postgres user must reach the folder: keep it in /tmp.
    local base="${TMPDIR:-/tmp}"
    (( EUID == 0 )) && base=/tmp
    korvadel_pg_dir=$(mktemp -d "$base/korvadel-pg.XXXXXX") || return 1
    chmod 700 "$korvadel_pg_dir"
    if (( EUID == 0 )); then
        chown postgres:postgres "$korvadel_pg_dir" || return 1
    fi

    local user=korvadel_test password=korvadel-test-pw
    local pwfile="$korvadel_pg_dir/superuser.pw"
    korvadel_pg_as_owner sh -c "printf '%s\n' '$password' > '$pwfile'" || return 1
    if ! korvadel_pg_as_owner "$korvadel_pg_bin/initdb" -D "$korvadel_pg_dir/data" \
            -U postgres --pwfile="$pwfile" --encoding=UTF8 --no-locale \
            --auth-local=trust --auth-host=scram-sha-256 >"$korvadel_pg_dir/initdb.log" 2>&1; then
        echo "postgres: initdb failed:" >&2
        cat "$korvadel_pg_dir/initdb.log" >&2
        return 1
    fi

    local attempt port
    for attempt in 1 2 3 4 5; do
        port=$(korvadel_pg_free_port) || { echo "postgres: no free port" >&2; return 1; }
        if korvadel_pg_as_owner "$korvadel_pg_bin/pg_ctl" -D "$korvadel_pg_dir/data" \
                -l "$korvadel_pg_dir/server.log" -w -t 60 \
                -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$korvadel_pg_dir -c fsync=off" \
                start >/dev/null; then
            break
        fi
        port=""
    done
    if [[ -z "$port" ]]; then
        echo "postgres: the server did not start:" >&2
        cat "$korvadel_pg_dir/server.log" >&2 2>/dev/null
        return 1
    fi

    if ! korvadel_pg_as_owner "$korvadel_pg_bin/psql" -X -q -v ON_ERROR_STOP=1 \
            -h "$korvadel_pg_dir" -p "$port" -U postgres -d postgres \
            -c "CREATE ROLE $user LOGIN CREATEDB CREATEROLE PASSWORD '$password'" >/dev/null; then
        echo "postgres: could not create the test user" >&2
        return 1
    fi

    export KORVADEL_PG_HOST=127.0.0.1
    export KORVADEL_PG_PORT="$port"
    export KORVADEL_PG_USER="$user"
    export KORVADEL_PG_PASSWORD="$password"
    export KORVADEL_PG_DATABASE=postgres
    echo "postgres: test server on 127.0.0.1:$port"
}

korvadel_pg_stop() {
    [[ -n "$korvadel_pg_dir" ]] || return 0
    if [[ -f "$korvadel_pg_dir/data/postmaster.pid" ]]; then
        korvadel_pg_as_owner "$korvadel_pg_bin/pg_ctl" -D "$korvadel_pg_dir/data" \
            -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$korvadel_pg_dir"
    korvadel_pg_dir=""
}
