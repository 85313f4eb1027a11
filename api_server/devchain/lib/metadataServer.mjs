// The loopback metadata server: serves the catalogue's metadata documents (also as the IPFS gateway
// under /ipfs/) and the answers that a metadata fetch must survive.
import http from 'node:http';

export const SLOW_MS = 30_000; // longer than any sane fetch time-out
export const LARGE_BYTES = 8 * 1024 * 1024; // the filler alone; the whole document is a little larger

// A valid JSON document, sent chunked without Content-Length so that a size cap must count bytes.
function sendLarge(res) {
  res.writeHead(200, { 'content-type': 'application/json' });
  const filler = 'x'.repeat(64 * 1024);
  let chunksLeft = LARGE_BYTES / filler.length;
  res.on('close', () => { chunksLeft = 0; });
  res.write('{"name":"Oversized steed","description":"');
  const pump = () => {
    while (chunksLeft > 0) {
      chunksLeft--;
      if (!res.write(filler)) {
        res.once('drain', pump);
        return;
      }
    }
    if (!res.destroyed) res.end('"}');
  };
  pump();
}

function sendSlow(res) {
  // The timer must not keep the process alive once the script is told to end.
  const timer = setTimeout(() => {
    res.writeHead(200, { 'content-type': 'application/json' });
    res.end('{"name":"Late steed"}');
  }, SLOW_MS).unref();
  res.on('close', () => clearTimeout(timer));
}

// Starts listening on 127.0.0.1:port (0 = a free port); resolves with { port, setDocuments(map),
// close() }. documents maps a request path to the metadata object served there as JSON.
export function startMetadataServer(port) {
  let documents = {};
  const hits = {};
  const server = http.createServer((req, res) => {
    const path = new URL(req.url, 'http://127.0.0.1').pathname;
    hits[path] = (hits[path] ?? 0) + 1;
    // Any method gets the same answer, so tests can also aim a JSON-RPC client at the slow or
    // missing paths.
    if (path === '/_hits') {
      // How often each path was fetched, so tests can tell a cached answer from a fetched one.
      res.writeHead(200, { 'content-type': 'application/json' });
      res.end(JSON.stringify(hits));
    } else if (Object.hasOwn(documents, path)) {
      res.writeHead(200, { 'content-type': 'application/json' });
      res.end(JSON.stringify(documents[path]));
    } else if (path.startsWith('/slow/')) {
      sendSlow(res);
    } else if (path.startsWith('/large/')) {
      sendLarge(res);
    } else if (path.startsWith('/badjson/')) {
      res.writeHead(200, { 'content-type': 'application/json' });
      res.end('{"name": "Broken steed", "attributes": [{"trait_type": "Breed", ');
    } else {
      res.writeHead(404, { 'content-type': 'text/plain' });
      res.end('not found');
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', (err) => reject(new Error(`metadata server cannot listen on 127.0.0.1:${port}: ${err.message}`)));
    server.listen(port, '127.0.0.1', () => {
      resolve({
        port: server.address().port,
        setDocuments(map) { documents = map; },
        close() {
          server.close();
          server.closeAllConnections();
        },
      });
    });
  });
}
