#!/usr/bin/env node
// The local dev chain: anvil on loopback with chain id 43114, an ERC-721 collection and an ERC-20
// deployed and minted, and a loopback metadata server for the token URIs. Writes DIR/deployment.json,
// prints "READY DIR/deployment.json" and runs until SIGTERM, SIGINT or the end of its stdin.
//
//   node devchain.mjs --out DIR [--port N] [--metadata-port N]     (N = 0 or absent: a free port)
import fs from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { startAnvil } from './lib/anvil.mjs';
import { compileContracts } from './lib/compile.mjs';
import { deployDevChain } from './lib/deploy.mjs';
import { startMetadataServer } from './lib/metadataServer.mjs';
import { Rpc } from './lib/rpc.mjs';

const CHAIN_ID = 43114;
const USAGE = 'usage: node devchain.mjs --out DIR [--port N] [--metadata-port N]';

function parsePort(text, flag) {
  if (text === undefined) return 0;
  if (!/^\d{1,5}$/.test(text) || Number(text) > 65535) throw new Error(`${flag} wants a port number 0-65535, got "${text}"`);
  return Number(text);
}

function parseCommandLine() {
  const { values } = parseArgs({
    options: { out: { type: 'string' }, port: { type: 'string' }, 'metadata-port': { type: 'string' }, help: { type: 'boolean' } },
    strict: true,
    allowPositionals: false,
  });
  if (values.help) {
    process.stdout.write(`${USAGE}\n`);
    process.exit(0);
  }
  if (!values.out) throw new Error('--out DIR is required');
  return { out: values.out, port: parsePort(values.port, '--port'), metadataPort: parsePort(values['metadata-port'], '--metadata-port') };
}

let anvil = null;
let metadata = null;
let ending = false;

// Stops everything this script started and exits; safe to call more than once.
async function end(code, message) {
  if (message) process.stderr.write(`devchain: ${message}\n`);
  if (ending) return;
  ending = true;
  metadata?.close();
  await anvil?.stop().catch(() => {});
  process.exit(code);
}

// The end of stdin is the parent's death notice: only a pipe, socket or terminal can give one
// (stdin from /dev/null or a file would end at once).
function watchStdin() {
  let stat;
  try {
    stat = fs.fstatSync(0);
  } catch {
    return;
  }
  if (!stat.isFIFO() && !stat.isSocket() && !process.stdin.isTTY) return;
  process.stdin.on('data', () => {});
  process.stdin.on('end', () => end(0));
  process.stdin.on('error', () => end(0));
}

async function main() {
  let args;
  try {
    args = parseCommandLine();
  } catch (err) {
    process.stderr.write(`devchain: ${err.message}\n${USAGE}\n`);
    process.exit(2);
  }
  for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) process.on(signal, () => end(0));
  watchStdin();

  fs.mkdirSync(args.out, { recursive: true });
  metadata = await startMetadataServer(args.metadataPort);
  const anvilStarting = startAnvil({
    port: args.port,
    chainId: CHAIN_ID,
    onExit: (code, signal) => end(1, `anvil exited unexpectedly (code ${code}, signal ${signal})`),
  });
  anvilStarting.catch(() => {}); // reported below, after compiling
  const contracts = compileContracts(); // overlaps with anvil's start-up
  anvil = await anvilStarting;
  if (ending) return end(0);

  const rpcUrl = `http://127.0.0.1:${anvil.port}`;
  const rpc = new Rpc(rpcUrl);
  const chainId = Number(BigInt(await rpc.send('eth_chainId')));
  if (chainId !== CHAIN_ID) throw new Error(`anvil reports chain id ${chainId}, expected ${CHAIN_ID}`);

  const deployment = await deployDevChain({ rpc, contracts, rpcUrl, chainId, metadataBase: `http://127.0.0.1:${metadata.port}`, metadata });
  const file = path.join(args.out, 'deployment.json');
  fs.writeFileSync(`${file}.tmp`, `${JSON.stringify(deployment, null, 2)}\n`);
  fs.renameSync(`${file}.tmp`, file);
  process.stdout.write(`READY ${file}\n`);
}

process.on('uncaughtException', (err) => end(1, err.stack ?? String(err)));
process.on('unhandledRejection', (err) => end(1, err?.stack ?? String(err)));
main().catch((err) => end(1, err.message));
