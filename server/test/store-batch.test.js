import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import Database from 'better-sqlite3';
import { onPostgres, startServer } from './helpers.js';

// Document updates that reach the store together (in one turn of the event
// loop) are committed together; each must still get its own answer, and a
// fault in one must not take the others down with it.
describe(`document updates arriving together (${onPostgres ? 'PostgreSQL' : 'SQLite'})`, () => {
  let t;
  before(async () => {
    t = await startServer();
  });
  after(() => t.stop());

  const made = () => Promise.resolve(t.store.createAccount({ name: 'Batch', gold: 1, xp: 1 }, (no, pw) => `u${no}-${pw}`));

  // What a connection of its own sees: only what was committed.
  async function committedDoc(id) {
    if (t.store.kind !== 'sqlite') return (await t.store.byId(id)).doc;
    const db = new Database(path.join(t.fx.data, 'skylance.sqlite'), { readonly: true });
    try {
      const { hashId } = await import('../src/store.js');
      return JSON.parse(db.prepare('SELECT doc FROM accounts WHERE id_hash = ?').pluck().get(hashId(id)));
    } finally {
      db.close();
    }
  }

  test('each update gets its own answer and every key of every update is kept', async () => {
    const [a, b, locked] = await Promise.all([made(), made(), made()]);
    await t.store.setLocked((await t.store.byId(locked.id)).uid, true);
    const cases = [
      { id: a.id, entries: { gold: 5 }, answer: 'ok' },
      { id: a.id, entries: { xp: 7 }, answer: 'ok' },
      { id: b.id, entries: { gold: 9 }, answer: 'ok' },
      { id: 'f'.repeat(24), entries: { gold: 3 }, answer: 'none' },
      { id: locked.id, entries: { gold: 100 }, answer: 'locked' },
      { id: a.id, entries: { gold: 6, score: 2 }, answer: 'ok' },
      { id: b.id, entries: { score: 11 }, answer: 'ok' },
    ];
    // Issued without waiting, so they share a batch.
    const answers = await Promise.all(cases.map((c) => t.store.updateDocument(c.id, c.entries)));
    assert.deepEqual(answers, cases.map((c) => c.answer));
    // The later of two values of one key wins; keys of other updates stay.
    assert.deepEqual(await committedDoc(a.id), { name: 'Batch', gold: 6, xp: 7, score: 2 });
    assert.deepEqual(await committedDoc(b.id), { name: 'Batch', gold: 9, xp: 1, score: 11 });
    assert.deepEqual(await committedDoc(locked.id), { name: 'Batch', gold: 1, xp: 1 });
  });

  test('an update that cannot be stored fails alone; the rest of its batch is committed', async () => {
    const [a, b] = await Promise.all([made(), made()]);
    const results = await Promise.allSettled([
      t.store.updateDocument(a.id, { gold: 40 }),
      t.store.updateDocument(b.id, { gold: 10n }), // no JSON form
      t.store.updateDocument(b.id, { xp: 41 }),
    ]);
    assert.deepEqual(results.map((r) => r.status), ['fulfilled', 'rejected', 'fulfilled']);
    assert.deepEqual([results[0].value, results[2].value], ['ok', 'ok']);
    assert.equal((await committedDoc(a.id)).gold, 40);
    assert.deepEqual(await committedDoc(b.id), { name: 'Batch', gold: 1, xp: 41 });
  });
});
