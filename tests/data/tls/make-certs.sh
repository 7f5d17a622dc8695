#!/bin/sh
# Regenerates the test certificates of the local HTTPS test servers:
#   ca.pem                         test root CA (trusted by tests through a client option)
#   server.pem / server.key        server certificate signed by that CA
#   untrusted.pem / untrusted.key  self-signed server certificate nobody trusts
# Names: localhost, 127.0.0.1 and the *.localhost hosts the tests use.
# Valid from 2000 to 2120, so a machine clock that is off does not matter.
set -eu
cd "$(dirname "$0")"
START=20000101000000Z
END=21200101000000Z
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

SAN="DNS:localhost,IP:127.0.0.1"
for h in a b c d e ext other site; do
    SAN="$SAN,DNS:$h.localhost,DNS:*.$h.localhost"
done

mkdir "$tmp/db"
: >"$tmp/db/index.txt"
cat >"$tmp/ca.cnf" <<CNF
[ca]
default_ca = test_ca
[test_ca]
dir = $tmp/db
database = \$dir/index.txt
new_certs_dir = \$dir
rand_serial = yes
default_md = sha256
policy = any
unique_subject = no
copy_extensions = none
[any]
commonName = supplied
[root]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
[server]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature,keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = $SAN
CNF

sign() {  # sign CSR OUT EXTENSIONS [CA-CERT CA-KEY | -selfsign KEY]
    csr=$1 out=$2 ext=$3
    shift 3
    if [ "$1" = -selfsign ]; then
        openssl ca -batch -config "$tmp/ca.cnf" -selfsign -keyfile "$2" -in "$csr" -out "$out" \
            -startdate $START -enddate $END -extensions "$ext" -notext 2>/dev/null
    else
        openssl ca -batch -config "$tmp/ca.cnf" -cert "$1" -keyfile "$2" -in "$csr" -out "$out" \
            -startdate $START -enddate $END -extensions "$ext" -notext 2>/dev/null
    fi
}

openssl req -new -newkey rsa:2048 -nodes -keyout "$tmp/ca.key" -out "$tmp/ca.csr" \
    -subj "/CN=Crawlmere Test Root CA" 2>/dev/null
sign "$tmp/ca.csr" ca.pem root -selfsign "$tmp/ca.key"

openssl req -new -newkey rsa:2048 -nodes -keyout server.key -out "$tmp/server.csr" -subj "/CN=localhost" 2>/dev/null
sign "$tmp/server.csr" server.pem server ca.pem "$tmp/ca.key"

openssl req -new -newkey rsa:2048 -nodes -keyout untrusted.key -out "$tmp/untrusted.csr" -subj "/CN=localhost" 2>/dev/null
sign "$tmp/untrusted.csr" untrusted.pem server -selfsign untrusted.key
chmod 644 server.key untrusted.key
