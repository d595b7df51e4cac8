// Operator commands on the account store (the server may keep running):
//   node src/admin.js lock <account id> | unlock <account id>
//   node src/admin.js later <account id> set|add <document key> string|int|float <value>
//   node src/admin.js support <account id> <answer text>
// Settings as for the server (DATA_DIR, ACCOUNT_KEY).
import { loadConfig } from './config.js';
import { DOCUMENT_KEYS } from './document.js';
import { openStore } from './store.js';

// Texts the game reads without unescaping: no quotes, backslashes or control characters.
const PLAIN = /^[^"\\\u0000-\u001f]*$/;

export function runAdmin(store, args) {
  const [cmd, id, ...rest] = args;
  const account = id && store.byId(String(id).toLowerCase());
  if (!account) throw new Error('no such account');
  switch (cmd) {
    case 'lock':
    case 'unlock':
      store.setLocked(account.uid, cmd === 'lock');
      return `${cmd}ed`;
    case 'later': {
      const [kind, key, type, value] = rest;
      if (!['set', 'add'].includes(kind)) throw new Error('kind must be set or add');
      if (!DOCUMENT_KEYS.includes(key)) throw new Error('not a document key');
      if (!['string', 'int', 'float'].includes(type)) throw new Error('type must be string, int or float');
      if (value === undefined || !PLAIN.test(value)) throw new Error('value must be a plain text');
      if (type === 'int' && !/^-?\d{1,10}$/.test(value)) throw new Error('not an integer');
      if (type === 'float' && !/^-?\d+(\.\d+)?$/.test(value)) throw new Error('not a number');
      store.addLater(account.uid, kind, key, type, value);
      return 'queued';
    }
    case 'support': {
      const textValue = rest.join(' ');
      if (!textValue || !PLAIN.test(textValue)) throw new Error('answer must be a plain text');
      store.addLater(account.uid, 'support', '', 'text', textValue);
      return 'queued';
    }
    default:
      throw new Error('commands: lock, unlock, later, support');
  }
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const config = loadConfig();
  const store = openStore(config.DATA_DIR, config.ACCOUNT_KEY);
  try {
    console.log(runAdmin(store, process.argv.slice(2)));
  } catch (e) {
    console.error(e.message);
    process.exitCode = 1;
  } finally {
    store.close();
  }
}
