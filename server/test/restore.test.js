import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { DOCUMENT_KEYS } from '../src/document.js';
import { runAdmin } from '../src/admin.js';
import { createLogger } from '../src/log.js';
import { fullDocument, json, newAccount, startServer } from './helpers.js';

const wrongCode = (un) => un.slice(0, 8) + String(((Number(un.slice(8)) - 1000 + 1) % 9000) + 1000);

describe('restore by the old code', () => {
  let t;
  before(async () => { t = await startServer({ RESTORE_MAX_FAILS: 3, RESTORE_SOURCE_MAX_FAILS: 1000 }); });
  after(() => t.stop());

  const restore = (no, code, body = '{}') => t.request('PUT', t.api(`client_restore/${no}/${code}`), { body });

  test('the right code answers the whole account as texts with _id, client_un and client_no', async () => {
    const acc = await newAccount(t, fullDocument({ gold: 3100, inv_redeem: true }));
    const res = await restore(acc.client_no, acc.client_un);
    assert.equal(res.status, 200);
    const got = json(res);
    assert.deepEqual(Object.keys(got), [...DOCUMENT_KEYS, '_id', 'client_un', 'client_no']);
    for (const v of Object.values(got)) assert.equal(typeof v, 'string');
    assert.equal(got._id, acc.client_id);
    assert.equal(got.client_un, acc.client_un);
    assert.equal(got.client_no, acc.client_no);
    assert.equal(got.gold, '3100');
    assert.equal(got.inv_redeem, 'true');
    // The code may also travel in the body instead of the path.
    const inBody = await t.request('PUT', t.api(`client_restore/${acc.client_no}`), { body: JSON.stringify({ code: acc.client_un }) });
    assert.equal(json(inBody)._id, acc.client_id);
  });

  test('wrong codes, unknown numbers and malformed input get "none"', async () => {
    const acc = await newAccount(t);
    const cases = [
      [acc.client_no, wrongCode(acc.client_un)],
      [acc.client_no, acc.client_un.toUpperCase()],
      [String(Number(acc.client_no) + 1), acc.client_un],
      ['-1', '--1234'],
      ['abc', acc.client_un],
      ['99999999999', acc.client_un],
      [acc.client_no, acc.client_un + '0'],
    ];
    for (const [no, code] of cases) assert.equal((await restore(no, encodeURIComponent(code))).text, 'none', `${no}/${code}`);
    assert.equal(json(await restore(acc.client_no, acc.client_un))._id, acc.client_id, 'a success in between');
  });

  test('too many failures lock the number out, even for the right code', async () => {
    const acc = await newAccount(t);
    for (let i = 0; i < 3; ++i) assert.equal((await restore(acc.client_no, wrongCode(acc.client_un))).text, 'none');
    assert.equal((await restore(acc.client_no, acc.client_un)).text, 'none');
    const other = await newAccount(t);
    assert.equal(json(await restore(other.client_no, other.client_un))._id, other.client_id, 'other numbers are not affected');
  });

  test('a locked account cannot be restored', async () => {
    const acc = await newAccount(t);
    await runAdmin(t.store, ['lock', acc.client_id]);
    assert.equal((await restore(acc.client_no, acc.client_un)).text, 'none');
  });

  test('ids, restore codes and the access parameter are never in the log', async () => {
    const lines = [];
    const logged = await startServer({ LOG_LEVEL: 'debug' }, { logger: createLogger('debug', (l) => lines.push(l)) });
    try {
      const acc = await newAccount(logged);
      await logged.request('PUT', logged.api(`client_restore/${acc.client_no}/${acc.client_un}`), { body: '{}' });
      await logged.request('GET', logged.api(`client_id/${acc.client_id}`));
      await logged.request('GET', logged.api(`no_route/${acc.client_id}`));
      await logged.request('GET', logged.api(`debug/${acc.client_id}`));
      await logged.request('PUT', `/api/Skylance/client_restore/${acc.client_no}/${acc.client_un}?p=wrong`, { body: '{}' });
      await logged.request('GET', logged.api(`client_restor/${acc.client_no}/${acc.client_un}`));
      const all = lines.join('');
      assert.match(all, /"route":"client_restore"/);
      assert.match(all, /"route":"client_id"/);
      assert.match(all, /"path":"\/api\/Skylance\/no_route\/\[id\]"/);
      assert.doesNotMatch(all, new RegExp(acc.client_un));
      assert.doesNotMatch(all, new RegExp(acc.client_id));
      assert.doesNotMatch(all, /test-access/);
    } finally {
      await logged.stop();
    }
  });

  test('a source with too many failures is refused', async () => {
    const s = await startServer({ RESTORE_MAX_FAILS: 1000, RESTORE_SOURCE_MAX_FAILS: 4 });
    try {
      const acc = await newAccount(s);
      for (let i = 0; i < 4; ++i) {
        await s.request('PUT', s.api(`client_restore/${Number(acc.client_no) ^ (i + 1)}/${acc.client_un}`), { body: '{}' });
      }
      assert.equal((await s.request('PUT', s.api(`client_restore/${acc.client_no}/${acc.client_un}`), { body: '{}' })).text, 'none');
    } finally {
      await s.stop();
    }
  });
});
