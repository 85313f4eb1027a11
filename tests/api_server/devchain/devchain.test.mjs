// devchain.mjs as a program: how it ends, and how it fails.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const script = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..', '..', 'api_server', 'devchain', 'devchain.mjs');

// Runs the script; resolves { child, stdout(), stderr(), exited } where exited resolves { code, signal }.
function run(args, stdin = 'pipe') {
  const child = spawn(process.execPath, [script, ...args], { stdio: [stdin, 'pipe', 'pipe'] });
  let out = '';
  let err = '';
  child.stdout.on('data', (d) => { out += d; });
  child.stderr.on('data', (d) => { err += d; });
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  return { child, stdout: () => out, stderr: () => err, exited };
}

function untilReady(r) {
  return new Promise((resolve, reject) => {
    const check = () => {
      const m = /^READY (.+)\n/.exec(r.stdout());
      if (m) resolve(JSON.parse(fs.readFileSync(m[1], 'utf8')));
    };
    r.child.stdout.on('data', check);
    r.exited.then(({ code }) => reject(new Error(`ended with ${code} before READY: ${r.stderr()}`)));
  });
}

const tempDir = () => fs.mkdtempSync(path.join(os.tmpdir(), 'devchain-test-'));

async function refused(url) {
  try {
    await fetch(url, { method: 'POST', body: '{}', signal: AbortSignal.timeout(5000) });
    return false;
  } catch (err) {
    return err.cause?.code === 'ECONNREFUSED';
  }
}

const endings = [
  { name: 'stdin EOF', stdin: 'pipe', stop: (c) => c.stdin.end() },
  { name: 'SIGTERM', stdin: 'pipe', stop: (c) => c.kill('SIGTERM') },
  // /dev/null ends at once; a background job gets it as stdin and must keep running.
  { name: 'SIGTERM with stdin from /dev/null', stdin: 'ignore', stop: (c) => c.kill('SIGTERM') },
];
for (const { name, stdin, stop } of endings) {
  test(`${name} stops anvil and the metadata server, exit 0`, async () => {
    const out = tempDir();
    const r = run(['--out', out], stdin);
    const deployment = await untilReady(r);
    assert.equal(r.stdout(), `READY ${path.join(out, 'deployment.json')}\n`);
    stop(r.child);
    assert.deepEqual(await r.exited, { code: 0, signal: null });
    assert.ok(await refused(deployment.rpcUrl), 'anvil still answers');
    assert.ok(await refused(deployment.metadataBase), 'the metadata server still answers');
    fs.rmSync(out, { recursive: true, force: true });
  });
}

test('a port in use or a bad command line fails with a clear message', async () => {
  const busy = net.createServer().listen(0, '127.0.0.1');
  await new Promise((resolve) => busy.once('listening', resolve));
  const port = String(busy.address().port);
  const out = tempDir();
  const cases = [
    { args: ['--out', out, '--port', port], code: 1, message: /anvil exited before listening[\s\S]*Address already in use/ },
    { args: ['--out', out, '--metadata-port', port], code: 1, message: /metadata server cannot listen on 127\.0\.0\.1:\d+/ },
    { args: ['--port', '8545'], code: 2, message: /--out DIR is required/ },
    { args: ['--out', out, '--port', '70000'], code: 2, message: /--port wants a port number 0-65535/ },
    { args: ['--out', out, '--bogus'], code: 2, message: /Unknown option '--bogus'/ },
  ];
  try {
    for (const c of cases) {
      const r = run(c.args);
      const { code } = await r.exited;
      assert.equal(code, c.code, `${c.args.join(' ')}: ${r.stderr()}`);
      assert.match(r.stderr(), c.message, c.args.join(' '));
      assert.equal(r.stdout(), '', c.args.join(' '));
    }
  } finally {
    busy.close();
    fs.rmSync(out, { recursive: true, force: true });
  }
});
