// Operator commands on the account store (the server may keep running):
//   node src/admin.js lock <account id> | unlock <account id>
//   node src/admin.js later <account id> set|add <document key> string|int|float <value>
//   node src/admin.js support <account id> <answer text>
// Settings as for the server (DATA_DIR, ACCOUNT_KEY, or DATABASE_URL).
import fs from 'node:fs';
import path from 'node:path';
import { loadConfig } from './config.js';
import { DOCUMENT_KEYS, parseInt32, parseValue, sanitiseName, valueKind } from './document.js';
import { readDocumentLimits } from './gamedb.js';
import { openConfiguredStore } from './server.js';

// Texts the game reads without unescaping: no quotes, backslashes or control characters.
// eslint-disable-next-line no-control-regex -- control characters are what this removes
const PLAIN = /^[^"\\\u0000-\u001f]*$/;
const TYPE_OF_KIND = { int: 'int', text: 'string', bool: 'string' };

// The stored value a queued change must fit: the field's own check against the
// served database's ranges. Throws with a message for the operator.
function checkFits(key, value, limits, what) {
  if (parseValue(key, value, limits) === undefined) throw new Error(`${what} does not fit ${key}`);
}

// A deferred change is refused unless the value, and for "add" the field's
// value after every queued change, fits the field as the server would store it.
async function checkLater(store, account, kind, key, type, value, limits) {
  const fieldKind = valueKind(key);
  const wanted = TYPE_OF_KIND[fieldKind];
  if (type !== wanted) throw new Error(`${key} takes ${wanted} values, not ${type}`);
  if (fieldKind === 'int') {
    if (!/^-?\d+$/.test(value) || parseInt32(value) === undefined) throw new Error(`${value} is not a 32-bit integer`);
    if (kind === 'set') {
      checkFits(key, Number(value), limits, value);
      return;
    }
    let result = account.doc[key] ?? 0;
    for (const r of await store.pendingLater(account.uid, key)) result = r.kind === 'set' ? Number(r.value) : result + Number(r.value);
    result += Number(value);
    checkFits(key, result, limits, `${key} after the queued changes (${result})`);
    return;
  }
  if (kind === 'add') throw new Error(`${key} is not a number: only "set" fits it`);
  if (fieldKind === 'bool') {
    if (value !== 'true' && value !== 'false') throw new Error(`${key} takes true or false`);
    return;
  }
  if (key === 'name') {
    const clean = sanitiseName(value);
    if (clean !== value) throw new Error(clean === undefined ? 'the name is empty once cleaned' : `the name is not clean (it would be "${clean}")`);
    return;
  }
  checkFits(key, value, limits, 'the text');
}

// limits: the served database's ranges (readDocumentLimits); empty: the game's capacities.
export async function runAdmin(store, args, limits = {}) {
  const [cmd, id, ...rest] = args;
  const account = id && await store.byId(String(id).toLowerCase());
  if (!account) throw new Error('no such account');
  switch (cmd) {
    case 'lock':
    case 'unlock':
      await store.setLocked(account.uid, cmd === 'lock');
      return `${cmd}ed`;
    case 'later': {
      const [kind, key, type, value] = rest;
      if (!['set', 'add'].includes(kind)) throw new Error('kind must be set or add');
      if (!DOCUMENT_KEYS.includes(key)) throw new Error('not a document key');
      if (!['string', 'int', 'float'].includes(type)) throw new Error('type must be string, int or float');
      if (value === undefined || !PLAIN.test(value)) throw new Error('value must be a plain text');
      await checkLater(store, account, kind, key, type, value, limits);
      await store.addLater(account.uid, kind, key, type, value);
      return 'queued';
    }
    case 'support': {
      const textValue = rest.join(' ');
      if (!textValue || !PLAIN.test(textValue)) throw new Error('answer must be a plain text');
      await store.addLater(account.uid, 'support', '', 'text', textValue);
      return 'queued';
    }
    default:
      throw new Error('commands: lock, unlock, later, support');
  }
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const config = loadConfig();
  const store = await openConfiguredStore(config);
  let limits = {};
  try {
    limits = readDocumentLimits(fs.readFileSync(path.join(config.FILES_DIR, config.DB_FILE), 'utf8'));
  } catch (e) {
    console.error(`served database not read (${e.message}); checking against the game's capacities`);
  }
  try {
    console.log(await runAdmin(store, process.argv.slice(2), limits));
  } catch (e) {
    console.error(e.message);
    process.exitCode = 1;
  } finally {
    await store.close();
  }
}
