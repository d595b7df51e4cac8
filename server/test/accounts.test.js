import assert from 'node:assert/strict';
import net from 'node:net';
import { after, before, describe, test } from 'node:test';
import { clientNoToInvId, loadCodeTables } from '../src/codes.js';
import { DOCUMENT_KEYS } from '../src/document.js';
import { runAdmin } from '../src/admin.js';
import { createLogger } from '../src/log.js';
import { fullDocument, json, newAccount, repoCodes, startServer } from './helpers.js';

const codes = loadCodeTables(repoCodes);
const UNKNOWN = '0123456789abcdef01234567';

describe('accounts and profile documents', () => {
  let t;
  before(async () => { t = await startServer(); });
  after(() => t.stop());

  test('client creates an account: random 24-hex id, text values, user name from the invitation code', async () => {
    const a = await newAccount(t);
    const b = await newAccount(t);
    for (const acc of [a, b]) {
      assert.deepEqual(Object.keys(acc), ['client_id', 'client_un', 'client_no']);
      for (const v of Object.values(acc)) assert.equal(typeof v, 'string');
      assert.match(acc.client_id, /^[0-9a-f]{24}$/);
      const no = Number(acc.client_no);
      assert.ok(Number.isInteger(no) && no >= 0 && no < 36 ** 6);
      const [inv, pw] = acc.client_un.split('-');
      assert.equal(inv, clientNoToInvId(codes, no));
      assert.match(pw, /^[1-9]\d{3}$/);
    }
    assert.notEqual(a.client_id, b.client_id);
    assert.notEqual(a.client_no, b.client_no);
  });

  test('the stored document keeps the 24 keys in order and only them; server keys stay the server\'s', async () => {
    const doc = fullDocument({ inv_cnt: 55, client_old_id: 77, _id: 'x', client_un: 'y', client_no: 3, hack: { $set: 1 } });
    const acc = await newAccount(t, doc);
    const got = json(await t.request('GET', t.api(`client_id/${acc.client_id}`)));
    assert.deepEqual(Object.keys(got), DOCUMENT_KEYS);
    assert.equal(got.inv_cnt, 0);
    assert.equal(got.client_old_id, -1);
    assert.equal(got.gold, 1500);
    assert.equal(got.missiles_data, doc.missiles_data);
    assert.equal(got.client_un, undefined);

    const upd = await t.request('PUT', t.api(`client_id/${acc.client_id}`),
      { body: JSON.stringify({ gold: '2000', inv_cnt: 9, client_old_id: 4, xp: 1.5, inv_redeem: 'True', newkey: 1 }) });
    assert.equal(upd.text, 'ok');
    const after = json(await t.request('GET', t.api(`client_id/${acc.client_id}`)));
    assert.equal(after.gold, 2000, 'numbers sent as text are taken');
    assert.equal(after.xp, 120, 'a value of the wrong type is ignored');
    assert.equal(after.inv_redeem, true);
    assert.equal(after.inv_cnt, 0);
    assert.equal(after.client_old_id, -1);
    assert.equal(after.newkey, undefined);
  });

  test('names are cleaned of separators, quotes and control characters, and capped', async () => {
    const acc = await newAccount(t, fullDocument({ name: 'Ab\'c"d#e:f,g;h\\i\nj\u0007k' }));
    assert.equal(json(await t.request('GET', t.api(`client_id/${acc.client_id}`))).name, 'Abcdefghijk');
    await t.request('PUT', t.api(`client_id/${acc.client_id}`), { body: JSON.stringify({ name: 'خلبان'.repeat(10) }) });
    const name = json(await t.request('GET', t.api(`client_id/${acc.client_id}`))).name;
    assert.equal([...name].length, 20);
    assert.ok(name.startsWith('خلبان'));
  });

  test('unknown and malformed ids get "none"; "-" (no account yet) too', async () => {
    for (const id of [UNKNOWN, '-', 'zz', 'A'.repeat(25), '%2e%2e']) {
      assert.equal((await t.request('PUT', t.api(`client_id/${id}`), { body: '{"name":"x"}' })).text, 'none', id);
      assert.equal((await t.request('GET', t.api(`client_id/${id}`))).text, 'none', id);
      assert.equal((await t.request('GET', t.api(`later/${id}`))).text, 'none', id);
    }
  });

  test('empty bodies: "" and "{}" are the empty object; chunked bodies are read', async () => {
    const acc = await newAccount(t);
    for (const body of ['', '{}', ' \n']) {
      assert.equal((await t.request('PUT', t.api(`client_id/${acc.client_id}`), { body })).text, 'ok', JSON.stringify(body));
    }
    assert.equal((await t.request('PUT', t.api(`client_id/${acc.client_id}`))).text, 'ok', 'no body at all');
    const chunked = await t.request('PUT', t.api(`client_id/${acc.client_id}`),
      { body: JSON.stringify({ gold: 4321, missions_data: 'L1;'.repeat(100) }), chunked: true });
    assert.equal(chunked.text, 'ok');
    assert.equal(json(await t.request('GET', t.api(`client_id/${acc.client_id}`))).gold, 4321);
    const made = await t.request('PUT', t.api('client'), { body: JSON.stringify(fullDocument()), chunked: true });
    assert.match(json(made).client_id, /^[0-9a-f]{24}$/);
    assert.match(json(await t.request('PUT', t.api('client'), { body: '' })).client_id, /^[0-9a-f]{24}$/);
  });

  test('malformed and oversize bodies are refused and change nothing', async () => {
    const acc = await newAccount(t);
    const cases = [['{"gold":', 400], ['[1,2]', 400], ['null', 400], ['"text"', 400], ['<html>', 400],
      [JSON.stringify({ gold: 1, pad: 'x'.repeat(20000) }), 413]];
    for (const [body, status] of cases) {
      for (const chunked of [false, true]) {
        const res = await t.request('PUT', t.api(`client_id/${acc.client_id}`), { body, chunked });
        assert.equal(res.status, status, `${body.slice(0, 20)} chunked=${chunked}`);
      }
      assert.equal((await t.request('PUT', t.api('client'), { body })).status, status);
    }
    assert.equal(json(await t.request('GET', t.api(`client_id/${acc.client_id}`))).gold, 1500);
  });

  test('a client that hangs up mid-body changes nothing and is not logged as a server fault', async () => {
    const lines = [];
    const s = await startServer({}, { logger: createLogger('info', (l) => lines.push(l)) });
    try {
      const acc = await newAccount(s);
      await new Promise((resolve) => {
        const sock = net.connect(s.server.http.port, '127.0.0.1', () => {
          sock.write(`PUT ${s.api(`client_id/${acc.client_id}`)} HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n{"gold":7`);
          setTimeout(() => { sock.destroy(); resolve(); }, 50);
        });
      });
      await new Promise((r) => setTimeout(r, 50));
      assert.equal(json(await s.request('GET', s.api(`client_id/${acc.client_id}`))).gold, 1500);
      assert.doesNotMatch(lines.join(''), /"level":"error"/);
    } finally {
      await s.stop();
    }
  });

  test('a resent "client" gets the same account; an update sent twice is harmless', async () => {
    const body = JSON.stringify(fullDocument());
    const headers = { 'X-Request-Key': 'a1'.repeat(16) };
    const first = json(await t.request('PUT', t.api('client'), { body, headers }));
    const second = json(await t.request('PUT', t.api('client'), { body, headers }));
    assert.deepEqual(second, first);
    const upd = JSON.stringify({ gold: 999, xp: 5 });
    for (let i = 0; i < 2; ++i) assert.equal((await t.request('PUT', t.api(`client_id/${first.client_id}`), { body: upd })).text, 'ok');
    const got = json(await t.request('GET', t.api(`client_id/${first.client_id}`)));
    assert.equal(got.gold, 999);
    assert.equal(got.xp, 5);
  });

  test('a locked account answers "locked" and is not changed', async () => {
    const acc = await newAccount(t);
    assert.equal(await runAdmin(t.store, ['lock', acc.client_id]), 'locked');
    assert.equal((await t.request('PUT', t.api(`client_id/${acc.client_id}`), { body: '{"gold":1}' })).text, 'locked');
    assert.equal((await t.request('GET', t.api(`client_id/${acc.client_id}`))).text, 'locked');
    assert.equal((await t.request('GET', t.api(`later/${acc.client_id}`))).text, 'locked');
    assert.equal((await t.request('GET', t.api(`find_opp/${acc.client_id}/40/8`))).text, 'locked');
    assert.equal((await t.request('GET', t.api(`leader_board/0/100/${acc.client_id}`))).text, 'locked');
    await runAdmin(t.store, ['unlock', acc.client_id]);
    assert.equal(json(await t.request('GET', t.api(`client_id/${acc.client_id}`))).gold, 1500);
  });

  test('deferred changes are handed out once, with sums of "add"s and the support answer', async () => {
    const acc = await newAccount(t);
    const empty = { later_set: '', later_add: '', later_support: '' };
    assert.deepEqual(json(await t.request('GET', t.api(`later/${acc.client_id}`))), empty);
    await runAdmin(t.store, ['later', acc.client_id, 'set', 'name', 'string', 'Pilot 1234']);
    await runAdmin(t.store, ['later', acc.client_id, 'add', 'gold', 'int', '500']);
    await runAdmin(t.store, ['later', acc.client_id, 'add', 'gold', 'int', '250']);
    await runAdmin(t.store, ['support', acc.client_id, 'We', 'fixed', 'it']);
    await assert.rejects(runAdmin(t.store, ['later', acc.client_id, 'set', 'name', 'string', 'a"b']));
    await assert.rejects(runAdmin(t.store, ['later', acc.client_id, 'set', 'nokey', 'int', '1']));
    const res = await t.request('GET', t.api(`later/${acc.client_id}`));
    assert.equal(res.text,
      '{"later_set":"{\\"name\\":\\"string$Pilot 1234\\"}","later_add":"{\\"gold\\":\\"int$750\\"}","later_support":"We fixed it"}');
    assert.deepEqual(json(await t.request('GET', t.api(`later/${acc.client_id}`))), empty, 'a resend gets nothing twice');
  });

  test('a store fault gives 5xx, never "none" (which would make the game forget its id)', async () => {
    const broken = await startServer();
    try {
      const acc = await newAccount(broken);
      await broken.breakStore();
      const answers = [
        await broken.request('PUT', broken.api(`client_id/${acc.client_id}`), { body: '{"gold":1}' }),
        await broken.request('GET', broken.api(`client_id/${acc.client_id}`)),
        await broken.request('GET', broken.api(`later/${acc.client_id}`)),
        await broken.request('PUT', broken.api(`client_inv/${acc.client_no}/100`), { body: '{}' }),
        await broken.request('PUT', broken.api(`client_restore/${acc.client_no}/${acc.client_un}`), { body: '{}' }),
        await broken.request('PUT', broken.api('client'), { body: JSON.stringify(fullDocument()) }),
      ];
      for (const res of answers) {
        assert.equal(res.status, 500);
        assert.notEqual(res.text, 'none');
      }
      assert.equal((await broken.request('GET', '/healthz')).status, 503);
      assert.equal((await broken.request('GET', broken.api('ping'))).status, 200, 'the clock still works');
    } finally {
      await broken.stop();
    }
  });

  test('new accounts are limited per source', async () => {
    const limited = await startServer({ ACCOUNTS_PER_MINUTE: 3 });
    try {
      const statuses = [];
      for (let i = 0; i < 5; ++i) {
        statuses.push((await limited.request('PUT', limited.api('client'), { body: JSON.stringify(fullDocument()) })).status);
      }
      assert.deepEqual(statuses, [200, 200, 200, 429, 429]);
    } finally {
      await limited.stop();
    }
  });

  test('requests per source are limited when the limit is on', async () => {
    const limited = await startServer({ RATE_LIMIT_RPS: 5, RATE_LIMIT_BURST: 5 });
    try {
      const statuses = await Promise.all(Array.from({ length: 12 }, () => limited.request('GET', limited.api('ping'))));
      const counts = statuses.reduce((m, r) => ({ ...m, [r.status]: (m[r.status] ?? 0) + 1 }), {});
      assert.ok(counts[200] >= 5 && counts[200] <= 6, JSON.stringify(counts));
      assert.equal(counts[429], 12 - counts[200]);
    } finally {
      await limited.stop();
    }
  });
});
