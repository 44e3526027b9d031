#!/usr/bin/env bash
# The room server as an operator meets it: its packages installed into a clean Debian 12 root, booted under a real
# systemd (systemd-nspawn -b, a network of its own with only loopback), then docs/deploy.md followed: the install,
# the plain unit and its restart after kill -9, broken settings that must end as failed, a fleet of template
# instances on the machine's Redis with a whole duel across it, a Redis outage, a drain, a reinstall and a removal.
#
#     tests/service/service_test.sh DEB_DIR SCRATCH [DUEL_TEST]
#
# DEB_DIR holds runfire_*.deb and runfire-rooms_*.deb (scripts/package.sh); DUEL_TEST is the test_scenes binary whose
# FleetDuel test plays the duel against the container's servers. The Debian root is made once and kept in
# RUNFIRE_SERVICE_ROOT (default: .runfire-cache/debootstrap-bookworm beside the source tree); the container writes
# to a memory overlay, so the kept root stays clean. Exits 77 (skipped, with the reason) where it cannot run.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_root=$(cd "$here/../.." && pwd)
debs=$1
scratch=$2
duel=${3:-}
root=${RUNFIRE_SERVICE_ROOT:-$(dirname "$source_root")/.runfire-cache/debootstrap-bookworm}

skip() {
    echo "$here/service_test.sh: Skipped"
    echo "$*"
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "the systemd service test needs root (systemd-nspawn boots a container)"
command -v systemd-nspawn >/dev/null || skip "no systemd-nspawn (Debian package systemd-container)"
command -v debootstrap >/dev/null || skip "no debootstrap"
command -v nsenter >/dev/null || skip "no nsenter (util-linux)"
shopt -s nullglob
game_debs=("$debs"/runfire_*.deb)
server_debs=("$debs"/runfire-rooms_*.deb)
[ ${#game_debs[@]} -eq 1 ] && [ ${#server_debs[@]} -eq 1 ] ||
    skip "no packages in $debs (scripts/package.sh makes them; scripts/test.sh runs it before the tests)"
debs=$(cd "$debs" && pwd)

rm -rf "$scratch"
mkdir -p "$scratch"
started=$SECONDS
step() { echo "== [$((SECONDS - started)) s] $*"; }
fail() {
    echo "FAILED: $*" >&2
    if [ -n "${leader:-}" ]; then
        echo "--- the servers' journal:" >&2
        in_ct journalctl --no-pager -n 60 -u 'runfire-rooms*' >&2 || true
    fi
    exit 1
}

step "Debian 12 root in $root"
"$here/debian_root.sh" "$root" "$debs" || fail "could not make the Debian root (log: $root.log)"

step "boot"
# The root is the container's read-only lower layer: held shared while it runs, so no other run changes it.
exec 8>"$root.lock"
flock -s 8
systemd-nspawn -q --keep-unit --register=no --volatile=overlay --private-network -D "$root" --bind-ro="$debs:/debs" -b \
    </dev/null >"$scratch/console.log" 2>&1 &
nspawn=$!
leader=
cleanup() {
    kill -TERM "$nspawn" 2>/dev/null || true  # nspawn powers the container off
    for _ in $(seq 100); do
        kill -0 "$nspawn" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -KILL "$nspawn" 2>/dev/null || true
}
trap cleanup EXIT
# The container's init: the process named systemd among nspawn's children.
for _ in $(seq 100); do
    for pid in $(pgrep -P "$nspawn" || true); do
        [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = systemd ] && leader=$pid
    done
    [ -n "$leader" ] && break
    kill -0 "$nspawn" 2>/dev/null || fail "systemd-nspawn ended: $(tail -n 20 "$scratch/console.log")"
    sleep 0.1
done
[ -n "$leader" ] || fail "no systemd came up in the container"
# A command in the container, as an operator's shell there would run it.
in_ct() { nsenter -t "$leader" -a -- env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }
# Until its init listens on its bus, systemctl cannot ask it; then it waits for the boot to finish.
state=
for _ in $(seq 60); do
    state=$(timeout 60 nsenter -t "$leader" -a -- systemctl is-system-running --wait 2>&1) || true
    case "$state" in
        running | degraded) break ;;
        *"Failed to connect to bus"* | *"No such file"*) sleep 0.5 ;;
        *) fail "the container's boot ended '$state'" ;;
    esac
done
case "$state" in
    running | degraded) ;;
    *) fail "the container's boot did not finish: '$state'" ;;
esac

# Polls `condition` (a shell command run on the host) for up to `seconds`.
within() {
    local seconds=$1
    shift
    local until=$((SECONDS + seconds))
    while ! eval "$@" >/dev/null 2>&1; do
        [ $SECONDS -lt $until ] || return 1
        sleep 0.2
    done
}
prop() { in_ct systemctl show -P "$2" "$1"; }
# journal_has TEXT [journalctl options]: a journal line holds TEXT.
journal_has() {
    local text=$1
    shift
    in_ct journalctl --no-pager -o cat "$@" | grep -qF -- "$text"
}
# unit_log UNIT [journalctl options]: the unit's lines.
unit_log() {
    local unit=$1
    shift
    in_ct journalctl --no-pager -o cat -u "$unit" "$@"
}

step "install (deploy.md: apt install redis-server ./runfire-rooms_*.deb), with the game"
in_ct env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends redis-server \
    "/debs/$(basename "${game_debs[0]}")" "/debs/$(basename "${server_debs[0]}")" >"$scratch/install.log" 2>&1 ||
    fail "apt-get install: $(tail -n 20 "$scratch/install.log")"
[ "$(in_ct systemctl is-active runfire-rooms)" = active ] || fail "runfire-rooms.service is not active after install"
# The fleet key the package made: 64 hex digits that only root and the service's group read.
key_stat=$(in_ct stat -c '%a %U:%G %s' /etc/runfire-rooms/fleet.key 2>&1) || fail "no fleet key after install: $key_stat"
[ "$key_stat" = "640 root:runfire-rooms 64" ] || fail "the fleet key is '$key_stat', not '640 root:runfire-rooms 64'"
in_ct runfire-rooms --probe 127.0.0.1:7777 >/dev/null || fail "--probe got no answer from runfire-rooms.service"
if in_ct runfire-rooms --probe 127.0.0.1:7700 --probe-timeout 0.5 2>/dev/null; then
    fail "--probe of a port where nothing serves exited 0"
fi
# Type=notify: systemd heard "ready" after the server had bound its port, not when the process started.
unit_log runfire-rooms -o short-monotonic >"$scratch/plain.log"
listening=$(grep -n "listening on UDP port 7777" "$scratch/plain.log" | head -1 | cut -d: -f1)
started_line=$(grep -n "Started runfire-rooms.service" "$scratch/plain.log" | head -1 | cut -d: -f1)
[ -n "$listening" ] && [ -n "$started_line" ] && [ "$listening" -lt "$started_line" ] ||
    fail "the unit was started before the server listened: $(cat "$scratch/plain.log")"

step "sandbox: systemd-analyze security"
in_ct systemd-analyze security runfire-rooms.service >"$scratch/security.log" 2>&1 || true
exposure=$(grep -o "Overall exposure level for runfire-rooms.service: [0-9.]*" "$scratch/security.log" | awk '{print $NF}')
echo "   exposure of runfire-rooms.service under the booted systemd: $exposure"
awk -v e="$exposure" 'BEGIN { exit !(e != "" && e <= 2.0) }' || fail "exposure $exposure is above 2.0"

step "kill -9 restarts it"
before=$(prop runfire-rooms MainPID)
in_ct systemctl kill -s KILL runfire-rooms
within 10 '[ "$(prop runfire-rooms MainPID)" != "$before" ] && [ "$(prop runfire-rooms MainPID)" != 0 ] &&
    [ "$(in_ct systemctl is-active runfire-rooms)" = active ]' || fail "runfire-rooms did not come back after kill -9"
[ "$(prop runfire-rooms NRestarts)" = 1 ] || fail "NRestarts is $(prop runfire-rooms NRestarts), not 1"

step "a hung server (SIGSTOP) misses its watchdog and is restarted"
[ "$(prop runfire-rooms WatchdogTimestampMonotonic)" != 0 ] || fail "the server never pinged its watchdog"
before=$(prop runfire-rooms MainPID)
in_ct kill -STOP "$before"
# 10 s of watchdog, then SIGABRT, which a stopped process leaves pending until SIGKILL follows TimeoutStopSec later.
within 40 '[ "$(prop runfire-rooms MainPID)" != "$before" ] && [ "$(prop runfire-rooms MainPID)" != 0 ] &&
    [ "$(in_ct systemctl is-active runfire-rooms)" = active ]' || fail "the hung server was not restarted"
unit_log runfire-rooms | grep -q "Watchdog timeout" || fail "systemd did not say it was the watchdog"
[ "$(prop runfire-rooms NRestarts)" = 2 ] || fail "NRestarts is $(prop runfire-rooms NRestarts), not 2"

step "SIGHUP changes nothing and says so"
before=$(prop runfire-rooms MainPID)
in_ct systemctl kill -s HUP runfire-rooms
within 5 'journal_has "SIGHUP: nothing to reload" -u runfire-rooms -p notice' || fail "no journal line about SIGHUP"
[ "$(prop runfire-rooms MainPID)" = "$before" ] && [ "$(in_ct systemctl is-active runfire-rooms)" = active ] ||
    fail "SIGHUP stopped the server"

step "broken settings end as failed, without a restart loop"
# instance port, its /etc/default/runfire-rooms-PORT, the most restarts allowed, what the journal must say (at
# priority err or worse).
cases=(
    "7791|OPTIONS=--no-such-option|0|--no-such-option"
    "7792|OPTIONS=--bind ::1|0|IPv4 only"
    "7777|ADVERTISE=|5|cannot listen on UDP 0.0.0.0:7777: Address already in use"
    "7794|WEBSOCKET=--websocket 127.0.0.1:8794 --websocket-cert /etc/runfire-rooms/no.pem --websocket-key /etc/runfire-rooms/no.pem|0|cannot read the WebSocket certificate"
)
for case in "${cases[@]}"; do
    IFS='|' read -r port setting most said <<<"$case"
    unit=runfire-rooms@$port
    echo "$setting" | in_ct tee "/etc/default/runfire-rooms-$port" >/dev/null
    in_ct systemctl start "$unit" >/dev/null 2>&1 || true
    within 30 '[ "$(in_ct systemctl is-active "$unit")" = failed ]' ||
        fail "$unit ($setting) is $(in_ct systemctl is-active "$unit") after 30 s, not failed"
    restarts=$(prop "$unit" NRestarts)
    [ "$restarts" -le "$most" ] || fail "$unit ($setting) restarted $restarts times"
    unit_log "$unit" -p err | grep -qF -- "$said" || fail "$unit: no error line '$said' in: $(unit_log "$unit")"
    in_ct systemctl is-failed --quiet "$unit" || fail "$unit is not listed as failed"
    echo "   $unit ($setting): failed after $restarts restarts, saying '$said'"
    in_ct systemctl reset-failed "$unit"
    in_ct rm -f "/etc/default/runfire-rooms-$port"
done

step "a fleet on this machine (deploy.md: one server per core, here three)"
printf 'DIRECTORY=--directory redis://127.0.0.1:6379/0\nMAX_PEERS=2100\n' | in_ct tee /etc/default/runfire-rooms >/dev/null
in_ct systemctl disable --now runfire-rooms >/dev/null 2>&1
ports=(7777 7778 7779)
# One of them also serves browsers over wss:// (deploy.md: a certificate the service's group reads), one made here.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 1 -subj /CN=127.0.0.1 \
    -addext subjectAltName=IP:127.0.0.1 -keyout "$scratch/tls.key" -out "$scratch/tls.crt" 2>/dev/null ||
    fail "openssl made no certificate"
in_ct install -d -m 0750 -g runfire-rooms /etc/runfire-rooms/tls
for part in crt key; do
    in_ct tee "/etc/runfire-rooms/tls/rooms.$part" <"$scratch/tls.$part" >/dev/null
    in_ct chgrp runfire-rooms "/etc/runfire-rooms/tls/rooms.$part"
    in_ct chmod 0640 "/etc/runfire-rooms/tls/rooms.$part"
done
for port in "${ports[@]}"; do
    # deploy.md's instance file, with its figures for a scraper on a TCP port of its own.
    printf 'ADVERTISE=--advertise 127.0.0.1:%s\nOPTIONS=--metrics 127.0.0.1:%s\n' "$port" $((port + 2000)) |
        in_ct tee "/etc/default/runfire-rooms-$port" >/dev/null
    if [ "$port" = 7778 ]; then printf 'WEBSOCKET=--websocket 127.0.0.1:8778 --websocket-cert %s --websocket-key %s\n' \
        /etc/runfire-rooms/tls/rooms.crt /etc/runfire-rooms/tls/rooms.key | in_ct tee -a /etc/default/runfire-rooms-7778 >/dev/null; fi
    in_ct systemctl enable --now "runfire-rooms@$port" >/dev/null 2>&1 || fail "runfire-rooms@$port did not start"
    # Ready means registered: started (enable --now waits for it), it is in the directory.
    in_ct redis-cli --raw KEYS '*' | grep -q "127.0.0.1:$port" || fail "runfire-rooms@$port is active but not registered"
    in_ct runfire-rooms --probe "127.0.0.1:$port" >/dev/null || fail "--probe of runfire-rooms@$port"
done
# A server of the fleet with no ADVERTISE refuses to start, and the unit says so at once.
in_ct systemctl start runfire-rooms@7793 >/dev/null 2>&1 || true
within 10 '[ "$(in_ct systemctl is-active runfire-rooms@7793)" = failed ]' || fail "runfire-rooms@7793 without ADVERTISE did not fail"
unit_log runfire-rooms@7793 -p err | grep -q "requires --advertise" || fail "runfire-rooms@7793 did not say why"
[ "$(prop runfire-rooms@7793 NRestarts)" = 0 ] || fail "runfire-rooms@7793 was restarted"
in_ct systemctl reset-failed runfire-rooms@7793

step "wss:// of runfire-rooms@7778: TLS with its certificate, and its address in the fleet's entry"
answer=$(nsenter --net="/proc/$leader/ns/net" -- curl -s -o /dev/null -w '%{http_code}' --cacert "$scratch/tls.crt" \
    https://127.0.0.1:8778/) || true
[ "$answer" = 426 ] || fail "https://127.0.0.1:8778/ answered '$answer', not 426 (a WebSocket is expected there)"
in_ct redis-cli --raw GET runfire:server:127.0.0.1:7778 | grep -qF '"websocket":"wss://127.0.0.1:8778/"' ||
    fail "the fleet entry of runfire-rooms@7778 does not advertise wss://127.0.0.1:8778/"
unit_log runfire-rooms@7778 | grep -qF "TCP port 8778 (WebSocket)" || fail "runfire-rooms@7778 did not say it serves WebSocket"

step "a duel across the fleet, under the shipped units"
if [ -n "$duel" ]; then
    servers=$(printf '127.0.0.1:%s,' "${ports[@]}")
    # The test runs on the host, in the container's network (its loopback is where the servers listen).
    RUNFIRE_FLEET_SERVERS=${servers%,} nsenter --net="/proc/$leader/ns/net" -- "$duel" --gtest_filter='FleetDuel.*' \
        >"$scratch/duel.log" 2>&1 || fail "the fleet duel failed: $(tail -n 40 "$scratch/duel.log")"
    grep -q "1 test.*PASSED\|\[  PASSED  \] 1 test" "$scratch/duel.log" || fail "the fleet duel did not run: $(tail "$scratch/duel.log")"
    in_ct journalctl --no-pager -o cat -u 'runfire-rooms@*' >"$scratch/fleet.log"
    for said in 'room "duel" opened' 'redirected to 127.0.0.1:7777 for room "duel"' 'connected from'; do
        grep -qF "$said" "$scratch/fleet.log" || fail "the journal of the duel lacks '$said'"
    done
else
    echo "   (no duel test given)"
fi

step "the fleet's figures on /metrics"
nsenter --net="/proc/$leader/ns/net" -- curl -sf http://127.0.0.1:9778/metrics >"$scratch/metrics.txt" ||
    fail "no /metrics from runfire-rooms@7778"
for line in 'runfire_rooms_directory_up 1' 'runfire_rooms_fleet_servers 2' 'runfire_rooms_fleet_load{server="127.0.0.1:7777"}' \
    'runfire_rooms_directory_latency_seconds'; do
    grep -qF "$line" "$scratch/metrics.txt" || fail "/metrics of runfire-rooms@7778 lacks '$line': $(cat "$scratch/metrics.txt")"
done

step "Redis stopped: a warning in the journal; back: registered again"
in_ct systemctl stop redis-server
within 10 'in_ct journalctl --no-pager -o cat -p warning -u "runfire-rooms@*" | grep -q "unreachable"' ||
    fail "no warning-priority line about the unreachable directory"
in_ct systemctl start redis-server
within 10 'unit_log runfire-rooms@7778 | grep -q "reachable again"' || fail "runfire-rooms@7778 did not register again"

step "readiness: a fleet server is not active before it has registered"
# Its own directory, on a port where no Redis listens yet (the machine's redis-server would be started with it).
printf 'DIRECTORY=--directory redis://127.0.0.1:6390/0\nADVERTISE=--advertise 127.0.0.1:7780\n' |
    in_ct tee /etc/default/runfire-rooms-7780 >/dev/null
in_ct systemctl start --no-block runfire-rooms@7780
sleep 3
[ "$(in_ct systemctl is-active runfire-rooms@7780)" = activating ] ||
    fail "runfire-rooms@7780 is $(in_ct systemctl is-active runfire-rooms@7780) with its Redis down, not activating"
in_ct runfire-rooms --probe 127.0.0.1:7780 >/dev/null || fail "runfire-rooms@7780 does not serve while it waits"
in_ct redis-server --port 6390 --save '' --daemonize yes >/dev/null
within 10 '[ "$(in_ct systemctl is-active runfire-rooms@7780)" = active ]' || fail "runfire-rooms@7780 never became active"
in_ct systemctl stop runfire-rooms@7780
in_ct redis-cli -p 6390 shutdown nosave >/dev/null 2>&1 || true

step "retire a server (deploy.md: drain, wait, disable): it ends by itself and is not restarted"
in_ct systemctl kill -s USR1 runfire-rooms@7779
within 10 '[ "$(in_ct systemctl is-active runfire-rooms@7779)" = inactive ]' ||
    fail "the drained runfire-rooms@7779 is $(in_ct systemctl is-active runfire-rooms@7779)"
unit_log runfire-rooms@7779 | grep -q "^drained$" || fail "no 'drained' line"
in_ct systemctl disable runfire-rooms@7779 >/dev/null 2>&1
[ "$(in_ct systemctl is-enabled runfire-rooms@7779)" = disabled ] || fail "runfire-rooms@7779 is still enabled"

step "reinstall: every running server restarts on the new program, the retired one stays down"
running_ports=(7777 7778)
declare -A old
for port in "${running_ports[@]}"; do old[$port]=$(prop "runfire-rooms@$port" MainPID); done
in_ct env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --reinstall "/debs/$(basename "${server_debs[0]}")" \
    >"$scratch/reinstall.log" 2>&1 || fail "apt-get install --reinstall: $(tail "$scratch/reinstall.log")"
for port in "${running_ports[@]}"; do
    pid=$(prop "runfire-rooms@$port" MainPID)
    [ "$pid" != "${old[$port]}" ] && [ "$pid" != 0 ] || fail "runfire-rooms@$port was not restarted (pid $pid)"
    exe=$(in_ct readlink "/proc/$pid/exe")
    [ "$exe" = /usr/bin/runfire-rooms ] || fail "runfire-rooms@$port runs $exe"
done
[ "$(in_ct systemctl is-active runfire-rooms@7779)" = inactive ] || fail "the reinstall started the retired server"
[ "$(in_ct systemctl is-enabled runfire-rooms)" = disabled ] || fail "the reinstall enabled runfire-rooms.service again"

step "bring the retired server back (deploy.md: enable --now)"
in_ct systemctl enable --now runfire-rooms@7779 >/dev/null 2>&1 || fail "runfire-rooms@7779 did not start again"
in_ct runfire-rooms --probe 127.0.0.1:7779 >/dev/null || fail "--probe of the returned runfire-rooms@7779"

step "remove stops every server; purge forgets them"
in_ct env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq runfire-rooms >"$scratch/remove.log" 2>&1 ||
    fail "apt-get remove: $(tail "$scratch/remove.log")"
running=$(in_ct systemctl list-units --no-legend --plain --state=active 'runfire-rooms*' | awk '{print $1}')
[ -z "$running" ] || fail "still active after remove: $running"
! in_ct pgrep -x runfire-rooms >/dev/null || fail "runfire-rooms processes left after remove"
# They said goodbye to the fleet: no entry of theirs is left for the others to route to.
left=$(in_ct redis-cli --raw KEYS 'runfire:server:*')
[ -z "$left" ] || fail "the removed servers are still in the directory: $left"
in_ct env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq runfire-rooms >>"$scratch/remove.log" 2>&1
[ -z "$(in_ct sh -c 'ls /etc/systemd/system/*.wants/ | grep runfire-rooms')" ] || fail "enablement links left after purge"
! in_ct test -e /etc/runfire-rooms/fleet.key || fail "the fleet key left after purge"
# What the operator put beside it (the WebSocket's certificate) stays.
in_ct test -e /etc/runfire-rooms/tls/rooms.crt || fail "the purge removed the operator's certificate"

step "done"
rm -rf "$scratch"
