#!/bin/sh
# Crawl benchmark: a generated static site of a few thousand realistic pages
# served by nginx on 127.0.0.1, crawled end to end by crawl_events (full
# extraction, every event printed) and, on the same site, by wget2 in spider
# mode with 8 threads as the peer. Reports pages per second and peak memory
# of each run, and the server's ceiling on one page (wrk, 8 connections).
#
#   bench/crawl_bench.sh [BUILD_DIR] [PAGES] [RUNS]
#
# Defaults: build, 3000 pages, 3 runs of each crawler. Needs bench/deps.
set -eu
cd "$(dirname "$0")/.."
BUILD=${1:-build}
PAGES=${2:-3000}
RUNS=${3:-3}

bench/deps
TOOL=$BUILD/tools/crawl_events
if [ ! -x "$TOOL" ]; then
    echo "crawl_bench: $TOOL not found; build the project first" >&2
    exit 1
fi

WORK=$(mktemp -d /tmp/crawl-bench.XXXXXX)
NGINX_PID=""
cleanup() {
    if [ -n "$NGINX_PID" ]; then kill "$NGINX_PID" 2>/dev/null || true; fi
    rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
BASE="http://127.0.0.1:$PORT"
python3 bench/gen_site.py "$WORK/site" "$BASE" "$PAGES"
chmod -R a+rX "$WORK"

mkdir -p "$WORK/tmp"
cat > "$WORK/nginx.conf" <<EOF
worker_processes auto;
pid $WORK/nginx.pid;
error_log $WORK/error.log;
events { worker_connections 4096; }
http {
    include /etc/nginx/mime.types;
    default_type application/octet-stream;
    log_format bench '\$request_uri \$status';
    access_log $WORK/access.log bench;
    client_body_temp_path $WORK/tmp;
    proxy_temp_path $WORK/tmp;
    fastcgi_temp_path $WORK/tmp;
    uwsgi_temp_path $WORK/tmp;
    scgi_temp_path $WORK/tmp;
    sendfile on;
    tcp_nopush on;
    keepalive_requests 1000000;
    keepalive_timeout 65;
    server {
        listen 127.0.0.1:$PORT;
        root $WORK/site;
        index index.html;
    }
}
EOF
nginx -e "$WORK/error.log" -p "$WORK" -c "$WORK/nginx.conf"
for _ in $(seq 50); do
    [ -s "$WORK/nginx.pid" ] && break
    sleep 0.1
done
NGINX_PID=$(cat "$WORK/nginx.pid")
for _ in $(seq 50); do
    wget2 -q -O /dev/null "$BASE/" 2>/dev/null && break
    sleep 0.1
done

requests() { wc -l < "$WORK/access.log"; }
# Distinct HTML pages served (wget2 sends HEAD before GET): the start page
# and the posts.
html_pages() { grep -E '^(/|/[a-z]+/post-[0-9]+\.html) 200$' "$WORK/access.log" | sort -u | wc -l; }

echo
echo "site: $PAGES pages at $BASE ($(du -sh "$WORK/site" | cut -f1) on disk)"
echo
printf '%-12s %4s %8s %8s %10s %10s %10s\n' crawler run pages requests seconds pages/s peak_MiB

for run in $(seq "$RUNS"); do
    : > "$WORK/access.log"
    /usr/bin/time -f '%e %M' -o "$WORK/time" \
        "$TOOL" "$BASE/" --max-pages unlimited --exclude '' > "$WORK/events.jsonl"
    set -- $(cat "$WORK/time")
    pages=$(grep '"event":"Finished"' "$WORK/events.jsonl" | sed 's/.*"pages_done":\([0-9]*\).*/\1/')
    printf '%-12s %4s %8s %8s %10s %10s %10s\n' crawl_events "$run" "$pages" "$(requests)" "$1" \
        "$(python3 -c "print(round($pages / $1))")" "$(python3 -c "print(round($2 / 1024))")"
done

for run in $(seq "$RUNS"); do
    : > "$WORK/access.log"
    (cd "$WORK" && /usr/bin/time -f '%e %M' -o "$WORK/time" \
        wget2 --spider -r -l inf --max-threads=8 --robots=off -q "$BASE/" || true)
    set -- $(cat "$WORK/time")
    pages=$(html_pages)
    printf '%-12s %4s %8s %8s %10s %10s %10s\n' wget2 "$run" "$pages" "$(requests)" "$1" \
        "$(python3 -c "print(round($pages / $1))")" "$(python3 -c "print(round($2 / 1024))")"
done

echo
echo "server ceiling (wrk, 8 connections, one page, 5 s):"
wrk -t2 -c8 -d5s "$BASE/brewing/post-8.html" | grep -E 'Requests/sec|Transfer/sec'
