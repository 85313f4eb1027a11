// Starts and stops the anvil node shipped in the npm package @foundry-rs/anvil-linux-amd64.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const START_TIMEOUT_MS = 20_000;
const STOP_TIMEOUT_MS = 5_000;

function anvilBinary() {
  let dir;
  try {
    dir = path.dirname(require.resolve('@foundry-rs/anvil-linux-amd64/package.json'));
  } catch {
    throw new Error('anvil is not installed (run: npm ci --prefix api_server/devchain)');
  }
  const binary = path.join(dir, 'bin', 'anvil');
  if (!fs.existsSync(binary)) throw new Error(`anvil binary missing at ${binary}`);
  return binary;
}

// Starts anvil on 127.0.0.1:port (0 = a free port) and resolves when it listens, with
// { process, port, stop() }. Rejects with anvil's own output when it exits or stays silent first.
// onExit(code, signal) is called if anvil ends later without stop() having been called.
export function startAnvil({ port, chainId, onExit }) {
  const binary = anvilBinary();
  return new Promise((resolve, reject) => {
    const child = spawn(binary, ['--host', '127.0.0.1', '--port', String(port), '--chain-id', String(chainId)], {
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let output = '';
    let started = false;
    let stopping = false;
    const exited = new Promise((done) => child.once('exit', (code, signal) => done({ code, signal })));

    const fail = (message) => {
      clearTimeout(timer);
      child.kill('SIGKILL');
      reject(new Error(`${message}\n--- anvil output ---\n${output.trim()}`));
    };
    const timer = setTimeout(() => fail(`anvil did not listen within ${START_TIMEOUT_MS} ms`), START_TIMEOUT_MS);

    const collect = (chunk) => {
      // Anvil logs every call; keep only what helps when start-up fails.
      if (!started) output += chunk.toString();
      if (started) return;
      const m = /Listening on 127\.0\.0\.1:(\d+)/.exec(output);
      if (!m) return;
      started = true;
      clearTimeout(timer);
      resolve({
        process: child,
        port: Number(m[1]),
        async stop() {
          stopping = true;
          if (child.exitCode !== null || child.signalCode !== null) return;
          child.kill('SIGTERM');
          const killer = setTimeout(() => child.kill('SIGKILL'), STOP_TIMEOUT_MS);
          await exited;
          clearTimeout(killer);
        },
      });
    };
    child.stdout.on('data', collect);
    child.stderr.on('data', collect);
    child.once('error', (err) => fail(`cannot start anvil (${binary}): ${err.message}`));
    exited.then(({ code, signal }) => {
      if (!started) fail(`anvil exited before listening (code ${code}, signal ${signal})`);
      else if (!stopping && onExit) onExit(code, signal);
    });
  });
}
