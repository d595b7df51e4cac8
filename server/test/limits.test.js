// Resends, rate limits, restore back-off and connection caps. Everything runs on
// loopback (127.0.0.1); other sources appear only as the opaque source strings
// the routes and the store key on.
import assert from 'node:assert/strict';
import net from 'node:net';
import { test } from 'node:test';
import { createLogger } from '../src/log.js';
import { createRoutes } from '../src/routes.js';
import { fullDocument, json, newAccount, startServer } from './helpers.js';

const KEY_A = '0123456789abcdef0123456789abcdef';
const KEY_B = 'fedcba9876543210fedcba9876543210';

const accountCount = async (t) => (await t.store.sql('SELECT count(*) AS n FROM accounts'))[0].n;

test('account creation is de-duplicated on X-Request-Key alone, never on the body or the address', async () => {
  const t = await startServer({ REPLAY_WINDOW_SECONDS: 30 });
  try {
    const body = JSON.stringify(fullDocument({ name: 'Same Start' }));
    // [keys of the two requests, whether they make one account]
    const cases = [
      [[undefined, undefined], false],
      [[KEY_A, KEY_B], false],
      [[KEY_A.toUpperCase(), KEY_A.toUpperCase()], false],
      [[KEY_B.slice(1), KEY_B.slice(1)], false],
      [['', ''], false],
      [['00ff'.repeat(8), '00ff'.repeat(8)], true],
    ];
    for (const [keys, same] of cases) {
      const before = await accountCount(t);
      const answers = [];
      for (const key of keys) {
        const headers = key === undefined ? {} : { 'X-Request-Key': key };
        const res = await t.request('PUT', t.api('client'), { body, headers });
        assert.equal(res.status, 200);
        answers.push(json(res));
      }
      assert.equal(await accountCount(t) - before, same ? 1 : 2, JSON.stringify(keys));
      if (same) assert.deepEqual(answers[1], answers[0]);
      else assert.notEqual(answers[1].client_id, answers[0].client_id, JSON.stringify(keys));
    }
    // The memory is kept per route kind: the creation's key on another route is that route's own packet.
    const inviter = await newAccount(t);
    const redeemer = await newAccount(t);
    const inv = await t.request('PUT', t.api(`client_inv/${inviter.client_no}/0`),
      { body: JSON.stringify({ id: redeemer.client_id }), headers: { 'X-Request-Key': KEY_A } });
    assert.equal(inv.text, 'ok');
  } finally {
    await t.stop();
  }
});

test('new players behind one address: the default allows many, the source and the server are still capped', async () => {
  const cases = [
    // [settings, creations, expected 200s]
    [{ ACCOUNTS_PER_MINUTE: undefined, GLOBAL_ACCOUNTS_PER_MINUTE: undefined }, 30, 30],
    [{ ACCOUNTS_PER_MINUTE: 3 }, 5, 3],
    [{ ACCOUNTS_PER_MINUTE: 1000, GLOBAL_ACCOUNTS_PER_MINUTE: 2 }, 4, 2],
  ];
  for (const [settings, n, ok] of cases) {
    const t = await startServer(settings);
    try {
      const statuses = [];
      for (let i = 0; i < n; ++i) statuses.push((await t.request('PUT', t.api('client'), { body: JSON.stringify(fullDocument()) })).status);
      assert.deepEqual(statuses, [...Array(ok).fill(200), ...Array(n - ok).fill(429)], JSON.stringify(settings));
    } finally {
      await t.stop();
    }
  }
});

test('a flooding client behind a shared address does not starve the others there', async () => {
  const t = await startServer({ RATE_LIMIT_RPS: 1, RATE_LIMIT_BURST: 40, CLIENT_RATE_LIMIT_RPS: 1, CLIENT_RATE_LIMIT_BURST: 5 });
  try {
    const flooder = await newAccount(t);
    const neighbour = await newAccount(t);
    const flood = [];
    for (let i = 0; i < 60; ++i) flood.push((await t.request('GET', t.api(`client_id/${flooder.client_id}`))).status);
    assert.ok(flood.includes(429), 'the flooding client is limited');
    for (let i = 0; i < 5; ++i) {
      assert.equal((await t.request('GET', t.api(`client_id/${neighbour.client_id}`))).status, 200, `neighbour request ${i}`);
    }
    // Packets with request keys count as their own clients, too.
    const keyed = await t.request('PUT', t.api('analytics', '&filename=DA_keyed'), { body: '{}', headers: { 'X-Request-Key': KEY_B } });
    assert.equal(keyed.text, 'ok');
  } finally {
    await t.stop();
  }
});

test('the whole server has its own request limit', async () => {
  const t = await startServer({ GLOBAL_RATE_LIMIT_RPS: 1, GLOBAL_RATE_LIMIT_BURST: 3 });
  try {
    const statuses = [];
    for (let i = 0; i < 5; ++i) statuses.push((await t.request('GET', t.api('ping'))).status);
    assert.deepEqual(statuses.slice(0, 3), [200, 200, 200]);
    assert.equal(statuses[4], 429);
  } finally {
    await t.stop();
  }
});

test('failed restores pause only the failing source for that account, never its owner elsewhere', async () => {
  const t = await startServer({ RESTORE_MAX_FAILS: 3, RESTORE_SOURCE_MAX_FAILS: 1000 });
  try {
    const acc = await newAccount(t);
    const { routes } = createRoutes({
      config: t.server.config, store: t.store, files: { databaseText: () => undefined }, codes: undefined,
      log: createLogger('silent'),
    });
    const restore = (source, code) => routes.client_restore.PUT.handler({ segs: [acc.client_no, code], body: {}, source });
    const wrong = acc.client_un.slice(0, 8) + (acc.client_un.endsWith('1') ? '2' : '1').repeat(4);
    for (let i = 0; i < 10; ++i) assert.equal((await restore('guesser', wrong)).body, 'none');
    assert.equal((await restore('guesser', acc.client_un)).body, 'none', 'the guessing source is paused');
    assert.equal(JSON.parse((await restore('owner', acc.client_un)).body)._id, acc.client_id, 'the owner restores from elsewhere');
  } finally {
    await t.stop();
  }
});

test('restore back-off: free failures, then a pause that doubles up to the longest, forgotten after a quiet time', async () => {
  const t = await startServer();
  try {
    const rules = { maxFails: 3, baseSeconds: 10, maxSeconds: 50, forgetSeconds: 1000 };
    const t0 = 1_000_000;
    const pauses = [];
    for (let i = 0; i < 7; ++i) {
      const at = t0 + i * 100;
      const until = await t.store.guardFail('pair', 's|1', rules, at);
      pauses.push(until === 0 ? 0 : until - at);
      assert.equal(await t.store.guardBlocked('pair', 's|1', at), until > at);
    }
    assert.deepEqual(pauses, [0, 0, 10, 20, 40, 50, 50]);
    assert.equal(await t.store.guardBlocked('pair', 's|1', t0 + 600 + 49), true);
    assert.equal(await t.store.guardBlocked('pair', 's|1', t0 + 600 + 50), false);
    assert.equal(await t.store.guardBlocked('pair', 's|2', t0), false, 'other keys are free');
    assert.equal(await t.store.guardFail('pair', 's|1', rules, t0 + 600 + 1000), 0, 'a quiet time starts the count over');
  } finally {
    await t.stop();
  }
});

// Opens a raw connection and writes `data` (nothing when empty) once connected.
function rawConnection(port, data) {
  return new Promise((resolve, reject) => {
    const sock = net.connect(port, '127.0.0.1', () => {
      if (data) sock.write(data);
      resolve(sock);
    });
    sock.on('error', reject);
  });
}

const closed = (sock) => new Promise((resolve) => {
  if (sock.destroyed) resolve();
  sock.on('close', resolve);
  sock.on('error', () => {});
  sock.resume();
});

async function connectionsReach(server, n) {
  for (let i = 0; i < 200; ++i) {
    const count = await new Promise((r) => server.getConnections((e, c) => r(c)));
    if (count >= n) return;
    await new Promise((r) => setTimeout(r, 10));
  }
  throw new Error(`the server never held ${n} connections`);
}

test('connection caps close the oldest idle or half-sent connection instead of refusing new ones', async () => {
  for (const settings of [{ MAX_CONNECTIONS: 4 }, { MAX_CONNECTIONS_PER_SOURCE: 4 }]) {
    const t = await startServer({ REQUEST_TIMEOUT_SECONDS: 60, ...settings });
    const held = [];
    try {
      const port = t.server.http.port;
      held.push(await rawConnection(port, ''));
      held.push(await rawConnection(port, 'GET /api/'));
      held.push(await rawConnection(port, ''));
      held.push(await rawConnection(port, ''));
      await connectionsReach(t.server.httpServer, 4);
      const res = await t.request('GET', t.api('ping'));
      assert.equal(res.status, 200, JSON.stringify(settings));
      await closed(held[0]);
      assert.equal(held[0].destroyed, true, 'the oldest silent connection made room');
    } finally {
      for (const s of held) s.destroy();
      await t.stop();
    }
  }
});

test('connections that send nothing or half a request are closed after the request time-out', { timeout: 20000 }, async () => {
  const t = await startServer({ REQUEST_TIMEOUT_SECONDS: 1 });
  const held = [];
  try {
    const acc = await newAccount(t);
    const port = t.server.http.port;
    held.push(await rawConnection(port, ''));
    held.push(await rawConnection(port, `GET ${t.api('ping')} HTTP/1.1\r\nHost: x\r\n`));
    held.push(await rawConnection(port, `PUT ${t.api(`client_id/${acc.client_id}`)} HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{"gold":`));
    await Promise.all(held.map(closed));
    for (const s of held) assert.equal(s.destroyed, true);
    assert.equal(json(await t.request('GET', t.api(`client_id/${acc.client_id}`))).gold, 1500, 'the half-sent update was not applied');
  } finally {
    for (const s of held) s.destroy();
    await t.stop();
  }
});
