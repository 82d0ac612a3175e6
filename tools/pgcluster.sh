#!/usr/bin/env bash
# A private replicated PostgreSQL cluster with automatic failover (pg_auto_failover) for the tests and
# benchmarks: a monitor, a primary and a standby, each on a free loopback port.
#   tools/pgcluster.sh start STATE_DIR          make and start the three, wait until the standby is in sync
#   tools/pgcluster.sh stop STATE_DIR           stop them and remove their data
#   tools/pgcluster.sh fail STATE_DIR           stop the primary at once (pg_autoctl stop --immediate)
#   tools/pgcluster.sh wait-promoted STATE_DIR  wait until the other node is the primary; prints its port
#   tools/pgcluster.sh state STATE_DIR          the monitor's view of the nodes
# STATE_DIR receives "cluster-url" (postgresql://klokk@127.0.0.1:PORT1,127.0.0.1:PORT2/postgres?
# target_session_attrs=read-write, naming both nodes), "url" (the first primary's alone, as tools/pgserver.sh
# writes it) and "pgpass" (the password of every role, for PGPASSFILE). The cluster lives under /tmp, where the postgres user can
# reach it. The monitor notices a failed primary within a few seconds: its checks run every second.
set -euo pipefail
cmd=${1:?start, stop, fail, wait-promoted or state}
state=${2:?state directory}
bin=/usr/lib/postgresql/15/bin

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# Runs a command as the postgres user (pg_autoctl refuses root) with the cluster's own directories.
in_cluster() {
    local cluster=$1
    shift
    local run=(env "XDG_CONFIG_HOME=$cluster/config" "XDG_DATA_HOME=$cluster/share" "XDG_RUNTIME_DIR=$cluster/run"
        "PGHOST=$cluster/socket" "PGPASSFILE=$cluster/pgpass" "$@")
    if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "${run[@]}"; else "${run[@]}"; fi
}

admin_sql() { # cluster port database sql
    in_cluster "$1" "$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$1/socket" -p "$2" -U postgres -d "$3" -Atc "$4"
}

# Node states as the monitor sees them: "port state" per line.
node_states() {
    local cluster=$1
    admin_sql "$cluster" "$(cat "$cluster/monitor.port")" pg_auto_failover \
        "SELECT nodeport || ' ' || reportedstate || ' ' || goalstate FROM pgautofailover.node ORDER BY nodeid"
}

wait_for() { # cluster seconds what: waits until node_states matches the extended regular expression what
    local cluster=$1 seconds=$2 what=$3 i
    for ((i = 0; i < seconds * 4; i++)); do
        if node_states "$cluster" 2>/dev/null | tr '\n' ';' | grep -Eq "$what"; then
            return 0
        fi
        sleep 0.25
    done
    echo "pgcluster: the nodes did not reach \"$what\" in ${seconds}s:" >&2
    node_states "$cluster" >&2 || true
    return 1
}

wait_up() { # cluster port database: waits until the instance takes connections
    local i
    for ((i = 0; i < 240; i++)); do
        admin_sql "$1" "$2" "$3" "SELECT 1" >/dev/null 2>&1 && return 0
        sleep 0.25
    done
    echo "pgcluster: the instance on port $2 did not start" >&2
    return 1
}

init_instance() { # cluster name port
    local cluster=$1 name=$2 port=$3
    in_cluster "$cluster" "$bin/initdb" -D "$cluster/$name" -U postgres --auth-local=trust \
        --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$cluster/$name-initdb.log" 2>&1
    # Small, loopback only, sockets in the cluster's own directory; the auto.conf is read last.
    cat >"$cluster/$name/postgresql.auto.conf" <<EOF
listen_addresses = '127.0.0.1'
unix_socket_directories = '$cluster/socket'
shared_buffers = '32MB'
max_connections = 200
wal_keep_size = '64MB'
EOF
    [ "$(id -u)" = 0 ] && chown postgres "$cluster/$name/postgresql.auto.conf"
    true
}

start_keeper() { # cluster name
    local cluster=$1 name=$2
    in_cluster "$cluster" setsid "$(command -v pg_autoctl)" run --pgdata "$cluster/$name" \
        >>"$cluster/$name.log" 2>&1 </dev/null &
}

stop() {
    [ -f "$state/cluster" ] || return 0
    local cluster name
    cluster=$(cat "$state/cluster")
    for name in node2 node1 monitor; do
        if [ -d "$cluster/$name" ]; then
            in_cluster "$cluster" pg_autoctl stop --immediate --pgdata "$cluster/$name" >/dev/null 2>&1 || true
        fi
    done
    # What pg_autoctl left running (a node stopped before its keeper) goes with its data.
    for name in node2 node1 monitor; do
        if [ -f "$cluster/$name/postmaster.pid" ]; then
            in_cluster "$cluster" "$bin/pg_ctl" -D "$cluster/$name" -m immediate -w stop >/dev/null 2>&1 || true
        fi
    done
    sleep 0.5
    rm -rf "$cluster"
    rm -f "$state/cluster" "$state/url" "$state/cluster-url" "$state/pgpass"
}

start() {
    mkdir -p "$state"
    stop
    local cluster password monitor p1 p2 monitor_url
    cluster=$(mktemp -d /tmp/klokk-pgc.XXXXXX)
    echo "$cluster" >"$state/cluster"
    chmod 755 "$cluster"
    mkdir "$cluster/socket" "$cluster/config" "$cluster/share" "$cluster/run"
    chmod 700 "$cluster/socket" "$cluster/run"
    password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
    # One password for every role of the cluster (the monitor's, the replication's and klokk), which
    # libpq finds here; the nodes' own connections to each other read it the same way.
    (umask 077 && printf '127.0.0.1:*:*:*:%s\n' "$password" >"$cluster/pgpass")
    [ "$(id -u)" = 0 ] && chown -R postgres "$cluster"
    monitor=$(free_port)
    p1=$(free_port)
    p2=$(free_port)
    while [ "$p2" = "$p1" ] || [ "$p2" = "$monitor" ]; do p2=$(free_port); done
    echo "$monitor" >"$cluster/monitor.port"
    echo "$p2" >"$cluster/node2.port"

    init_instance "$cluster" monitor "$monitor"
    in_cluster "$cluster" pg_autoctl create monitor --pgctl "$bin/pg_ctl" --pgdata "$cluster/monitor" \
        --pgport "$monitor" --hostname 127.0.0.1 --skip-pg-hba --no-ssl >"$cluster/monitor.log" 2>&1
    in_cluster "$cluster" pg_autoctl config set --pgdata "$cluster/monitor" postgresql.listen_addresses \
        127.0.0.1 >/dev/null
    start_keeper "$cluster" monitor
    wait_up "$cluster" "$monitor" pg_auto_failover
    admin_sql "$cluster" "$monitor" pg_auto_failover "ALTER ROLE autoctl_node PASSWORD '$password'"
    # Checks every second; a node failing them for two seconds is unhealthy, and a primary that cannot
    # be told to step down is taken as stopped after two more.
    for setting in health_check_period=1000 health_check_timeout=1000 health_check_max_retries=1 \
        health_check_retry_delay=500 node_considered_unhealthy_timeout=2000 primary_demote_timeout=2000 \
        startup_grace_period=2000; do
        admin_sql "$cluster" "$monitor" postgres "ALTER SYSTEM SET pgautofailover.${setting%%=*} = ${setting#*=}"
    done
    admin_sql "$cluster" "$monitor" postgres "SELECT pg_reload_conf()" >/dev/null
    monitor_url="postgresql://autoctl_node@127.0.0.1:$monitor/pg_auto_failover?sslmode=disable"

    # The primary: an instance of our own making, taken over by pg_autoctl.
    init_instance "$cluster" node1 "$p1"
    in_cluster "$cluster" "$bin/pg_ctl" -D "$cluster/node1" -l "$cluster/node1-first.log" -w -t 60 \
        -o "-p $p1" start >/dev/null
    admin_sql "$cluster" "$p1" postgres "CREATE ROLE klokk LOGIN SUPERUSER PASSWORD '$password'"
    in_cluster "$cluster" "$bin/pg_ctl" -D "$cluster/node1" -m fast -w stop >/dev/null
    in_cluster "$cluster" pg_autoctl create postgres --pgctl "$bin/pg_ctl" --pgdata "$cluster/node1" \
        --pgport "$p1" --listen 127.0.0.1 --hostname 127.0.0.1 --name node1 --monitor "$monitor_url" \
        --skip-pg-hba --no-ssl >>"$cluster/node1.log" 2>&1
    start_keeper "$cluster" node1
    wait_for "$cluster" 60 "^$p1 single single"
    wait_up "$cluster" "$p1" postgres
    for role in pgautofailover_replicator pgautofailover_monitor; do
        admin_sql "$cluster" "$p1" postgres "ALTER ROLE $role PASSWORD '$password'"
    done

    # The standby, copied from the primary; replication is synchronous once it is in sync.
    in_cluster "$cluster" pg_autoctl create postgres --pgctl "$bin/pg_ctl" --pgdata "$cluster/node2" \
        --pgport "$p2" --listen 127.0.0.1 --hostname 127.0.0.1 --name node2 --monitor "$monitor_url" \
        --skip-pg-hba --no-ssl >>"$cluster/node2.log" 2>&1
    start_keeper "$cluster" node2
    wait_for "$cluster" 120 "^$p1 primary primary;$p2 secondary secondary"

    umask 077
    cp "$cluster/pgpass" "$state/pgpass"
    printf 'postgresql://klokk@127.0.0.1:%s/postgres\n' "$p1" >"$state/url"
    printf 'postgresql://klokk@127.0.0.1:%s,127.0.0.1:%s/postgres?target_session_attrs=read-write\n' \
        "$p1" "$p2" >"$state/cluster-url"
}

case "$cmd" in
start)
    trap 'status=$?; [ $status = 0 ] || stop; exit $status' EXIT
    start
    ;;
stop)
    stop
    ;;
fail)
    cluster=$(cat "$state/cluster")
    in_cluster "$cluster" pg_autoctl stop --immediate --pgdata "$cluster/node1"
    ;;
wait-promoted)
    cluster=$(cat "$state/cluster")
    p2=$(cat "$cluster/node2.port")
    wait_for "$cluster" 120 "(^|;)$p2 (primary|wait_primary) (primary|wait_primary)"
    echo "$p2"
    ;;
state)
    node_states "$(cat "$state/cluster")"
    ;;
*)
    echo "usage: $0 start|stop|fail|wait-promoted|state STATE_DIR" >&2
    exit 2
    ;;
esac
