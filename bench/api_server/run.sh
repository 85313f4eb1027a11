#!/usr/bin/env bash
# Throughput and p99 latency of the API server beside nginx serving the same answer bytes as a static
# file, and of a chain-backed call beside the bare eth_call it makes, all in one run on loopback.
#
#   bench/api_server/run.sh [BUILD_DIR] [SECONDS]
#
# Needs: the staged server in BUILD_DIR (default build/), node + `npm ci --prefix api_server/devchain`,
# wrk and nginx (Debian packages wrk, nginx-light). Prints a table; nothing here is a pass/fail test.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build}"
seconds="${2:-5}"
server="$build/stage/Zantrel/Content/ApiServer/VuzEraridodoziVurude.exe"
io_threads="${ZANTREL_BENCH_IO_THREADS:-2}"
[[ -x "$server" ]] || { echo "no staged server at $server (build it first)" >&2; exit 1; }
for tool in wrk nginx node python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
wait_for() { # file pattern: poll until the file holds the pattern, at most 60 s
  for _ in $(seq 1 600); do grep -q "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  echo "timed out waiting for '$2' in $1" >&2; cat "$1" >&2; exit 1
}

# The dev chain (its stdin is a pipe we keep open; it ends with the script).
mkfifo "$work/chain.in"
node "$root/api_server/devchain/devchain.mjs" --out "$work/chain" < "$work/chain.in" > "$work/chain.out" 2> "$work/chain.err" &
pids+=($!)
exec 3> "$work/chain.in"
wait_for "$work/chain.out" READY
deployment="$work/chain/deployment.json"
json() { python3 -c "import json,sys; d=json.load(open('$deployment')); print(eval(sys.argv[1]))" "$1"; }
rpc="$(json 'd["rpcUrl"]')"
nft="$(json 'd["erc721"]["address"]')"
wallet="$(json 'd["wallets"][0]["address"]')"
token="$(json '[t["id"] for t in d["tokens"] if t["form"]=="data-base64"][0]')"

api_port="$(free_port)"
"$server" --listen "127.0.0.1:$api_port" --rpc-url "$rpc" --io-threads "$io_threads" 2> "$work/server.err" &
pids+=($!)
wait_for "$work/server.err" "listening on"
api="http://127.0.0.1:$api_port"

# Request bodies in the game's form (CRLF, tabs).
plugin_body() { # method wallet token contract
  printf '{\r\n\t"walletAddress": "%s",\r\n\t"contractAddress": "%s",\r\n\t"tokenId": "%s",\r\n\t"contractMethodName": "%s",\r\n\t"trueOrFalse": "",\r\n\t"fillerArgument": "",\r\n\t"pythonServerAddress": "%s",\r\n\t"operationType": "",\r\n\t"requestVerb": "POST"\r\n}' \
    "$2" "$4" "$3" "$1" "$api"
}
wrk_script() { # file method body-file
  python3 - "$1" "$2" "$3" <<'PY'
import json, sys
out, method, body_file = sys.argv[1:]
body = open(body_file, 'rb').read().decode()
with open(out, 'w') as f:
    f.write('wrk.method = "POST"\n')
    f.write('wrk.body = %s\n' % json.dumps(body))
    f.write('wrk.headers["Content-Type"] = "application/json"\n')
    f.write('wrk.headers["User-Agent"] = "X-UnrealEngine-Agent"\n')
    if method:
        f.write('wrk.headers["contractMethodName"] = "%s"\n' % method)
PY
}

plugin_body tokenURI "" "$token" "$nft" > "$work/uri.body"
plugin_body balanceOf "$wallet" "" "$nft" > "$work/balance.body"
printf '{"jsonrpc":"2.0","id":1,"method":"eth_call","params":[{"to":"%s","data":"0x70a08231000000000000000000000000%s"},"latest"]}' \
  "$nft" "${wallet#0x}" > "$work/ethcall.body"
wrk_script "$work/uri.lua" tokenURI "$work/uri.body"
wrk_script "$work/balance.lua" balanceOf "$work/balance.body"
wrk_script "$work/ethcall.lua" "" "$work/ethcall.body"
uri_url="$api/tokenURI/$token/$nft"
balance_url="$api/balanceOf/$wallet/$nft"

# Warm the description cache and keep the exact answer bytes for nginx.
mkdir -p "$work/www"
chmod 755 "$work" "$work/www" # nginx workers may run as another user
curl -sf -X POST -H 'Content-Type: application/json' --data-binary @"$work/uri.body" "$uri_url" > "$work/www/uri.json"
curl -sf -X POST -H 'Content-Type: application/json' --data-binary @"$work/balance.body" "$balance_url" > "$work/www/balance.json"
chmod 644 "$work/www/"*.json
grep -q '"OperationType":"uri"' "$work/www/uri.json" || { echo "tokenURI did not answer a description" >&2; exit 1; }

nginx_port="$(free_port)"
mkdir -p "$work/nginx"
cat > "$work/nginx/nginx.conf" <<CONF
worker_processes $io_threads;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  default_type application/json;
  keepalive_requests 1000000;
  client_body_temp_path $work/nginx/body;
  server { listen 127.0.0.1:$nginx_port; root $work/www; }
}
CONF
nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" -g 'daemon off;' &
pids+=($!)
for _ in $(seq 1 100); do curl -sf "http://127.0.0.1:$nginx_port/uri.json" >/dev/null && break; sleep 0.1; done
cmp -s <(curl -s "http://127.0.0.1:$nginx_port/uri.json") "$work/www/uri.json" || { echo "nginx does not serve the answer" >&2; exit 1; }

run() { # connections url [script] -> "requests/s p99"
  local conns="$1" url="$2" script="${3:-}" threads=$(( $1 < 4 ? $1 : 4 ))
  local out
  out="$(wrk -t"$threads" -c"$conns" -d"${seconds}s" --latency ${script:+-s "$script"} "$url")"
  local rps p99 p50
  rps="$(awk '/Requests\/sec/ {print $2}' <<<"$out")"
  p50="$(awk '$1=="50%" {print $2}' <<<"$out")"
  p99="$(awk '$1=="99%" {print $2}' <<<"$out")"
  echo "$rps $p50 $p99"
}

printf '%-34s %6s %12s %10s %10s\n' "case" "conns" "requests/s" "p50" "p99"
declare -A rps
for conns in 1 64 256; do
  for case in nginx-static api-tokenURI-cached-POST api-tokenURI-cached-GET api-balanceOf-POST anvil-eth_call; do
    case "$case" in
      nginx-static) result="$(run "$conns" "http://127.0.0.1:$nginx_port/uri.json")" ;;
      api-tokenURI-cached-POST) result="$(run "$conns" "$uri_url" "$work/uri.lua")" ;;
      api-tokenURI-cached-GET) result="$(run "$conns" "$uri_url")" ;;
      api-balanceOf-POST) result="$(run "$conns" "$balance_url" "$work/balance.lua")" ;;
      anvil-eth_call) result="$(run "$conns" "$rpc" "$work/ethcall.lua")" ;;
    esac
    read -r r p50 p99 <<<"$result"
    rps["$case/$conns"]="$r"
    printf '%-34s %6s %12s %10s %10s\n' "$case" "$conns" "$r" "$p50" "$p99"
  done
done

echo
echo "ratios (target: cached answers >= 0.5x nginx; a chain-backed call costs about one eth_call)"
for conns in 1 64 256; do
  python3 - "$conns" "${rps[nginx-static/$conns]}" "${rps[api-tokenURI-cached-POST/$conns]}" \
    "${rps[api-balanceOf-POST/$conns]}" "${rps[anvil-eth_call/$conns]}" <<'PY'
import sys
conns, nginx, cached, balance, ethcall = sys.argv[1], *map(float, sys.argv[2:])
print(f"  {conns:>3} connections: cached tokenURI / nginx = {cached / nginx:.2f}x; "
      f"balanceOf / bare eth_call = {balance / ethcall:.2f}x throughput")
PY
done
echo "(server: $io_threads I/O threads; nginx: $io_threads workers; $seconds s per case)"
