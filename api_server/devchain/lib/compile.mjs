// Compiles the dev chain's contracts with solc-js, offline: imports are read from the installed
// OpenZeppelin package only.
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const require = createRequire(import.meta.url);
const here = path.dirname(fileURLToPath(import.meta.url));
const contractsDir = path.join(here, '..', 'contracts');
const importPrefix = '@openzeppelin/contracts/';
// Every test program starts a chain; compiled contracts are kept here, keyed by all that goes in.
const cacheDir = path.join(here, '..', 'node_modules', '.cache', 'zantrel-devchain');

function loadSolc() {
  try {
    return require('solc');
  } catch (err) {
    throw new Error(`solc is not installed (run: npm ci --prefix api_server/devchain): ${err.message}`);
  }
}

function openZeppelinRoot() {
  try {
    return path.dirname(require.resolve(`${importPrefix}package.json`));
  } catch (err) {
    throw new Error(`@openzeppelin/contracts is not installed (run: npm ci --prefix api_server/devchain)`);
  }
}

// solc calls this for every import it cannot find among the given sources.
function makeImportReader(root) {
  return (importPath) => {
    const relative = importPath.startsWith(importPrefix) ? importPath.slice(importPrefix.length) : null;
    if (relative === null || relative.split('/').includes('..')) {
      return { error: `import outside ${importPrefix}: ${importPath}` };
    }
    try {
      return { contents: fs.readFileSync(path.join(root, relative), 'utf8') };
    } catch (err) {
      return { error: `cannot read ${importPath}: ${err.message}` };
    }
  };
}

function compilerInput() {
  const sources = {};
  for (const file of fs.readdirSync(contractsDir).filter((f) => f.endsWith('.sol')).sort()) {
    sources[`contracts/${file}`] = { content: fs.readFileSync(path.join(contractsDir, file), 'utf8') };
  }
  return {
    language: 'Solidity',
    sources,
    settings: {
      optimizer: { enabled: true, runs: 200 },
      outputSelection: Object.fromEntries(Object.keys(sources).map((file) =>
        [file, { '*': ['abi', 'evm.bytecode.object', 'evm.methodIdentifiers'] }])),
    },
  };
}

function packageVersion(name) {
  try {
    return require(`${name}/package.json`).version;
  } catch {
    throw new Error(`${name} is not installed (run: npm ci --prefix api_server/devchain)`);
  }
}

function compile(input) {
  const solc = loadSolc();
  const output = JSON.parse(solc.compile(JSON.stringify(input), { import: makeImportReader(openZeppelinRoot()) }));
  const errors = (output.errors ?? []).filter((e) => e.severity === 'error');
  if (errors.length > 0) {
    throw new Error(`solc failed:\n${errors.map((e) => e.formattedMessage ?? e.message).join('\n')}`);
  }
  const contracts = {};
  for (const [file, byName] of Object.entries(output.contracts ?? {})) {
    if (!file.startsWith('contracts/')) continue;
    for (const [name, c] of Object.entries(byName)) {
      contracts[name] = { abi: c.abi, bytecode: `0x${c.evm.bytecode.object}`, methods: c.evm.methodIdentifiers };
    }
  }
  return contracts;
}

// Returns { ContractName: { abi, bytecode: '0x…', methods: { 'sig(types)': 'selector' } } } for every
// contract in contracts/, from the cache when the same sources were compiled by the same compiler
// against the same library before. Throws with solc's messages when compilation fails.
export function compileContracts() {
  const input = compilerInput();
  const key = crypto.createHash('sha256')
    .update(JSON.stringify([packageVersion('solc'), packageVersion('@openzeppelin/contracts'), input]))
    .digest('hex');
  const cached = path.join(cacheDir, `${key}.json`);
  try {
    return JSON.parse(fs.readFileSync(cached, 'utf8'));
  } catch {
    // not cached yet, or unreadable: compile
  }
  const contracts = compile(input);
  try {
    // Written whole and renamed, so a program starting beside this one never reads half a file.
    fs.mkdirSync(cacheDir, { recursive: true });
    const partial = `${cached}.${process.pid}.tmp`;
    fs.writeFileSync(partial, JSON.stringify(contracts));
    fs.renameSync(partial, cached);
  } catch {
    // a read-only tree only costs the next start another compile
  }
  return contracts;
}
