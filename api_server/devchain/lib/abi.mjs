// The few ABI types the dev chain's calls use: address, uint256, bool, string.
const WORD = 64; // hex digits in one 32-byte word

const padLeft = (hex) => hex.padStart(WORD, '0');
const padRight = (hex) => hex.padEnd(Math.ceil(hex.length / WORD) * WORD, '0');

function encodeStatic(type, value) {
  switch (type) {
    case 'address':
      if (!/^0x[0-9a-fA-F]{40}$/.test(value)) throw new Error(`not an address: ${value}`);
      return padLeft(value.slice(2).toLowerCase());
    case 'uint256': {
      const n = BigInt(value);
      if (n < 0n || n >= 1n << 256n) throw new Error(`not a uint256: ${value}`);
      return padLeft(n.toString(16));
    }
    case 'bool':
      return padLeft(value ? '1' : '0');
    default:
      throw new Error(`unsupported ABI type ${type}`);
  }
}

// Encodes values by types as head and tail, without a selector; returns hex without 0x.
export function encodeArgs(types, values) {
  if (types.length !== values.length) throw new Error('ABI types and values differ in count');
  const heads = [];
  const tails = [];
  let tailBytes = types.length * 32;
  types.forEach((type, i) => {
    if (type !== 'string') {
      heads.push(encodeStatic(type, values[i]));
      return;
    }
    const bytes = Buffer.from(values[i], 'utf8');
    const tail = padLeft(bytes.length.toString(16)) + padRight(bytes.toString('hex'));
    heads.push(padLeft(tailBytes.toString(16)));
    tails.push(tail);
    tailBytes += tail.length / 2;
  });
  return heads.join('') + tails.join('');
}

// Call data for a method: its selector (from solc's method identifiers) and its encoded arguments.
export function encodeCall(methods, signature, values = []) {
  const selector = methods[signature];
  if (!selector) throw new Error(`no method ${signature}`);
  const types = signature.slice(signature.indexOf('(') + 1, -1).split(',').filter((t) => t !== '');
  return `0x${selector}${encodeArgs(types, values)}`;
}

function word(hex, index) {
  const w = hex.slice(index * WORD, (index + 1) * WORD);
  if (w.length !== WORD) throw new Error('ABI data too short');
  return w;
}

// Decodes one return value of the given type from 0x-prefixed return data.
export function decodeResult(type, data) {
  const hex = data.startsWith('0x') ? data.slice(2) : data;
  switch (type) {
    case 'uint256':
      return BigInt(`0x${word(hex, 0)}`);
    case 'address':
      return `0x${word(hex, 0).slice(24)}`;
    case 'bool':
      return BigInt(`0x${word(hex, 0)}`) !== 0n;
    case 'string': {
      const offset = Number(BigInt(`0x${word(hex, 0)}`)) / 32;
      const length = Number(BigInt(`0x${word(hex, offset)}`));
      const start = (offset + 1) * WORD;
      if (hex.length < start + length * 2) throw new Error('ABI string runs past the data');
      return Buffer.from(hex.slice(start, start + length * 2), 'hex').toString('utf8');
    }
    default:
      throw new Error(`unsupported ABI type ${type}`);
  }
}

// The reason text of revert data of the form Error(string), or null for any other form.
export function decodeRevertReason(data) {
  const errorSelector = '0x08c379a0';
  if (typeof data !== 'string' || !data.startsWith(errorSelector)) return null;
  return decodeResult('string', data.slice(errorSelector.length));
}
