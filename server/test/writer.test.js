import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';
import { createLogger } from '../src/log.js';
import { hashId, openStore } from '../src/store.js';
import { within } from './helpers.js';

// The SQLite store writes profile updates on a thread of its own; when that
// thread dies, the updates it still owed answers for are written on the main
// thread instead, and so is every update after them. Nothing answered "ok"
// may be missing, and a key sent several times keeps the last value sent.

const KEY = crypto.randomBytes(32).toString('hex');
const username = (no, pw) => `u${no}-${pw}`;

function storeWithLog(dir) {
  const lines = [];
  const store = openStore(dir, KEY, createLogger('info', (l) => lines.push(JSON.parse(l))));
  return { store, lines };
}

// Two ways the thread goes: it is ended from outside (an "exit" alone), or a
// message it cannot handle throws out of it (an "error", then an "exit").
// The poison goes out before the updates, so the thread dies before their
// batches; the termination comes after they were all sent.
const DEATHS = [
  { name: 'the thread is terminated', after: (writer) => writer.worker.terminate() },
  { name: 'the thread throws', before: (writer) => writer.worker.postMessage({ seq: 0, items: null, t: 0 }) },
];

describe('profile updates when the writer thread dies', () => {
  for (const death of DEATHS) {
    test(`${death.name}: owed and later updates are written on the main thread`, async () => {
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'skylance-writer-test-'));
      try {
        const { store, lines } = storeWithLog(dir);
        const a = store.createAccount({ name: 'A', gold: 0, xp: 0 }, username);
        const b = store.createAccount({ name: 'B', gold: 0 }, username);
        const locked = store.createAccount({ name: 'L', gold: 3 }, username);
        store.setLocked(store.byId(locked.id).uid, true);
        const unknown = 'f'.repeat(24);
        // The thread is up and answering before it is made to fail.
        assert.equal(await store.updateDocument(a.id, { xp: 1 }), 'ok');
        assert.ok(store.writer.alive);

        // Rounds of updates, all sent before any answer: A's gold again and
        // again (the last value must stay), a key of B's own each round, and
        // the unknown and locked accounts that must keep their answers.
        const ROUNDS = 40;
        const round = (r) => [
          { id: a.id, entries: r === ROUNDS ? { gold: r, mm_score: 77 } : { gold: r }, answer: 'ok' },
          { id: b.id, entries: { [`k${r}`]: r }, answer: 'ok' },
          { id: unknown, entries: { gold: r }, answer: 'none' },
          { id: locked.id, entries: { gold: r }, answer: 'locked' },
        ];
        const cases = [];
        for (let r = 1; r < ROUNDS; ++r) cases.push(...round(r));
        death.before?.(store.writer);
        const answers = cases.map((c) => store.updateDocument(c.id, c.entries));
        // Full batches go out at once: every one of them is owed by the thread now.
        store.updates.flush();
        assert.ok(store.writing.size >= Math.floor(cases.length / 16), `${store.writing.size} batches in flight`);
        death.after?.(store.writer);
        // The last round is sent before the failure has been noticed.
        const last = round(ROUNDS);
        answers.push(...last.map((c) => store.updateDocument(c.id, c.entries)));
        cases.push(...last);

        assert.deepEqual(await within(Promise.all(answers), 10000, 'updates owed by the writer'), cases.map((c) => c.answer));
        assert.equal(store.writer.alive, false);

        const expectB = { name: 'B', gold: 0 };
        for (let r = 1; r <= ROUNDS; ++r) expectB[`k${r}`] = r;
        const check = (s, expectA) => {
          assert.deepEqual(s.byId(a.id).doc, expectA);
          assert.deepEqual(s.byId(b.id).doc, expectB);
          assert.deepEqual(s.byId(locked.id).doc, { name: 'L', gold: 3 });
          assert.equal(s.byId(unknown), undefined);
          assert.deepEqual(s.sql('SELECT mm_score FROM accounts WHERE id_hash = ?', [hashId(a.id)]), [{ mm_score: 77 }]);
        };
        check(store, { name: 'A', gold: ROUNDS, xp: 1, mm_score: 77 });

        // Later updates, alone and together, go on without the thread.
        assert.equal(await within(store.updateDocument(a.id, { gold: 500 }), 5000, 'a later update'), 'ok');
        const together = await within(Promise.all([
          store.updateDocument(a.id, { xp: 2 }),
          store.updateDocument(unknown, { xp: 2 }),
          store.updateDocument(locked.id, { xp: 2 }),
          store.updateDocument(a.id, { xp: 3 }),
        ]), 5000, 'later updates together');
        assert.deepEqual(together, ['ok', 'none', 'locked', 'ok']);
        const expectA = { name: 'A', gold: 500, xp: 3, mm_score: 77 };
        check(store, expectA);

        const failures = lines.filter((l) => l.level === 'error');
        assert.equal(failures.length, 1, JSON.stringify(failures));
        assert.match(failures[0].msg, /profile writer failed/);
        assert.match(failures[0].msg, /main thread/);

        // What was answered "ok" is in the database file, not only in this connection.
        await store.close();
        const reopened = openStore(dir, KEY);
        try {
          check(reopened, expectA);
        } finally {
          await reopened.close();
        }
      } finally {
        fs.rmSync(dir, { recursive: true, force: true });
      }
    });
  }

  test('a writer stopped with its store logs no failure', async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'skylance-writer-test-'));
    try {
      const { store, lines } = storeWithLog(dir);
      const a = store.createAccount({ name: 'A', gold: 0 }, username);
      assert.equal(await store.updateDocument(a.id, { gold: 9 }), 'ok');
      await store.close();
      assert.deepEqual(lines.filter((l) => l.level === 'error'), []);
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
});
