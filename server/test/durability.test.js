import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import { test } from 'node:test';
import { backendConfig, fullDocument, json, makeFixture, onPostgres, spawnServer } from './helpers.js';

// Rounds of profile updates at full speed, each ended by kill -9 of the server
// at an arbitrary moment. Every update answered "ok" must be there after the
// restart; the one in flight at the kill may or may not be.
test(`an update answered "ok" survives kill -9 of the server (${onPostgres ? 'PostgreSQL' : 'SQLite'})`, async () => {
  const fx = makeFixture();
  const settings = { ...(await backendConfig()), ACCOUNT_KEY: crypto.randomBytes(32).toString('hex'), CLIENT_RATE_LIMIT_RPS: '0' };
  const accounts = [];
  const acked = new Map(); // client_id -> last gold answered "ok"
  const sent = new Map(); // client_id -> gold sent and not yet answered
  try {
    const ROUNDS = 5;
    for (let round = 0; round <= ROUNDS; ++round) {
      const s = await spawnServer(fx, settings);
      // Each restart first finds everything acknowledged before the last kill.
      for (const id of accounts) {
        const gold = json(await s.request('GET', s.api(`client_id/${id}`))).gold;
        const allowed = [acked.get(id), sent.get(id)].filter((v) => v !== undefined);
        assert.ok(allowed.includes(gold), `round ${round}: gold ${gold}, acknowledged ${acked.get(id)}, in flight ${sent.get(id)}`);
        acked.set(id, gold);
        sent.delete(id);
      }
      if (round === ROUNDS) {
        await s.kill();
        break;
      }
      while (accounts.length < 8) {
        const made = json(await s.request('PUT', s.api('client'), { body: JSON.stringify(fullDocument({ gold: 0 })) }));
        accounts.push(made.client_id);
        acked.set(made.client_id, 0);
      }
      let killed = false;
      const worker = async (id) => {
        while (!killed) {
          const gold = acked.get(id) + 1;
          sent.set(id, gold);
          let res;
          try {
            res = await s.request('PUT', s.api(`client_id/${id}`), { body: JSON.stringify({ gold }) });
          } catch {
            return; // the kill cut this one off: it stays "in flight"
          }
          if (res.status !== 200 || res.text !== 'ok') throw new Error(`update answered ${res.status} ${res.text}`);
          acked.set(id, gold);
          sent.delete(id);
        }
      };
      const running = Promise.all(accounts.map(worker));
      await new Promise((r) => setTimeout(r, 800 + Math.floor(Math.random() * 700)));
      await s.kill('SIGKILL');
      killed = true;
      await running;
    }
    const total = [...acked.values()].reduce((a, b) => a + b, 0);
    assert.ok(total > 100, `the load made progress (${total} updates)`);
  } finally {
    fs.rmSync(fx.root, { recursive: true, force: true });
  }
});
