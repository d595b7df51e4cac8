// Values that have the right type but not a valid range, checked against the
// database the server serves; the one name sanitiser; deferred changes that
// must fit their field; raw network text in the log.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';
import { runAdmin } from '../src/admin.js';
import { filterDocument, sanitiseName } from '../src/document.js';
import { readDocumentLimits } from '../src/gamedb.js';
import { createLogger } from '../src/log.js';
import { databaseText, fullDocument, json, newAccount, startServer } from './helpers.js';

const serverRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const LIMITS = { fighters: 15, missiles: 17, avatars: 8 };

// A served database with 3 fighters, 4 missiles and 2 leagues.
const rowsDatabase = () => databaseText() + ['#Fighters', 'UID,Name', '0,a', '1,b', '2,c', '#Missiles', 'UID,Name',
  '0,g', '1,h', '2,i', '3,j', '#Leagues', 'Row,Name', '0,x', '1,y', ''].join('\n');

test('document ranges: counts, ids below the section row counts, item texts in their grammar', () => {
  // [key, value, accepted value or undefined when refused]
  const cases = [
    ['gold', -1, undefined], ['gold', 0, 0], ['gold', 2147483647, 2147483647], ['gold', 'Infinity', undefined],
    ['gold', Infinity, undefined], ['gold', NaN, undefined], ['xp', -5, undefined], ['wave', '-1', undefined],
    ['sw_spins', -1, undefined], ['energy_time', -1, undefined], ['mm_score', -1, undefined],
    ['fighter_id', 2 ** 31, undefined], ['fighter_id', -(2 ** 31), undefined], ['fighter_id', 14, 14],
    ['fighter_id', 15, undefined], ['fighter_id', -1, undefined],
    ['missile_slot_1', 16, 16], ['missile_slot_2', 17, undefined], ['missile_slot_3', -1, undefined],
    ['avatar_no', 7, 7], ['avatar_no', 8, undefined],
    ['missiles_data', 'NaN', undefined], ['missiles_data', '-;-;-,-', undefined], ['missiles_data', 'Infinity', undefined],
    ['missiles_data', 'A20,U1;A10,U1;', 'A20,U1;A10,U1;'], ['missiles_data', 'A-1,U1;', undefined],
    ['missiles_data', 'A20,U2;', undefined], ['missiles_data', 'A1,U1', undefined], ['missiles_data', 'L1;', undefined],
    ['missiles_data', ';'.repeat(17) + 'A1,U1;', undefined], ['missiles_data', ';'.repeat(101), undefined],
    ['missiles_data', 'A99999999999,U1;', undefined], ['missiles_data', '', ''],
    ['missiles_data', 'A2147483647,U1;', 'A2147483647,U1;'], ['missiles_data', 'A2147483648,U1;', undefined], ['missions_data', 'L4294967295;', undefined],
    ['fighters_data', 'L1;L1;' + ';'.repeat(58), 'L1;L1;' + ';'.repeat(58)], ['fighters_data', ';'.repeat(15) + 'L1;', undefined], ['fighters_data', ';'.repeat(14) + 'L1;', ';'.repeat(14) + 'L1;'],
    ['fighters_data', 'A1,U1;', undefined], ['fighters_data', 'L01;', undefined],
    ['missions_data', 'L3;'.repeat(100), 'L3;'.repeat(100)], ['missions_data', 'L3;'.repeat(101), undefined],
    ['missions_data', 'NaN;', undefined],
  ];
  for (const [key, value, expected] of cases) {
    const { accepted, rejected } = filterDocument({ [key]: value }, LIMITS);
    assert.deepEqual(accepted[key], expected, `${key}=${String(value).slice(0, 30)}`);
    assert.equal(rejected.includes(key), expected === undefined);
  }
  // Without the database's counts the game's own capacities hold.
  assert.equal(filterDocument({ fighter_id: 59 }).accepted.fighter_id, 59);
  assert.equal(filterDocument({ fighter_id: 60 }).accepted.fighter_id, undefined);
});

test('names: one sanitiser strips controls, bidirectional overrides, lone surrogates and separators; empty is refused', () => {
  const cases = [
    ['Ace', 'Ace'], ['  Ace  ', 'Ace'], ['\u202eecA', 'ecA'], ['a\u2066b\u2069c\u200f', 'abc'], ['x\ud800y', 'xy'],
    ['\udc00z', 'z'], ['\ud83d\ude80 Rocket', '\ud83d\ude80 Rocket'], ['a:b,c;d"e\'f#g\\h', 'abcdefgh'],
    ['tab\there\u0085', 'tabhere'], ['x'.repeat(25), 'x'.repeat(20)], [' '.repeat(3) + 'y'.repeat(19) + '  z', 'y'.repeat(19)],
    ['', undefined], ['   ', undefined], ['#;:', undefined], ['\u202e', undefined], ['\ud800', undefined], [7, undefined],
  ];
  for (const [raw, expected] of cases) assert.equal(sanitiseName(raw), expected, JSON.stringify(raw));
});

test('row counts come from the served database text', () => {
  assert.deepEqual(readDocumentLimits(rowsDatabase()), { fighters: 3, missiles: 4, leagues: 2, avatars: 5 });
  assert.deepEqual(readDocumentLimits('#Fighters\ntitles\n'), { fighters: undefined, missiles: undefined, leagues: undefined, avatars: undefined });
});

test('the server stores only values in range for the database it serves and answers "ok" only when it stored something', async () => {
  const t = await startServer();
  try {
    fs.writeFileSync(path.join(t.fx.files, 'commondb.dat'), rowsDatabase());
    const acc = await newAccount(t, fullDocument({ fighter_id: 2, gold: 1500 }));
    const put = (doc) => t.request('PUT', t.api(`client_id/${acc.client_id}`), { body: JSON.stringify(doc) });
    const get = async () => json(await t.request('GET', t.api(`client_id/${acc.client_id}`)));
    for (const doc of [{ gold: -1 }, { fighter_id: 3 }, { fighter_id: 2 ** 31 }, { missile_slot_1: 4 }, { name: '' },
      { name: '\u202e' }, { missiles_data: 'NaN' }, { fighters_data: 'L1;L1;L1;L1;' }, { gold: 'Infinity', xp: -1 }]) {
      const res = await put(doc);
      assert.equal(res.status, 400, JSON.stringify(doc));
      assert.notEqual(res.text, 'ok');
    }
    const kept = await get();
    assert.equal(kept.gold, 1500);
    assert.equal(kept.fighter_id, 2);
    // Some entries valid: those are stored, the rest dropped.
    assert.equal((await put({ gold: 10, fighter_id: 9, name: '\u202eNew\u202c Name' })).text, 'ok');
    const got = await get();
    assert.deepEqual([got.gold, got.fighter_id, got.name], [10, 2, 'New Name']);
    // A new account keeps only the valid entries of its starting document.
    const fresh = await newAccount(t, fullDocument({ gold: -5, fighter_id: 7, name: 'Fresh' }));
    const doc = json(await t.request('GET', t.api(`client_id/${fresh.client_id}`)));
    assert.deepEqual([doc.gold, doc.fighter_id, doc.name], [undefined, undefined, 'Fresh']);
    // Board rows are checked the same way.
    const row = { _id: acc.client_id, name: 'Ace', trophy: 5, mm_score: 1, wave: 1, xp: 1, league_no: 1, avatar_no: 1 };
    assert.equal((await t.request('PUT', t.api('game_over'), { body: JSON.stringify(row) })).text, 'ok');
    for (const bad of [{ trophy: -1 }, { league_no: 2 }, { avatar_no: 5 }, { name: ' ;' }]) {
      assert.equal((await t.request('PUT', t.api('game_over'), { body: JSON.stringify({ ...row, ...bad }) })).status, 400, JSON.stringify(bad));
    }
  } finally {
    await t.stop();
  }
});

test('deferred changes that do not fit their field are refused with a message', async () => {
  const t = await startServer();
  try {
    const acc = await newAccount(t, fullDocument({ gold: 1500 }));
    const later = (...args) => runAdmin(t.store, ['later', acc.client_id, ...args], LIMITS);
    const refused = [
      [['set', 'gold', 'int', '9999999999'], /32-bit integer/],
      [['add', 'gold', 'int', '2147483647'], /gold after the queued changes/],
      [['set', 'gold', 'int', '-1'], /does not fit gold/],
      [['add', 'gold', 'int', '-1501'], /gold after the queued changes \(-1\)/],
      [['set', 'xp', 'float', '1.5'], /xp takes int values, not float/],
      [['set', 'fighter_id', 'int', '15'], /does not fit fighter_id/],
      [['set', 'name', 'string', 'a:b'], /not clean/],
      [['set', 'name', 'string', '\u202eevil'], /not clean/],
      [['set', 'name', 'string', '  '], /empty/],
      [['set', 'name', 'int', '5'], /name takes string values/],
      [['add', 'name', 'string', 'x'], /only "set"/],
      [['set', 'inv_redeem', 'string', 'yes'], /true or false/],
      [['set', 'missiles_data', 'string', 'NaN'], /does not fit missiles_data/],
    ];
    for (const [args, message] of refused) await assert.rejects(later(...args), message, args.join(' '));
    assert.equal(await later('add', 'gold', 'int', '2147480000'), 'queued');
    await assert.rejects(later('add', 'gold', 'int', '2147480000'), /after the queued changes/, 'queued adds count');
    assert.equal(await later('set', 'gold', 'int', '100'), 'queued');
    assert.equal(await later('add', 'gold', 'int', '2147480000'), 'queued', 'a queued set replaces the value');
    assert.equal(await later('set', 'fighter_id', 'int', '14'), 'queued');
    assert.equal(await later('set', 'name', 'string', 'Ace Pilot'), 'queued');
  } finally {
    await t.stop();
  }
});

test('the operator command exits non-zero with the reason when a deferred change does not fit', async () => {
  const t = await startServer();
  const acc = await newAccount(t);
  const config = t.server.config;
  await t.server.close(100);
  const env = { ...process.env, DATA_DIR: config.DATA_DIR, FILES_DIR: config.FILES_DIR, ACCOUNT_KEY: '', DATABASE_URL: config.DATABASE_URL };
  const run = (...args) => {
    try {
      return { code: 0, out: execFileSync(process.execPath, ['src/admin.js', ...args], { cwd: serverRoot, env, stdio: 'pipe' }).toString() };
    } catch (e) {
      return { code: e.status, err: e.stderr.toString() };
    }
  };
  try {
    const bad = run('later', acc.client_id, 'set', 'gold', 'int', '9999999999');
    assert.equal(bad.code, 1);
    assert.match(bad.err, /not a 32-bit integer/);
    assert.equal(run('later', acc.client_id, 'set', 'xp', 'float', '1.5').code, 1);
    assert.equal(run('later', acc.client_id, 'set', 'gold', 'int', '5').code, 0);
  } finally {
    fs.rmSync(t.fx.root, { recursive: true, force: true });
  }
});

test('raw text from the network reaches the log only escaped', async () => {
  const lines = [];
  const t = await startServer({ LOG_LEVEL: 'debug' }, { logger: createLogger('debug', (l) => lines.push(l)) });
  try {
    await t.request('GET', t.api('debug/%E2%80%AEevil%0Aline'));
    await t.request('GET', `/api/Skylance/no_route/${Buffer.from('\u202ex', 'utf8').toString('latin1')}?p=x`);
    const all = lines.join('');
    assert.match(all, /\\\\u202eevil\\\\u000aline/);
    assert.doesNotMatch(all, /[\u0080-\uffff]/, 'nothing outside ASCII in the log');
  } finally {
    await t.stop();
  }
});
