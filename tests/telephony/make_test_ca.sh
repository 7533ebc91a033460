#!/usr/bin/env bash
# Makes a test CA, a server certificate it signs for 127.0.0.1 and
# localhost, and a self-signed certificate that nobody trusts, in <folder>:
# ca.crt, server.crt, server.key, untrusted.crt, untrusted.key.
#   make_test_ca.sh <folder>
set -euo pipefail
folder=$1
mkdir -p "$folder"
cd "$folder"
[ -s ca.crt ] && [ -s server.crt ] && [ -s server.key ] && [ -s untrusted.crt ] && [ -s untrusted.key ] && exit 0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/server.ext" <<'EXT'
basicConstraints = CA:FALSE
keyUsage = digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1, DNS:localhost
EXT

openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -sha256 -subj "/CN=Orvane Test CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
  -keyout "$work/ca.key" -out "$work/ca.crt" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -sha256 -subj "/CN=localhost" \
  -keyout "$work/server.key" -out "$work/server.csr" 2>/dev/null
openssl x509 -req -in "$work/server.csr" -CA "$work/ca.crt" -CAkey "$work/ca.key" -CAcreateserial \
  -days 3650 -sha256 -extfile "$work/server.ext" -out "$work/server.crt" 2>/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -sha256 -subj "/CN=localhost" \
  -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" \
  -keyout "$work/untrusted.key" -out "$work/untrusted.crt" 2>/dev/null

# The keys in the classic RSA form, which every reader takes.
for key in server untrusted; do
  openssl rsa -in "$work/$key.key" -traditional -out "$key.key" 2>/dev/null
done
cp "$work/ca.crt" "$work/server.crt" "$work/untrusted.crt" .
chmod 600 server.key untrusted.key
