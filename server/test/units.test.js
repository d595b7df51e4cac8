import assert from 'node:assert/strict';
import { test } from 'node:test';
import { clientNoToInvId, invIdToClientNo, loadCodeTables } from '../src/codes.js';
import { loadConfig } from '../src/config.js';
import { filterDocument, sanitiseName } from '../src/document.js';
import { readInviteConstants } from '../src/gamedb.js';
import { RateLimiter, ReplayCache } from '../src/limits.js';
import { sanitiseForLog } from '../src/log.js';
import { isLoopback, parseJsonObject, parseTarget, plainAccountAllowed } from '../src/server.js';
import { databaseText, repoCodes } from './helpers.js';

test('invitation codes from the shared tables round-trip and catch changed characters', () => {
  const codes = loadCodeTables(repoCodes);
  for (const no of [0, 1, 35, 36, 1295, 123456, 60466175, 2147483647]) {
    const code = clientNoToInvId(codes, no);
    assert.match(code, /^[0-9a-z]{7}$/);
    assert.equal(invIdToClientNo(codes, code), no);
    assert.equal(invIdToClientNo(codes, code.toUpperCase()), no);
  }
  const code = clientNoToInvId(codes, 4242);
  let caught = 0;
  let tried = 0;
  for (let i = 0; i < 7; ++i) {
    for (const c of '0123456789abcdefghijklmnopqrstuvwxyz') {
      if (c === code[i]) continue;
      const back = invIdToClientNo(codes, code.slice(0, i) + c + code.slice(i + 1));
      ++tried;
      if (back === -1) ++caught;
      assert.notEqual(back, 4242);
    }
  }
  assert.ok(caught > tried * 0.9);
  assert.equal(clientNoToInvId(codes, -1), '-');
  for (const bad of ['', 'abc', 'abcdefgh', 'abc-efg']) assert.equal(invIdToClientNo(codes, bad), -1);
});

test('request targets: lenient split, percent-decoding, first value wins, "?" inside a value', () => {
  assert.deepEqual(parseTarget('/api/P//client_id/abc/?p=x&filename=DA_a'),
    { segments: ['api', 'P', 'client_id', 'abc'], query: Object.assign(Object.create(null), { p: 'x', filename: 'DA_a' }) });
  const debug = parseTarget('/api/P/debug/what?now?p=k&p=other');
  assert.deepEqual(debug.segments, ['api', 'P', 'debug', 'what?now']);
  assert.equal(debug.query.p, 'k');
  assert.deepEqual(parseTarget('/a/%2e%2e%2Fb').segments, ['a', '../b'], 'an encoded slash stays inside its segment');
  assert.equal(parseTarget('/a?p=%zz').query.p, '%zz');
  assert.throws(() => parseTarget('/a/%zz'), /percent/);
  assert.equal(parseTarget('/x?__proto__=1&p=2').query.p, '2');
});

test('bodies: empty texts are the empty object, anything but an object is refused', () => {
  assert.deepEqual(parseJsonObject(Buffer.from('')), {});
  assert.deepEqual(parseJsonObject(Buffer.from('\uFEFF{"a":1}')), { a: 1 });
  // Blanks JSON allows, and the others a trim removes, round an object or alone.
  for (const [body, want] of [[' \n\t', {}], ['\uFEFF', {}], ['\u00a0', {}], [' {"a":1}\r\n', { a: 1 }], ['\u00a0{"a":1}\u2028', { a: 1 }]]) {
    assert.deepEqual(parseJsonObject(Buffer.from(body)), want, JSON.stringify(body));
  }
  for (const bad of ['[]', '1', 'null', '{', 'true', ' [] ', '\u00a0null']) assert.throws(() => parseJsonObject(Buffer.from(bad)));
});

test('document filter: whitelisted keys, checked types, server keys ignored', () => {
  const { accepted, rejected } = filterDocument({
    gold: 5, xp: '7', wave: 2 ** 31, score: -1, inv_cnt: 3, client_old_id: 4, inv_redeem: 'True', name: 'a;b',
    notif_id: 'x'.repeat(300), gift_code: 'gift"1', fighters_data: 'L1;L1;', missions_data: 'L1;<script>', __proto__: { gold: 1 }, other: 1,
  });
  assert.deepEqual(accepted, { name: 'ab', xp: 7, score: -1, gold: 5, inv_redeem: true, gift_code: 'gift1', fighters_data: 'L1;L1;' });
  assert.deepEqual(rejected.sort(), ['missions_data', 'notif_id', 'wave']);
  assert.equal(sanitiseName('  a\u2028b  '), 'ab');
  assert.equal(sanitiseName(5), undefined);
});

test('served database: invitation constants from "Game Constants" columns 6 and 7', () => {
  assert.deepEqual(readInviteConstants(databaseText({ maxInvites: 7, inviteGold: 321 })), { maxInviteCount: 7, inviteRedeemGold: 321 });
  assert.deepEqual(readInviteConstants('#Game Constants \ntitles\n1,2,3,4,5,6,7,8'), { maxInviteCount: undefined, inviteRedeemGold: undefined },
    'a header with a trailing space is not the section');
  assert.deepEqual(readInviteConstants('#Game Constants\ntitles\n1,2,3,4,5,6,x'), { maxInviteCount: undefined, inviteRedeemGold: undefined });
  assert.deepEqual(readInviteConstants('nothing'), { maxInviteCount: undefined, inviteRedeemGold: undefined });
});

test('configuration: defaults, environment, flags, and refusals', () => {
  const d = loadConfig({ env: {} });
  assert.equal(d.HOST, '127.0.0.1');
  assert.equal(d.PORT, 80);
  assert.equal(d.TLS_PORT, 81);
  assert.equal(d.tlsEnabled, false);
  const c = loadConfig({ env: { PORT: '8480', TLS_KEY: 'k', TLS_CERT: 'c', ALLOW_PLAIN_HTTP: 'yes' }, argv: ['--port=9000'] });
  assert.equal(c.PORT, 9000);
  assert.equal(c.tlsEnabled, true);
  assert.equal(c.ALLOW_PLAIN_HTTP, true);
  assert.equal(loadConfig({ env: { TLS_KEY: 'k', TLS_CERT: 'c', TLS_PORT: '0' } }).tlsEnabled, false);
  assert.throws(() => loadConfig({ env: { PORT: '80a' } }));
  assert.throws(() => loadConfig({ env: { PORT: '70000' } }));
  assert.throws(() => loadConfig({ argv: ['--nope=1'] }));
  assert.throws(() => loadConfig({ env: { PROJECT_NAME: 'a/b' } }));
});

test('rate limiter and replay memory follow the clock', () => {
  let now = 0;
  const rl = new RateLimiter(2, 2, () => now);
  assert.deepEqual([rl.allow('a'), rl.allow('a'), rl.allow('a'), rl.allow('b')], [true, true, false, true]);
  now = 500;
  assert.equal(rl.allow('a'), true);
  assert.equal(rl.allow('a'), false);
  assert.equal(new RateLimiter(0, 0).allow('x'), true);
  const rc = new ReplayCache(10, () => now);
  rc.set('k', 'v');
  assert.equal(rc.get('k'), 'v');
  now += 10001;
  assert.equal(rc.get('k'), undefined);
});

test('loopback peers and log sanitising', () => {
  for (const a of ['127.0.0.1', '127.5.6.7', '::1', '::ffff:127.0.0.1']) assert.ok(isLoopback(a), a);
  for (const a of ['10.0.0.1', '192.168.1.2', '::ffff:10.0.0.1', '', undefined, '1270.0.0.1']) assert.ok(!isLoopback(a), String(a));
  assert.equal(sanitiseForLog('a\nz' + 'f'.repeat(24)), 'a\\u000az[id]');
  assert.equal(sanitiseForLog('x'.repeat(300)).length, 201);
});

test('account routes over plain HTTP: loopback peers, TLS, or the explicit setting only', () => {
  const strict = { ALLOW_PLAIN_HTTP: false };
  assert.equal(plainAccountAllowed(strict, false, '203.0.113.5'), false);
  assert.equal(plainAccountAllowed(strict, false, '::ffff:127.0.0.1'), true);
  assert.equal(plainAccountAllowed(strict, true, '203.0.113.5'), true);
  assert.equal(plainAccountAllowed({ ALLOW_PLAIN_HTTP: true }, false, '203.0.113.5'), true);
});
