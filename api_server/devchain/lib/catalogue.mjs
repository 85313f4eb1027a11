// The dev chain's tokens: who owns each, its token URI, its metadata and the token description
// the API server is expected to build from it (null where the URI must fail).
export const CID_V1 = 'bafybeigdyrzt5sfp7udm7hu76uh7y26nf3efuylqabf3oclgtqy55fbzdi';
export const CID_V0 = 'QmYwAPJzv5CZsnA625s3Xf2nemtYgPpHdWEz79ojWnPbdG';

// Above 2^53, so a token id that passes through a double is caught.
const BIG_TOKEN_ID = ((1n << 64n) + 6n).toString();

const TRAITS = ['Breed', 'Color', 'Speed', 'Endurance', 'Luck'];

// Attribute keys are written in sorted order, so their compact JSON text is the same whether a
// JSON library keeps insertion order or sorts keys.
const trait = (type, value) => ({ trait_type: type, value });
const numberTrait = (type, value) => ({ display_type: 'number', trait_type: type, value });

function steed(id, { description, breed, color, speed, endurance, luck, isOrigin, updatestatus, traitNames = TRAITS }) {
  const values = [breed, color, speed, endurance, luck];
  return {
    name: `Zantrel Steed #${id}`,
    description,
    external_url: `https://zantrel.example/steeds/${id}`,
    image: `ipfs://${CID_V1}/images/${id}.png`,
    attributes: traitNames.map((name, i) => (typeof values[i] === 'number' ? numberTrait(name, values[i]) : trait(name, values[i]))),
    isOrigin,
    updatestatus,
  };
}

const asText = (v) => (v === undefined || v === null ? '' : typeof v === 'string' ? v : JSON.stringify(v));

// The twelve description members, every one a string: traits found in "attributes" by trait_type
// (ASCII case ignored) or else as a top-level member; RawTraits is the attributes' compact JSON.
export function expectedDescription(meta) {
  const attributes = Array.isArray(meta.attributes) ? meta.attributes : [];
  const d = {};
  for (const key of ['name', 'description', 'external_url', 'image']) d[key] = asText(meta[key]);
  for (const name of TRAITS) {
    const found = attributes.find((a) => typeof a.trait_type === 'string' && a.trait_type.toLowerCase() === name.toLowerCase());
    d[name] = asText(found ? found.value : meta[name]);
  }
  d.RawTraits = Array.isArray(meta.attributes) ? JSON.stringify(meta.attributes) : '';
  d.isOrigin = asText(meta.isOrigin);
  d.updatestatus = asText(meta.updatestatus);
  return d;
}

// Builds the tokens for the metadata server at metadataBase ("http://127.0.0.1:PORT") and the three
// wallets. Returns { tokens: [{ id, owner, form, uri, metadata }], documents: { path: metadata } },
// documents being what the metadata server serves.
export function buildCatalogue(metadataBase, [w1, w2, w3]) {
  const documents = {};
  const served = (path, meta) => {
    documents[path] = meta;
    return meta;
  };
  const tokens = [];
  const add = (id, owner, form, uri, metadata = null) => tokens.push({ id: String(id), owner, form, uri, metadata });

  // The description makes the base64 text hold '+', '/' and '=' padding.
  const m1 = steed(1, { description: 'A bay Arabian foal ~ first of the herd? Wins by a nose >>', breed: 'Arabian', color: 'Bay', speed: 42, endurance: 77, luck: 'High', isOrigin: true, updatestatus: 'none' });
  add(1, w1, 'data-base64', `data:application/json;base64,${Buffer.from(JSON.stringify(m1)).toString('base64')}`, m1);

  // Characters that a URI parser must not cut or mangle: '#', '%', '&', '?', quotes and UTF-8.
  const m2 = steed(2, { description: 'Fast & steady — 100% oat-fed, "quoted", #2? yes.', breed: 'Akhal-Teke', color: 'Ébène', speed: 58, endurance: 64, luck: 'Medium', isOrigin: false, updatestatus: 'updated' });
  add(2, w1, 'data-percent', `data:application/json,${encodeURIComponent(JSON.stringify(m2))}`, m2);

  const m3 = served('/metadata/3.json', steed(3, { description: 'A black Friesian, built for distance.', breed: 'Friesian', color: 'Black', speed: 35, endurance: 90, luck: 'Low', isOrigin: false, updatestatus: 'none' }));
  add(3, w1, 'http', `${metadataBase}/metadata/3.json`, m3);

  const m4 = served(`/ipfs/${CID_V1}/4.json`, steed(4, { description: 'A spotted Appaloosa.', breed: 'Appaloosa', color: 'Spotted', speed: 51, endurance: 70, luck: 'High', isOrigin: true, updatestatus: 'pending' }));
  add(4, w2, 'ipfs', `ipfs://${CID_V1}/4.json`, m4);

  // Trait types in other letter cases than the description members' names.
  const m5 = served(`/ipfs/${CID_V0}/5.json`, steed(5, { description: 'A dun Mustang from the old gateway form.', breed: 'Mustang', color: 'Dun', speed: 63, endurance: 81, luck: 'Medium', isOrigin: false, updatestatus: 'none', traitNames: ['breed', 'COLOR', 'speed', 'Endurance', 'luck'] }));
  add(5, w2, 'ipfs-ipfs', `ipfs://ipfs/${CID_V0}/5.json`, m5);

  // "Luck" given as a top-level member, not among the attributes.
  const m6base = steed(6, { description: 'A grey Lipizzaner whose luck is written apart.', breed: 'Lipizzaner', color: 'Grey', speed: 47, endurance: 88, luck: null, isOrigin: true, updatestatus: 'updated', traitNames: TRAITS.slice(0, 4) });
  const m6 = served(`/metadata/${BIG_TOKEN_ID}.json`, { ...m6base, Luck: 7 });
  add(BIG_TOKEN_ID, w2, 'toplevel-trait', `${metadataBase}/metadata/${BIG_TOKEN_ID}.json`, m6);

  add(7, w3, 'slow', `${metadataBase}/slow/7.json`);
  add(8, w3, 'large', `${metadataBase}/large/8.json`);
  add(9, w3, 'badjson', `${metadataBase}/badjson/9.json`);
  add(10, w3, 'notfound', `${metadataBase}/missing/10.json`);
  add(11, w3, 'badscheme', 'ftp://127.0.0.1/steeds/11.json');

  return { tokens, documents };
}
