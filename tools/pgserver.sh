#!/usr/bin/env bash
# A private PostgreSQL server for the tests and benchmarks.
#   tools/pgserver.sh start STATE_DIR   initdb and start on a free loopback port with a socket directory of its own
#   tools/pgserver.sh stop STATE_DIR    stop it and remove its data
# STATE_DIR receives "url" (postgresql://klokk@127.0.0.1:PORT/postgres) and "pgpass" (the password of the
# user klokk, for PGPASSFILE). The cluster lives under /tmp, where the postgres user can reach it.
# KLOKK_PG_MAX_CONNECTIONS (default 200) sets how many connections the server takes.
set -euo pipefail
cmd=${1:?start or stop}
state=${2:?state directory}
bin=/usr/lib/postgresql/15/bin
as_postgres() { if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }

stop() {
    [ -f "$state/cluster" ] || return 0
    local cluster; cluster=$(cat "$state/cluster")
    if [ -d "$cluster/data" ]; then
        as_postgres "$bin/pg_ctl" -D "$cluster/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$cluster"
    rm -f "$state/cluster" "$state/url" "$state/pgpass"
}

case "$cmd" in
start)
    mkdir -p "$state"
    stop
    cluster=$(mktemp -d /tmp/klokk-pg.XXXXXX)
    echo "$cluster" >"$state/cluster"
    chmod 755 "$cluster"
    password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
    printf '%s\n' "$password" >"$cluster/pw"
    mkdir "$cluster/socket"
    [ "$(id -u)" = 0 ] && chown postgres "$cluster" "$cluster/socket" "$cluster/pw"
    as_postgres "$bin/initdb" -D "$cluster/data" -U klokk --pwfile="$cluster/pw" --auth-host=scram-sha-256 \
        --auth-local=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$cluster/initdb.log" 2>&1
    rm -f "$cluster/pw"
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    as_postgres "$bin/pg_ctl" -D "$cluster/data" -l "$cluster/server.log" -w -t 60 \
        -o "-c listen_addresses=127.0.0.1 -p $port -k $cluster/socket -c max_connections=${KLOKK_PG_MAX_CONNECTIONS:-200}" \
        start >/dev/null
    umask 077
    printf '127.0.0.1:%s:*:klokk:%s\n' "$port" "$password" >"$state/pgpass"
    printf 'postgresql://klokk@127.0.0.1:%s/postgres\n' "$port" >"$state/url"
    ;;
stop)
    stop
    ;;
*)
    echo "usage: $0 start|stop STATE_DIR" >&2
    exit 2
    ;;
esac
