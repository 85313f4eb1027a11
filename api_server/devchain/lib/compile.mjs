// Compiles the dev chain's contracts with solc-js, offline: imports are read from the installed
// OpenZeppelin package only.
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const require = createRequire(import.meta.url);
const here = path.dirname(fileURLToPath(import.meta.url));
const contractsDir = path.join(here, '..', 'contracts');
const importPrefix = '@openzeppelin/contracts/';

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

// Returns { ContractName: { abi, bytecode: '0x…', methods: { 'sig(types)': 'selector' } } } for every
// contract in contracts/. Throws with solc's messages when compilation fails.
export function compileContracts() {
  const solc = loadSolc();
  const sources = {};
  for (const file of fs.readdirSync(contractsDir).filter((f) => f.endsWith('.sol')).sort()) {
    sources[`contracts/${file}`] = { content: fs.readFileSync(path.join(contractsDir, file), 'utf8') };
  }
  const input = {
    language: 'Solidity',
    sources,
    settings: {
      optimizer: { enabled: true, runs: 200 },
      outputSelection: Object.fromEntries(Object.keys(sources).map((file) =>
        [file, { '*': ['abi', 'evm.bytecode.object', 'evm.methodIdentifiers'] }])),
    },
  };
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
