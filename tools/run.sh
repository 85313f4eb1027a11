#!/usr/bin/env bash
# The main job, as a user runs it: installs what is missing, builds, starts a local dev chain
# (anvil with the game's token collection, api_server/devchain), then runs the staged game, which
# starts the API server through StartPythonApiServer, sends a few requests through the level's
# UAvaxManager and prints every response event as one JSON line on stdout. Everything else the
# programs say goes to stderr. Every wait is bounded; the chain and the server stop on the way out.
#
#   tools/run.sh                      build in build/
#   ZANTREL_BUILD_DIR=DIR tools/run.sh  build in DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZANTREL_BUILD_DIR:-$root/build}

"$root/tools/install-deps.sh" >&2
cmake -S "$root" -B "$build" -G Ninja >&2
cmake --build "$build" >&2

game="$build/stage/Zantrel/Binaries/Linux/Zantrel"
[ -x "$game" ] || { echo "run.sh: the staged game is missing: $game" >&2; exit 1; }
# Plain bash for the few HTTP bytes below, so that no curl program is needed.
api_listening() { timeout 2 bash -c 'exec 4<>/dev/tcp/127.0.0.1/8451' 2>/dev/null; }
api_terminate() {
  timeout 5 bash -c 'exec 4<>/dev/tcp/127.0.0.1/8451 &&
    printf "GET /terminate HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n" >&4 && cat <&4 >/dev/null' 2>/dev/null || true
}
# The API server the game starts listens on 8451; another one there would answer in its place.
if api_listening; then
  echo "run.sh: something already listens on 127.0.0.1:8451; stop it first" >&2
  exit 1
fi

tmp=$(mktemp -d)
chain_pid=""
cleanup() {
  # The server ends itself on "terminate"; ask again in case the run stopped before that
  # (nothing else listened on 8451 when the run began).
  if api_listening; then api_terminate; fi
  if [ -n "$chain_pid" ]; then
    # The chain ends when its stdin closes; after a bound, its process group is killed.
    exec 3>&- || true
    for _ in $(seq 1 100); do kill -0 "$chain_pid" 2>/dev/null || break; sleep 0.1; done
    kill -TERM -- "-$chain_pid" 2>/dev/null || true
    sleep 0.2
    kill -KILL -- "-$chain_pid" 2>/dev/null || true
    wait "$chain_pid" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The dev chain reads its stdin from a pipe that this script holds open, so it ends with the script.
mkfifo "$tmp/chain.in"
setsid node "$root/api_server/devchain/devchain.mjs" --out "$tmp/chain" --port 8545 \
  <"$tmp/chain.in" >"$tmp/chain.out" 2>"$tmp/chain.err" &
chain_pid=$!
exec 3>"$tmp/chain.in"
for _ in $(seq 1 1200); do
  grep -q '^READY ' "$tmp/chain.out" 2>/dev/null && break
  kill -0 "$chain_pid" 2>/dev/null || break
  sleep 0.1
done
if ! grep -q '^READY ' "$tmp/chain.out" 2>/dev/null; then
  echo "run.sh: the dev chain did not start:" >&2
  cat "$tmp/chain.err" >&2
  exit 1
fi

# What the requests ask for: a wallet with tokens, the collection, a data: token and an http token.
read -r wallet contract data_token http_token < <(node -e '
  const d = require(process.argv[1]);
  const id = form => d.tokens.find(t => t.form === form).id;
  console.log(d.wallets[0].address, d.erc721.address, id("data-base64"), id("http"));
' "$tmp/chain/deployment.json")
gateway=$(node -e 'console.log(require(process.argv[1]).ipfsGateway)' "$tmp/chain/deployment.json")

# The staged server reads its settings file, then these variables (the game starts it without
# arguments, and it inherits the game's environment). The dev chain's metadata server is on
# loopback, which the server refuses by default (a token URI is outside input): allowed for this
# demo only.
export ZANTREL_API_RPC_URL=http://127.0.0.1:8545
export ZANTREL_API_IPFS_GATEWAY="$gateway"
export ZANTREL_API_ALLOW_PRIVATE_METADATA=true

manager=ChainLinkActor.AvaxManager
request() { echo "call $manager GetAvaxBlockchainData ($1)"; }
commands=(
  "bind ChainLinkActor"
  "call ViziDerOredFunctionLibrary StartPythonApiServer"
  "wait listening 127.0.0.1:8451 20"
  "$(request "contractMethodName=balanceOf,walletAddress=$wallet,contractAddress=$contract")"
  "$(request "contractMethodName=tokenURI,tokenId=$data_token,contractAddress=$contract")"
  "$(request "contractMethodName=tokenURI,tokenId=$http_token,contractAddress=$contract")"
  "$(request "contractMethodName=noSuchMethod")"
  "wait events 4 60"
  "$(request "contractMethodName=terminate")"
  "wait events 5 20"
  "quit"
)
exec_cmds=$(IFS=';'; echo "${commands[*]}")

# Event lines (JSON objects) to stdout, the game's other lines to stderr.
status=0
# --foreground: Ctrl-C reaches the game, which quits on SIGINT.
timeout --foreground --kill-after=5 180 "$game" "-ExecCmds=$exec_cmds" 3>&- | while IFS= read -r line; do
  case "$line" in
    "{"*) printf '%s\n' "$line" ;;
    *) printf '%s\n' "$line" >&2 ;;
  esac
done || status=$?
exit "$status"
