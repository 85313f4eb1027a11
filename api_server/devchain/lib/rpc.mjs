// A JSON-RPC client for the dev chain, with transactions that are checked by their receipts.
const CALL_TIMEOUT_MS = 10_000;
const RECEIPT_WAIT_MS = 10_000;

export class RpcError extends Error {
  constructor(method, error) {
    super(`${method}: ${error.message ?? JSON.stringify(error)}`);
    this.code = error.code;
    this.data = error.data;
  }
}

export class Rpc {
  constructor(url) {
    this.url = url;
    this.nextId = 1;
  }

  // Sends one request; throws RpcError for a JSON-RPC error and Error for a transport failure.
  async send(method, params = []) {
    const body = JSON.stringify({ jsonrpc: '2.0', id: this.nextId++, method, params });
    const res = await fetch(this.url, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body,
      signal: AbortSignal.timeout(CALL_TIMEOUT_MS),
    });
    if (!res.ok) throw new Error(`${method}: HTTP ${res.status}`);
    const answer = await res.json();
    if (answer.error) throw new RpcError(method, answer.error);
    return answer.result;
  }

  call(to, data) {
    return this.send('eth_call', [{ to, data }, 'latest']);
  }

  // Sends a transaction from an unlocked account and waits for its receipt. A transaction that
  // reverts is still mined and has a hash, so the receipt's status decides; throws unless it is 1.
  async transact(what, tx) {
    const hash = await this.send('eth_sendTransaction', [tx]);
    const deadline = Date.now() + RECEIPT_WAIT_MS;
    for (;;) {
      const receipt = await this.send('eth_getTransactionReceipt', [hash]);
      if (receipt) {
        if (receipt.status !== '0x1') throw new Error(`${what}: transaction ${hash} reverted (status ${receipt.status})`);
        return receipt;
      }
      if (Date.now() > deadline) throw new Error(`${what}: no receipt for ${hash} within ${RECEIPT_WAIT_MS} ms`);
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  }
}
