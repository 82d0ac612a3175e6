#!/usr/bin/env bash
# A private PgBouncer (session pooling) in front of a server started by tools/pgserver.sh, for benchmarks.
#   tools/pgbouncer.sh start STATE_DIR SERVER_STATE_DIR   start on a free loopback port
#   tools/pgbouncer.sh stop STATE_DIR
# STATE_DIR receives "url" (postgresql://klokk@127.0.0.1:PORT/postgres, through PgBouncer) and "pgpass"
# (the server's password file with a line for PgBouncer's port). PgBouncer 1.18 forwards no "options"
# startup parameter: it ignores it, so settings the program sends that way are set on the database instead.
set -euo pipefail
cmd=${1:?start or stop}
state=${2:?state directory}
as_postgres() { if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }

stop() {
    [ -f "$state/bouncer" ] || return 0
    local dir pid
    dir=$(cat "$state/bouncer")
    if [ -f "$dir/pgbouncer.pid" ]; then
        pid=$(cat "$dir/pgbouncer.pid")
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
    rm -rf "$dir"
    rm -f "$state/bouncer" "$state/url" "$state/pgpass"
}

case "$cmd" in
start)
    server=${3:?server state directory}
    mkdir -p "$state"
    stop
    dir=$(mktemp -d /tmp/klokk-bouncer.XXXXXX)
    echo "$dir" >"$state/bouncer"
    chmod 755 "$dir"
    server_port=$(sed -E 's|.*:([0-9]+)/.*|\1|' "$server/url")
    password=$(cut -d: -f5- "$server/pgpass" | head -1)
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    (umask 077 && printf '"klokk" "%s"\n' "$password" >"$dir/userlist.txt")
    cat >"$dir/pgbouncer.ini" <<INI
[databases]
* = host=127.0.0.1 port=$server_port
[pgbouncer]
listen_addr = 127.0.0.1
listen_port = $port
unix_socket_dir =
auth_type = scram-sha-256
auth_file = $dir/userlist.txt
pool_mode = session
max_client_conn = 2000
default_pool_size = 1000
ignore_startup_parameters = options,extra_float_digits
logfile = $dir/pgbouncer.log
pidfile = $dir/pgbouncer.pid
INI
    [ "$(id -u)" = 0 ] && chown -R postgres "$dir"
    as_postgres /usr/sbin/pgbouncer -d "$dir/pgbouncer.ini"
    for _ in $(seq 100); do
        python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 1)" 2>/dev/null && break
        sleep 0.1
    done
    umask 077
    { cat "$server/pgpass"; printf '127.0.0.1:%s:*:klokk:%s\n' "$port" "$password"; } >"$state/pgpass"
    printf 'postgresql://klokk@127.0.0.1:%s/postgres\n' "$port" >"$state/url"
    ;;
stop)
    stop
    ;;
*)
    echo "usage: $0 start STATE_DIR SERVER_STATE_DIR | stop STATE_DIR" >&2
    exit 2
    ;;
esac
