#!/usr/bin/env bash
# Runs Kamailio on loopback for the telephony tests, from kamailio.cfg.in
# beside this script, with a test CA and certificate made in the folder.
#   sip_peers.sh start   <folder> <udp port> <ws port> <wss port>
#                        [<rtpengine ng port> <baresip sip port> <baresip control port> <turn port>]
#   sip_peers.sh baresip <folder> opus|pcmu   (re)starts baresip with only that codec
#   sip_peers.sh drop    <folder>    closes every WebSocket from the server side
#   sip_peers.sh restart <folder>    stops and starts Kamailio again on the same ports
#   sip_peers.sh stop    <folder>    stops everything it started
# Users: 201 and 202, passwords in passwords.txt of the folder.
# With the four media ports, also on 127.0.0.1: rtpengine in user space
# (no kernel table), driven by Kamailio, bridging WebRTC on the WebSocket
# leg to plain RTP; baresip registered over UDP as 1002 with auto answer,
# a 440 Hz sine as microphone (ausine), what it hears recorded as WAV
# files in <folder>/recordings (sndfile) and its control socket (ctrl_tcp);
# coturn with user "u", password "p@ss:w/rd"; and, when it is installed,
# PulseAudio on <folder>/pulse/native with a null sink "orvane_mic" whose
# monitor is the default source: what is played into that sink is the
# microphone. The tools' logs are in the folder.
# When the process that started them ends without a stop, they are stopped.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
command=${1:?usage: sip_peers.sh start|drop|restart|stop <folder> [udp ws wss]}
folder=${2:?folder}
mkdir -p "$folder"
folder="$(cd "$folder" && pwd)"
modules=/usr/lib/x86_64-linux-gnu/kamailio/modules
control="unix:$folder/kamailio_ctl"

rpc() { kamcmd -s "$control" "$@"; }

# Waits until the command succeeds, while the process of <name>.pid runs.
wait_until() {
  local name=$1
  shift
  for _ in $(seq 1 600); do
    if "$@" >/dev/null 2>&1; then
      return 0
    fi
    if ! kill -0 "$(cat "$folder/$name.pid")" 2>/dev/null; then
      echo "$name ended; its log:" >&2
      cat "$folder/$name.log" >&2
      return 1
    fi
    sleep 0.1
  done
  echo "$name did not come up within 60 s" >&2
  return 1
}

wait_until_up() {
  wait_until kamailio rpc core.uptime
}

# Waits until the process of the pid file listens on the port.
wait_for_port() {
  local name=$1 protocol=$2 port=$3
  for _ in $(seq 1 600); do
    if ss -H -n -l "-$protocol" "sport = :$port" | grep -q .; then
      return 0
    fi
    if ! kill -0 "$(cat "$folder/$name.pid")" 2>/dev/null; then
      echo "$name ended; its log:" >&2
      cat "$folder/$name.log" >&2
      return 1
    fi
    sleep 0.1
  done
  echo "$name did not listen on $port within 60 s; its log:" >&2
  cat "$folder/$name.log" >&2
  return 1
}

stop_process() {
  local name=$1
  [ -f "$folder/$name.pid" ] || return 0
  local pid
  pid=$(cat "$folder/$name.pid")
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
  rm -f "$folder/$name.pid"
}

start_rtpengine() {
  # RTP ports from a range of its own per folder, so parallel runs rarely meet;
  # rtpengine skips a port that is taken anyway.
  local low=$(( 20000 + (ng % 200) * 100 ))
  rtpengine --config-file=none --foreground --log-stderr --table=-1 --interface=127.0.0.1 \
    --listen-ng="127.0.0.1:$ng" --port-min="$low" --port-max="$(( low + 99 ))" \
    --pidfile="$folder/rtpengine.daemon.pid" --log-level=6 --delete-delay=0 \
    < /dev/null > "$folder/rtpengine.log" 2>&1 &
  echo $! > "$folder/rtpengine.pid"
  wait_for_port rtpengine u "$ng"
}

start_turn() {
  local low=$(( 40000 + (turn % 200) * 50 ))
  turnserver -n --listening-ip=127.0.0.1 --relay-ip=127.0.0.1 --listening-port="$turn" \
    --min-port="$low" --max-port="$(( low + 49 ))" --lt-cred-mech --user='u:p@ss:w/rd' \
    --realm=orvane.test --no-tls --no-dtls --no-cli --allow-loopback-peers --log-file=stdout \
    --simple-log --userdb="$folder/turndb" --pidfile="$folder/turnserver.daemon.pid" \
    < /dev/null > "$folder/turnserver.log" 2>&1 &
  echo $! > "$folder/turnserver.pid"
  wait_for_port turnserver u "$turn"
}

start_pulse() {
  local runtime="$folder/pulse"
  mkdir -p "$runtime"
  rm -f "$runtime/native"
  HOME="$folder" XDG_RUNTIME_DIR="$runtime" PULSE_RUNTIME_PATH="$runtime" \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --system=no \
    -L "module-native-protocol-unix socket=$runtime/native auth-anonymous=1" \
    -L "module-null-sink sink_name=orvane_mic" \
    < /dev/null > "$folder/pulseaudio.log" 2>&1 &
  echo $! > "$folder/pulseaudio.pid"
  wait_until pulseaudio env PULSE_SERVER="unix:$runtime/native" pactl set-default-source orvane_mic.monitor
}

start_baresip() {
  local codec=$1 codecs
  case "$codec" in
    opus) codecs=opus/48000/2 ;;
    pcmu) codecs=pcmu ;;
    *) echo "unknown codec $codec" >&2; return 2 ;;
  esac
  local config="$folder/baresip"
  mkdir -p "$config" "$folder/recordings"
  cat > "$config/config" <<CONFIG
poll_method epoll
net_interface 127.0.0.1
sip_listen 127.0.0.1:$sip
call_local_timeout 120
call_max_calls 4
audio_player aubridge,speaker
audio_alert aubridge,speaker
audio_source ausine,440
ausrc_srate 48000
ausrc_channels 2
rtcp_mux no
jitter_buffer_delay 1-10
module_path /usr/lib/baresip/modules
module opus.so
module g711.so
module aubridge.so
module ausine.so
module sndfile.so
module_tmp uuid.so
module_tmp account.so
module_app menu.so
module_app ctrl_tcp.so
ctrl_tcp_listen 127.0.0.1:$baresip_control
snd_path $folder/recordings
CONFIG
  echo "<sip:1002@pbx.test;transport=udp>;auth_pass=kamailio-1002-secret;outbound=\"sip:127.0.0.1:$udp;transport=udp\";answermode=auto;regint=600;audio_codecs=$codecs" \
    > "$config/accounts"
  baresip -4 -f "$config" < /dev/null > "$folder/baresip.log" 2>&1 &
  echo $! > "$folder/baresip.pid"
  wait_for_port baresip t "$baresip_control"
  # Registered: Kamailio knows 1002's contact.
  for _ in $(seq 1 600); do
    if rpc ul.lookup location 1002 >/dev/null 2>&1; then
      return 0
    fi
    sleep 0.1
  done
  echo "baresip did not register within 60 s; its log:" >&2
  cat "$folder/baresip.log" >&2
  return 1
}

start() {
  local ports
  read -r ports < "$folder/ports"
  read -r udp ws wss ng sip baresip_control turn <<< "$ports"
  local defines=()
  if [ -n "${ng:-}" ]; then
    defines=(-A WITH_MEDIA)
  fi
  "$here/make_test_ca.sh" "$folder"
  sed -e "s|@UDP_PORT@|$udp|g" -e "s|@WS_PORT@|$ws|g" -e "s|@WSS_PORT@|$wss|g" -e "s|@FOLDER@|$folder|g" \
      -e "s|@MODULES@|$modules|g" -e "s|@PASSWORD_201@|kamailio-201-secret|g" \
      -e "s|@PASSWORD_202@|kamailio-202-secret|g" -e "s|@PASSWORD_1002@|kamailio-1002-secret|g" \
      -e "s|@NG_PORT@|${ng:-0}|g" "$here/kamailio.cfg.in" > "$folder/kamailio.cfg"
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
  kamailio -f "$folder/kamailio.cfg" "${defines[@]}" -Y "$folder" -w "$folder" -DD -E \
    < /dev/null > "$folder/kamailio.log" 2>&1 &
  echo $! > "$folder/kamailio.pid"
  wait_until_up
}

stop_kamailio() {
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

# Stops everything when the test process that started it ends without a
# stop (killed at its time-out), unless its folder is gone by then.
watch_parent() {
  local parent=$1
  (
    while kill -0 "$parent" 2>/dev/null && [ -d "$folder" ]; do
      sleep 1
    done
    if [ -d "$folder" ]; then
      "$here/sip_peers.sh" stop "$folder"
    fi
  ) < /dev/null > /dev/null 2>&1 &
}

stop() {
  stop_process baresip
  stop_kamailio
  stop_process rtpengine
  stop_process turnserver
  stop_process pulseaudio
}

case "$command" in
  start)
    echo "${3:?udp port} ${4:?ws port} ${5:?wss port} ${6:-} ${7:-} ${8:-} ${9:-}" > "$folder/ports"
    stop
    read -r udp ws wss ng sip baresip_control turn < "$folder/ports"
    if [ -n "${ng:-}" ]; then
      for tool in rtpengine baresip turnserver; do
        command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 3; }
      done
      start_rtpengine
      start_turn
      if command -v pulseaudio >/dev/null && command -v pactl >/dev/null; then
        start_pulse
      fi
    fi
    watch_parent "$PPID"
    start
    if [ -n "${ng:-}" ]; then
      start_baresip opus
    fi
    ;;
  baresip)
    read -r udp ws wss ng sip baresip_control turn < "$folder/ports"
    stop_process baresip
    start_baresip "${3:?codec}"
    ;;
  drop)
    # ws.dump lists each connection as "<id>: ws:<peer> -> ws:<local> (…)".
    for id in $(rpc ws.dump | sed -n 's/^[[:space:]]*\([0-9][0-9]*\): wss\{0,1\}:.*/\1/p'); do
      rpc ws.close "$id" >/dev/null
    done
    ;;
  restart)
    stop_kamailio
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
