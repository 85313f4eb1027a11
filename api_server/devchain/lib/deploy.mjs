// Deploys the collection and the token, mints, sets approvals, checks the result by calls and
// returns the deployment description that tests read.
import { encodeArgs, encodeCall, decodeResult, decodeRevertReason } from './abi.mjs';
import { RpcError } from './rpc.mjs';
import { buildCatalogue, expectedDescription } from './catalogue.mjs';

const COLLECTION = { name: 'Zantrel Steeds', symbol: 'ZSTEED' };
const TOKEN = { name: 'Zantrel Oats', symbol: 'OATS', decimals: 18n };
const ZERO_ADDRESS = `0x${'0'.repeat(40)}`;
// Never used by anvil's default accounts: no code, no tokens, no native balance.
const EMPTY_WALLET = '0x5e1f0c0ffee0000000000000000000000000a11c';
const MISSING_TOKEN_ID = '999';
const OATS = 10n ** TOKEN.decimals;

async function deploy(rpc, from, contract, what, ctorTypes, ctorValues) {
  const data = contract.bytecode + encodeArgs(ctorTypes, ctorValues);
  const receipt = await rpc.transact(`deploy ${what}`, { from, data });
  if (!receipt.contractAddress) throw new Error(`deploy ${what}: receipt has no contract address`);
  return receipt.contractAddress;
}

async function read(rpc, to, methods, signature, values, type) {
  return decodeResult(type, await rpc.call(to, encodeCall(methods, signature, values)));
}

// Runs a call that must revert and returns the revert data; throws if it does not revert.
async function revertData(rpc, to, data, what) {
  try {
    await rpc.call(to, data);
  } catch (err) {
    if (err instanceof RpcError && typeof err.data === 'string') return err.data;
    throw new Error(`${what}: expected a revert with data, got ${err.message}`);
  }
  throw new Error(`${what}: expected a revert, the call succeeded`);
}

function check(condition, message) {
  if (!condition) throw new Error(`check failed: ${message}`);
}

export async function deployDevChain({ rpc, contracts, rpcUrl, chainId, metadataBase, metadata }) {
  const accounts = await rpc.send('eth_accounts');
  check(accounts.length >= 6, `anvil has ${accounts.length} unlocked accounts, need 6`);
  const [deployer, w1, w2, w3, operator, approved] = accounts.map((a) => a.toLowerCase());
  const collection = contracts.DevCollection;
  const token = contracts.DevToken;

  const erc721 = await deploy(rpc, deployer, collection, 'DevCollection', ['string', 'string'], [COLLECTION.name, COLLECTION.symbol]);
  const erc20 = await deploy(rpc, deployer, token, 'DevToken', ['string', 'string'], [TOKEN.name, TOKEN.symbol]);

  const { tokens, documents } = buildCatalogue(metadataBase, [w1, w2, w3]);
  metadata.setDocuments(documents);
  for (const t of tokens) {
    await rpc.transact(`mint token ${t.id}`, {
      from: deployer, to: erc721, data: encodeCall(collection.methods, 'mint(address,uint256,string)', [t.owner, t.id, t.uri]),
    });
  }

  const balances = new Map([[deployer, 1_000_000n * OATS], [w1, 1234n * OATS + OATS / 2n], [w2, 1n], [w3, 0n]]);
  for (const [to, amount] of balances) {
    if (amount === 0n) continue;
    await rpc.transact(`mint OATS to ${to}`, { from: deployer, to: erc20, data: encodeCall(token.methods, 'mint(address,uint256)', [to, amount]) });
  }

  // One token approved to one account; all of w2's tokens to an operator.
  const approvedTokenId = tokens.find((t) => t.owner === w1).id;
  await rpc.transact('approve', { from: w1, to: erc721, data: encodeCall(collection.methods, 'approve(address,uint256)', [approved, approvedTokenId]) });
  await rpc.transact('setApprovalForAll', { from: w2, to: erc721, data: encodeCall(collection.methods, 'setApprovalForAll(address,bool)', [operator, true]) });

  // Read back what the tests will rely on.
  const supply = await read(rpc, erc721, collection.methods, 'totalSupply()', [], 'uint256');
  check(supply === BigInt(tokens.length), `ERC-721 totalSupply ${supply}, minted ${tokens.length}`);
  for (const t of tokens) {
    const uri = await read(rpc, erc721, collection.methods, 'tokenURI(uint256)', [t.id], 'string');
    check(uri === t.uri, `tokenURI(${t.id}) reads back as ${uri}`);
  }
  check(await read(rpc, erc721, collection.methods, 'getApproved(uint256)', [approvedTokenId], 'address') === approved, 'getApproved');
  check(await read(rpc, erc721, collection.methods, 'isApprovedForAll(address,address)', [w2, operator], 'bool'), 'isApprovedForAll');

  const ownerOfMissing = encodeCall(collection.methods, 'ownerOf(uint256)', [MISSING_TOKEN_ID]);
  const reasonData = await revertData(rpc, erc721, ownerOfMissing, 'ownerOf of a missing token');
  const reason = decodeRevertReason(reasonData);
  check(reason === 'ERC721: invalid token ID', `ownerOf revert reason ${reason}`);
  const uriOfMissing = encodeCall(collection.methods, 'tokenURI(uint256)', [MISSING_TOKEN_ID]);
  const customData = await revertData(rpc, erc721, uriOfMissing, 'tokenURI of a missing token');
  const customExpected = `0x7e273289${encodeArgs(['uint256'], [MISSING_TOKEN_ID])}`; // ERC721NonexistentToken(uint256)
  check(customData === customExpected, `tokenURI revert data ${customData}`);

  const erc20Supply = [...balances.values()].reduce((a, b) => a + b, 0n);
  check(await read(rpc, erc20, token.methods, 'totalSupply()', [], 'uint256') === erc20Supply, 'ERC-20 totalSupply');

  const nativeBalance = async (a) => BigInt(await rpc.send('eth_getBalance', [a, 'latest'])).toString();
  check(await nativeBalance(EMPTY_WALLET) === '0' && await rpc.send('eth_getCode', [EMPTY_WALLET, 'latest']) === '0x', 'empty wallet is empty');

  const wallets = [];
  for (const w of [w1, w2, w3]) {
    wallets.push({
      address: w,
      tokens: tokens.filter((t) => t.owner === w).map((t) => t.id),
      erc20Balance: balances.get(w).toString(),
      nativeBalance: await nativeBalance(w),
    });
  }

  return {
    rpcUrl,
    chainId,
    blockNumber: BigInt(await rpc.send('eth_blockNumber')).toString(),
    metadataBase,
    ipfsGateway: `${metadataBase}/ipfs/`,
    deployer,
    erc721: { address: erc721, name: COLLECTION.name, symbol: COLLECTION.symbol, totalSupply: supply.toString() },
    erc20: { address: erc20, name: TOKEN.name, symbol: TOKEN.symbol, decimals: TOKEN.decimals.toString(), totalSupply: erc20Supply.toString() },
    wallets,
    emptyWallet: EMPTY_WALLET,
    tokens: tokens.map((t) => ({ id: t.id, owner: t.owner, uri: t.uri, form: t.form, expected: t.metadata ? expectedDescription(t.metadata) : null })),
    missingTokenId: MISSING_TOKEN_ID,
    approvals: {
      token: { tokenId: approvedTokenId, owner: w1, approved },
      unapprovedToken: { tokenId: tokens.find((t) => t.owner === w3).id, approved: ZERO_ADDRESS },
      operator: { owner: w2, operator, isApprovedForAll: 'true' },
      notOperator: { owner: w1, operator, isApprovedForAll: 'false' },
    },
    revertCall: { contract: erc721, method: 'ownerOf', tokenId: MISSING_TOKEN_ID, callData: ownerOfMissing, revertData: reasonData, reason },
    revertCustomError: { contract: erc721, method: 'tokenURI', tokenId: MISSING_TOKEN_ID, callData: uriOfMissing, revertData: customData, error: 'ERC721NonexistentToken(uint256)' },
  };
}
