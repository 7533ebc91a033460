#!/usr/bin/env bash
# Runs Kamailio on loopback for the telephony tests, from kamailio.cfg.in
# beside this script, with a test CA and certificate made in the folder.
#   sip_peers.sh start   <folder> <udp port> <ws port> <wss port>
#   sip_peers.sh drop    <folder>    closes every WebSocket from the server side
#   sip_peers.sh restart <folder>    stops and starts it again on the same ports
#   sip_peers.sh stop    <folder>
# Users: 201 and 202, passwords in passwords.txt of the folder.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
command=${1:?usage: sip_peers.sh start|drop|restart|stop <folder> [udp ws wss]}
folder=${2:?folder}
mkdir -p "$folder"
folder="$(cd "$folder" && pwd)"
modules=/usr/lib/x86_64-linux-gnu/kamailio/modules
control="unix:$folder/kamailio_ctl"

rpc() { kamcmd -s "$control" "$@"; }

wait_until_up() {
  for _ in $(seq 1 100); do
    if rpc core.uptime >/dev/null 2>&1; then
      return 0
    fi
    if ! kill -0 "$(cat "$folder/kamailio.pid")" 2>/dev/null; then
      echo "kamailio ended; its log:" >&2
      cat "$folder/kamailio.log" >&2
      return 1
    fi
    sleep 0.1
  done
  echo "kamailio did not come up within 10 s" >&2
  return 1
}

start() {
  local ports
  read -r ports < "$folder/ports"
  read -r udp ws wss <<< "$ports"
  "$here/make_test_ca.sh" "$folder"
  sed -e "s|@UDP_PORT@|$udp|g" -e "s|@WS_PORT@|$ws|g" -e "s|@WSS_PORT@|$wss|g" -e "s|@FOLDER@|$folder|g" \
      -e "s|@MODULES@|$modules|g" -e "s|@PASSWORD_201@|kamailio-201-secret|g" \
      -e "s|@PASSWORD_202@|kamailio-202-secret|g" "$here/kamailio.cfg.in" > "$folder/kamailio.cfg"
  printf '201 kamailio-201-secret\n202 kamailio-202-secret\n' > "$folder/passwords.txt"
  cat > "$folder/tls.cfg" <<TLS
[server:default]
method = TLSv1.2+
verify_certificate = no
require_certificate = no
private_key = $folder/server.key
certificate = $folder/server.crt

[client:default]
method = TLSv1.2+
verify_certificate = no
require_certificate = no
TLS
  rm -f "$folder/kamailio_ctl"
  kamailio -f "$folder/kamailio.cfg" -Y "$folder" -w "$folder" -DD -E \
    < /dev/null > "$folder/kamailio.log" 2>&1 &
  echo $! > "$folder/kamailio.pid"
  wait_until_up
}

stop() {
  [ -f "$folder/kamailio.pid" ] || return 0
  local pid
  pid=$(cat "$folder/kamailio.pid")
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
  rm -f "$folder/kamailio.pid" "$folder/kamailio_ctl"
}

case "$command" in
  start)
    echo "${3:?udp port} ${4:?ws port} ${5:?wss port}" > "$folder/ports"
    stop
    start
    ;;
  drop)
    # ws.dump lists each connection as "<id>: ws:<peer> -> ws:<local> (…)".
    for id in $(rpc ws.dump | sed -n 's/^[[:space:]]*\([0-9][0-9]*\): wss\{0,1\}:.*/\1/p'); do
      rpc ws.close "$id" >/dev/null
    done
    ;;
  restart)
    stop
    start
    ;;
  stop)
    stop
    ;;
  *)
    echo "unknown command $command" >&2
    exit 2
    ;;
esac
