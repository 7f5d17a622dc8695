#!/bin/sh
# Crawl benchmark: generated static sites served by nginx on 127.0.0.1,
# crawled end to end by crawl_events (full extraction, every event printed)
# and, on the same sites, by wget2 in spider mode with 8 threads as the peer.
#
#   bench/crawl_bench.sh [--runs N] [--pages N] [--scale] [--baseline PATH] [BUILD_DIR]
#
# Two sites of PAGES pages (default 3000): ~9 KB and ~30 KB pages. Each is
# crawled at the machine's full core count and pinned to 4 cores (taskset),
# RUNS times (default 3) per tool, the tools taking turns run by run; the
# table gives the medians. "pages" is the number of distinct HTML pages the
# tool fetched with a GET, counted in the server's log, so a tool that skips
# pages does not look faster. CPU ms/page is user + system time per page.
# --baseline adds a second crawl_events build (say, of main) to every round.
# --scale also crawls ~9 KB sites of 10,000 and 100,000 pages once with
# crawl_events: time and peak resident memory per page.
#
# Needs bench/deps. The machine should be otherwise idle (see `uptime`).
set -eu
cd "$(dirname "$0")/.."

RUNS=3
PAGES=3000
SCALE=0
BASELINE=""
BUILD=build
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) RUNS=$2; shift 2 ;;
        --pages) PAGES=$2; shift 2 ;;
        --scale) SCALE=1; shift ;;
        --baseline) BASELINE=$2; shift 2 ;;
        -*) echo "crawl_bench: unknown option $1" >&2; exit 2 ;;
        *) BUILD=$1; shift ;;
    esac
done

bench/deps
TOOL=$BUILD/tools/crawl_events
for t in "$TOOL" ${BASELINE:+"$BASELINE"}; do
    if [ ! -x "$t" ]; then
        echo "crawl_bench: $t not found; build the project first" >&2
        exit 1
    fi
done

WORK=$(mktemp -d /tmp/crawl-bench.XXXXXX)
NGINX_PID=""
cleanup() {
    if [ -n "$NGINX_PID" ]; then kill "$NGINX_PID" 2>/dev/null || true; fi
    rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# name pages min_kb max_kb: writes the site and its nginx server block.
SERVERS=""
add_site() {
    port=$(free_port)
    python3 bench/gen_site.py "$WORK/$1" "http://127.0.0.1:$port" "$2" 42 "$3" "$4" | sed "s/^/site $1: /"
    echo "$port" > "$WORK/$1.port"
    SERVERS="$SERVERS
    server { listen 127.0.0.1:$port; root $WORK/$1; index index.html; }"
}
add_site s9 "$PAGES" 5 8
add_site s30 "$PAGES" 24 34
if [ "$SCALE" = 1 ]; then
    add_site k10 10000 5 8
    add_site k100 100000 5 8
fi
chmod -R a+rX "$WORK"

mkdir -p "$WORK/tmp"
# etag off: the generated pages share their size and modification time, and
# wget2 skips a page whose ETag it believes it has already seen.
cat > "$WORK/nginx.conf" <<EOF
worker_processes auto;
pid $WORK/nginx.pid;
error_log $WORK/error.log;
events { worker_connections 4096; }
http {
    include /etc/nginx/mime.types;
    default_type application/octet-stream;
    log_format bench '\$request_method \$request_uri \$status';
    access_log $WORK/access.log bench;
    client_body_temp_path $WORK/tmp;
    proxy_temp_path $WORK/tmp;
    fastcgi_temp_path $WORK/tmp;
    uwsgi_temp_path $WORK/tmp;
    scgi_temp_path $WORK/tmp;
    sendfile on;
    tcp_nopush on;
    etag off;
    keepalive_requests 1000000;
    keepalive_timeout 65;
$SERVERS
}
EOF
nginx -e "$WORK/error.log" -p "$WORK" -c "$WORK/nginx.conf"
for _ in $(seq 50); do
    [ -s "$WORK/nginx.pid" ] && break
    sleep 0.1
done
NGINX_PID=$(cat "$WORK/nginx.pid")
for s in s9 s30; do
    for _ in $(seq 50); do
        wget2 -q -O /dev/null "http://127.0.0.1:$(cat "$WORK/$s.port")/" 2>/dev/null && break
        sleep 0.1
    done
done

# Distinct HTML pages fetched with a GET that succeeded: the start page and
# the posts (wget2 may send a HEAD first; that does not count).
html_pages() { grep -E '^GET (/|/[a-z]+/post-[0-9]+\.html) 200$' "$WORK/access.log" | sort -u | wc -l; }

# tool site pin: one crawl; appends "tool site cores pages seconds cpu_s peak_kib"
# to results and echoes it.
crawl_once() {
    tool=$1 site=$2 pin=$3
    base="http://127.0.0.1:$(cat "$WORK/$site.port")/"
    cores=all
    set --
    if [ "$pin" = 4 ]; then
        cores=4
        set -- taskset -c 0-3
    fi
    : > "$WORK/access.log"
    case "$tool" in
        crawl_events | baseline)
            bin=$TOOL
            [ "$tool" = baseline ] && bin=$BASELINE
            "$@" /usr/bin/time -f '%e %U %S %M' -o "$WORK/time" \
                "$bin" "$base" --max-pages unlimited --exclude '' > "$WORK/events.jsonl"
            tail -n 3 "$WORK/events.jsonl" | grep -q '"event":"Finished"' ||
                echo "crawl_bench: $tool did not finish on $site" >&2
            ;;
        wget2)
            (cd "$WORK/tmp" && "$@" /usr/bin/time -f '%e %U %S %M' -o "$WORK/time" \
                wget2 --spider -r -l inf --max-threads=8 --robots=off -q "$base" || true)
            ;;
    esac
    rm -f "$WORK/events.jsonl"
    # A tool that exits non-zero gets a first line about it.
    read -r secs user sys kib <<EOT
$(tail -n 1 "$WORK/time")
EOT
    line="$tool $site $cores $(html_pages) $secs $(python3 -c "print(round($user + $sys, 2))") $kib"
    echo "$line" >> "$WORK/results"
    echo "  $line"
}

TOOLS="crawl_events wget2"
[ -n "$BASELINE" ] && TOOLS="crawl_events baseline wget2"
: > "$WORK/results"
echo
echo "runs (tool site cores pages seconds cpu_s peak_KiB):"
for run in $(seq "$RUNS"); do
    for site in s9 s30; do
        for pin in all 4; do
            for tool in $TOOLS; do crawl_once "$tool" "$site" "$pin"; done
        done
    done
done

echo
echo "medians of $RUNS runs; $(nproc) cores; load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$WORK/results" <<'EOF'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    tool, site, cores, pages, secs, cpu, kib = line.split()
    rows.setdefault((site, cores, tool), []).append((int(pages), float(secs), float(cpu), int(kib)))
names = {"s9": "~9 KB", "s30": "~30 KB"}
print("%-7s %-5s %-13s %6s %8s %8s %12s %9s %9s" %
      ("site", "cores", "tool", "pages", "seconds", "pages/s", "CPU_ms/page", "peak_MiB", "vs_wget2"))
for (site, cores, tool), runs in rows.items():
    pages = statistics.median(r[0] for r in runs)
    secs = statistics.median(r[1] for r in runs)
    rate = statistics.median(r[0] / r[1] for r in runs)
    cpu = statistics.median(1000 * r[2] / max(r[0], 1) for r in runs)
    mib = statistics.median(r[3] for r in runs) / 1024
    peer = rows.get((site, cores, "wget2"))
    ratio = rate / statistics.median(r[0] / r[1] for r in peer) if peer else float("nan")
    print("%-7s %-5s %-13s %6d %8.2f %8.0f %12.3f %9.1f %9.2f" %
          (names[site], cores, tool, pages, secs, rate, cpu, mib, ratio))
EOF

if [ "$SCALE" = 1 ]; then
    echo
    echo "scale (once per site and build, all cores):"
    : > "$WORK/results"
    for site in k10 k100; do
        for tool in crawl_events ${BASELINE:+baseline}; do crawl_once "$tool" "$site" all > /dev/null; done
    done
    python3 - "$WORK/results" <<'EOF'
import sys
print("%-13s %8s %9s %12s %12s %10s %14s" %
      ("tool", "pages", "seconds", "us/page", "CPU_ms/page", "peak_MiB", "peak_KiB/page"))
for line in open(sys.argv[1]):
    tool, site, cores, pages, secs, cpu, kib = line.split()
    pages, secs, cpu, kib = int(pages), float(secs), float(cpu), int(kib)
    print("%-13s %8d %9.2f %12.1f %12.3f %10.1f %14.2f" %
          (tool, pages, secs, 1e6 * secs / pages, 1000 * cpu / pages, kib / 1024, kib / pages))
EOF
fi

echo
echo "server ceiling (wrk, 8 connections, one ~9 KB page, 5 s):"
wrk -t2 -c8 -d5s "http://127.0.0.1:$(cat "$WORK/s9.port")/brewing/post-8.html" | grep -E 'Requests/sec|Transfer/sec'
