// Two server processes on one PostgreSQL and one Redis (started by
// test/with-services.js), and the start-up and run-time faults of both.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { freePort, startRedis } from '../../scripts/services.js';
import { RateLimiter, allowAll } from '../../src/limits.js';
import { createLogger } from '../../src/log.js';
import { connectShared } from '../../src/shared.js';
import { backendConfig, fullDocument, json, makeFixture, onPostgres, serverRoot, spawnServer } from '../helpers.js';

if (!onPostgres) throw new Error('these suites need PostgreSQL and Redis: run them through test/with-services.js (npm test does)');

const KEY = crypto.randomBytes(32).toString('hex');

async function pair(extra = {}) {
  const fx = makeFixture();
  const settings = { ...(await backendConfig()), ACCOUNT_KEY: KEY, ...extra };
  const [a, b] = await Promise.all([spawnServer(fx, settings), spawnServer(fx, settings)]);
  return { a, b, fx, settings, stop: async () => { await Promise.all([a.kill(), b.kill()]); fs.rmSync(fx.root, { recursive: true, force: true }); } };
}

const create = async (s, doc = fullDocument(), headers = {}) =>
  json(await s.request('PUT', s.api('client'), { body: JSON.stringify(doc), headers }));
const read = async (s, id) => (await s.request('GET', s.api(`client_id/${id}`))).text;
const update = async (s, id, entries) => (await s.request('PUT', s.api(`client_id/${id}`), { body: JSON.stringify(entries) })).text;

describe('two processes on one PostgreSQL and one Redis', () => {
  let c;
  before(async () => { c = await pair({ RESTORE_MAX_FAILS: '2', CLIENT_RATE_LIMIT_BURST: '1000' }); });
  after(() => c?.stop());

  test('an account made on one is read, updated and locked through the other', async () => {
    const acc = await create(c.a);
    assert.equal(JSON.parse(await read(c.b, acc.client_id)).gold, 1500);
    assert.equal(await update(c.b, acc.client_id, { gold: 2500 }), 'ok');
    assert.equal(JSON.parse(await read(c.a, acc.client_id)).gold, 2500);
    execFileSync(process.execPath, ['src/admin.js', 'lock', acc.client_id],
      { cwd: serverRoot, env: { ...process.env, ...c.settings, DATA_DIR: c.fx.data, FILES_DIR: c.fx.files }, stdio: 'pipe' });
    assert.equal(await read(c.a, acc.client_id), 'locked');
    assert.equal(await update(c.b, acc.client_id, { gold: 1 }), 'locked');
  });

  test('concurrent updates of different keys of one account from both processes are all kept', async () => {
    const acc = await create(c.a);
    // Each process writes its own keys as fast as it can, both at once.
    const writer = async (s, keys) => {
      for (let i = 1; i <= 40; ++i) {
        const entries = Object.fromEntries(keys.map((k) => [k, i]));
        assert.equal(await update(s, acc.client_id, entries), 'ok');
      }
    };
    await Promise.all([writer(c.a, ['gold', 'xp']), writer(c.b, ['score', 'wave']), writer(c.a, ['sw_spins']), writer(c.b, ['reward_day'])]);
    const doc = JSON.parse(await read(c.b, acc.client_id));
    for (const k of ['gold', 'xp', 'score', 'wave', 'sw_spins', 'reward_day']) assert.equal(doc[k], 40, k);
  });

  test('the per-client rate limit holds across both: a burst spent on one is spent on the other', async () => {
    const limited = await pair({ CLIENT_RATE_LIMIT_RPS: '1', CLIENT_RATE_LIMIT_BURST: '4' });
    try {
      const acc = await create(limited.a);
      const statuses = [];
      for (const s of [limited.a, limited.a, limited.a, limited.a, limited.b, limited.b]) {
        statuses.push((await s.request('GET', s.api(`client_id/${acc.client_id}`))).status);
      }
      assert.deepEqual(statuses, [200, 200, 200, 200, 429, 429]);
    } finally {
      await limited.stop();
    }
  });

  test('the restore back-off holds across both, even for the right code', async () => {
    const acc = await create(c.a);
    const wrong = acc.client_un.slice(0, 8) + (acc.client_un.endsWith('1') ? '2' : '1').repeat(4);
    const restore = async (s, code) => (await s.request('PUT', s.api(`client_restore/${acc.client_no}/${code}`), { body: '{}' })).text;
    assert.equal(await restore(c.a, wrong), 'none');
    assert.equal(await restore(c.b, wrong), 'none');
    assert.equal(await restore(c.a, acc.client_un), 'none', 'paused on the process that saw one failure');
    assert.equal(await restore(c.b, acc.client_un), 'none', 'paused on the other');
  });

  test('a resend with the same request key through the other process gets the first answer; new keys make new accounts', async () => {
    const doc = fullDocument({ name: 'Twin' });
    const key = crypto.randomBytes(16).toString('hex');
    const first = await create(c.a, doc, { 'X-Request-Key': key });
    const again = await create(c.b, doc, { 'X-Request-Key': key });
    assert.deepEqual(again, first);
    const other = await create(c.b, doc, { 'X-Request-Key': crypto.randomBytes(16).toString('hex') });
    assert.notEqual(other.client_id, first.client_id, 'two players with identical documents get two accounts');
  });
});

describe('faults of PostgreSQL and Redis', () => {
  test('an unreachable DATABASE_URL or REDIS_URL stops the start with a message naming it', async () => {
    const fx = makeFixture();
    try {
      const port = await freePort();
      const cases = [
        [{ DATABASE_URL: `postgres://nobody:secret@127.0.0.1:${port}/none` }, /DATABASE_URL: cannot reach the database/],
        [{ DATABASE_URL: 'mysql://127.0.0.1/x' }, /DATABASE_URL must be a postgres:\/\/ address/],
        [{ REDIS_URL: `redis://127.0.0.1:${port}` }, /REDIS_URL: cannot reach Redis/],
        [{ ...(await backendConfig()), REDIS_URL: `redis://127.0.0.1:${port}` }, /REDIS_URL: cannot reach Redis/],
      ];
      for (const [settings, message] of cases) {
        const failed = await spawnServer(fx, settings).then(async (s) => { await s.kill(); return undefined; }, (e) => e);
        assert.ok(failed, `${JSON.stringify(settings)} started`);
        assert.equal(failed.code, 1);
        assert.match(failed.stderr, message);
        assert.doesNotMatch(failed.stderr, /secret/, 'the password is not printed');
      }
    } finally {
      fs.rmSync(fx.root, { recursive: true, force: true });
    }
  });

  test('a second process with another account key is refused by the store', async () => {
    const fx = makeFixture();
    const settings = await backendConfig();
    const first = await spawnServer(fx, { ...settings, ACCOUNT_KEY: KEY });
    try {
      const failed = await spawnServer(fx, { ...settings, ACCOUNT_KEY: 'ab'.repeat(32) }).then(() => undefined, (e) => e);
      assert.match(failed?.stderr ?? '', /not the key this store was made with/);
    } finally {
      await first.kill();
      fs.rmSync(fx.root, { recursive: true, force: true });
    }
  });

  test('Redis lost at run time: account routes keep answering, limits fall back to the process with a warning', async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'skylance-redis-'));
    const redis = await startRedis(dir);
    const fx = makeFixture();
    const s = await spawnServer(fx, { ...(await backendConfig()), REDIS_URL: redis.url, CLIENT_RATE_LIMIT_RPS: '1', CLIENT_RATE_LIMIT_BURST: '3' });
    try {
      const acc = await create(s);
      await redis.stop();
      assert.equal(await update(s, acc.client_id, { gold: 7 }), 'ok');
      const statuses = [];
      for (let i = 0; i < 4; ++i) statuses.push((await s.request('GET', s.api(`client_id/${acc.client_id}`))).status);
      assert.equal(statuses[0], 200);
      assert.equal(statuses[3], 429, 'the limit still holds, in this process');
      const other = await create(s);
      assert.equal(JSON.parse(await read(s, other.client_id)).gold, 1500, 'another client is not limited by the first');
      assert.ok(s.lines.some((l) => /"level":"warn".*Redis/.test(l)), s.lines.join('\n'));
    } finally {
      await s.kill();
      await redis.stop();
      fs.rmSync(fx.root, { recursive: true, force: true });
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
});

// Checks issued in one turn reach Redis as one script call; its answers must
// be those of the same checks made one after the other in this process.
test('rate-limit checks sent to Redis together answer as the same checks one by one', async () => {
  const shared = await connectShared(process.env.SKYLANCE_TEST_REDIS, `batch${process.pid}:`, createLogger('silent'));
  try {
    const limiters = () => ({
      client: Object.assign(new RateLimiter(1, 4), { name: 'client' }),
      source: Object.assign(new RateLimiter(1, 9), { name: 'source' }),
      all: Object.assign(new RateLimiter(1, 12), { name: 'global' }),
    });
    // A flooding client, its neighbour behind the same source, another source, and costs above one.
    const asks = [];
    for (let i = 0; i < 8; ++i) asks.push(['flood', 'src1', 1]);
    for (let i = 0; i < 3; ++i) asks.push(['near', 'src1', 1], ['far', 'src2', 1]);
    asks.push(['far', 'src2', 3], ['other', 'src3', 2], ['other', 'src3', 1]);
    const levelsOf = (l, [client, source]) => [[l.client, `${source}|${client}`], [l.source, source], [l.all, '']];
    const local = limiters();
    const expected = asks.map((a) => allowAll(levelsOf(local, a), a[2]));
    const remote = limiters();
    const answers = await Promise.all(asks.map((a) => shared.allow(levelsOf(remote, a), a[2])));
    assert.deepEqual(answers, expected);
    assert.ok(expected.includes(false) && expected.includes(true));
  } finally {
    await shared.close();
  }
});
