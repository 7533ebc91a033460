#!/usr/bin/env bash
# Runs a command against a real Secret Service of its own: a private session
# bus (dbus-run-session) with gnome-keyring-daemon, its login keyring made in
# a temporary folder and unlocked with a test password. Both stop afterwards.
#   with_secret_service.sh <command> [arguments...]
set -euo pipefail

if [ -z "${WITH_SECRET_SERVICE_INNER:-}" ]; then
  root=$(mktemp -d)
  trap 'rm -rf "$root"' EXIT
  mkdir -p "$root/data" "$root/run"
  chmod 700 "$root/run"
  # Not exec'd: the trap removes the keyring folder when the bus has ended.
  WITH_SECRET_SERVICE_INNER="$root" dbus-run-session -- "$0" "$@"
  exit $?
fi

root="$WITH_SECRET_SERVICE_INNER"
unset WITH_SECRET_SERVICE_INNER
export XDG_DATA_HOME="$root/data" XDG_RUNTIME_DIR="$root/run"

printf '%s' 'orvane-test-keyring' |
  gnome-keyring-daemon --foreground --unlock --components=secrets > "$root/daemon.log" 2>&1 &
daemon=$!
stop() {
  kill "$daemon" 2> /dev/null || true
  wait "$daemon" 2> /dev/null || true
}
trap stop EXIT

# Ready once the daemon owns the Secret Service's name on the bus.
ready=0
for _ in $(seq 200); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2> /dev/null | grep -q 'boolean true'; then
    ready=1
    break
  fi
  if ! kill -0 "$daemon" 2> /dev/null; then
    break
  fi
  sleep 0.05
done
if [ "$ready" -ne 1 ]; then
  echo "with_secret_service: gnome-keyring-daemon did not start:" >&2
  cat "$root/daemon.log" >&2
  exit 1
fi

"$@"
