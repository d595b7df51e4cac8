import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { runAdmin } from '../src/admin.js';
import { databaseText, fullDocument, json, newAccount, startServer } from './helpers.js';

const UNKNOWN = '0123456789abcdef01234567';

describe('invitations', () => {
  let t;
  before(async () => { t = await startServer({ REPLAY_WINDOW_SECONDS: 0 }, { db: { maxInvites: 2, inviteGold: 750 } }); });
  after(() => t.stop());

  // Each redemption comes from a new player of its own unless the body is given.
  const redeem = async (no, gold = 100, body = undefined) => t.request('PUT', t.api(`client_inv/${no}/${gold}`),
    { body: body ?? JSON.stringify({ id: (await newAccount(t)).client_id }) });
  const profile = async (acc) => json(await t.request('GET', t.api(`client_id/${acc.client_id}`)));
  const later = async (acc) => json(await t.request('GET', t.api(`later/${acc.client_id}`)));

  test('an invitation counts for the inviter, who gets the served database\'s gold, not the path\'s', async () => {
    const inviter = await newAccount(t);
    assert.equal((await redeem(inviter.client_no, 999999)).text, 'ok');
    assert.equal((await profile(inviter)).inv_cnt, 1);
    const l = await later(inviter);
    assert.deepEqual(JSON.parse(l.later_set), { inv_cnt: 'int$1' });
    assert.deepEqual(JSON.parse(l.later_add), { gold: 'int$750' });
    // The client's copy of inv_cnt never overrides the server's.
    await t.request('PUT', t.api(`client_id/${inviter.client_id}`), { body: JSON.stringify(fullDocument({ inv_cnt: 0 })) });
    assert.equal((await profile(inviter)).inv_cnt, 1);
  });

  test('MaxInviteCount from the served database caps the inviter; a new database changes the cap', async () => {
    const inviter = await newAccount(t);
    assert.equal((await redeem(inviter.client_no)).text, 'ok');
    assert.equal((await redeem(inviter.client_no)).text, 'ok');
    assert.equal((await redeem(inviter.client_no)).text, 'none');
    assert.equal((await profile(inviter)).inv_cnt, 2);
    fs.writeFileSync(path.join(t.fx.files, 'commondb.dat'), databaseText({ maxInvites: 3, inviteGold: 10 }));
    assert.equal((await redeem(inviter.client_no)).text, 'ok');
    assert.equal(JSON.parse((await later(inviter)).later_add).gold, 'int$1510', '750 + 750 + 10');
    fs.writeFileSync(path.join(t.fx.files, 'commondb.dat'), databaseText({ maxInvites: 2, inviteGold: 750 }));
  });

  test('unknown, locked and malformed inviters get "none"', async () => {
    const locked = await newAccount(t);
    await runAdmin(t.store, ['lock', locked.client_id]);
    for (const no of [locked.client_no, '2147483646', '-1', 'abc', '1e3']) assert.equal((await redeem(no)).text, 'none', no);
    assert.equal((await redeem('5', 'lots')).text, 'none');
  });

  test('with the redeemer\'s id in the body: no self-invitation and one redemption per account', async () => {
    const inviter = await newAccount(t);
    const other = await newAccount(t);
    const friend = await newAccount(t);
    assert.equal((await redeem(inviter.client_no, 100, JSON.stringify({ id: inviter.client_id }))).text, 'none');
    assert.equal((await redeem(inviter.client_no, 100, JSON.stringify({ id: friend.client_id }))).text, 'ok');
    assert.equal((await redeem(other.client_no, 100, JSON.stringify({ id: friend.client_id }))).text, 'none');
  });

  test('the redeemer must name an account of its own that has not redeemed before', async () => {
    const inviter = await newAccount(t);
    const friend = await newAccount(t);
    const locked = await newAccount(t);
    await runAdmin(t.store, ['lock', locked.client_id]);
    const refused = ['', '{}', '{"id":""}', '{"id":"-"}', JSON.stringify({ id: UNKNOWN }), JSON.stringify({ id: 5 }),
      JSON.stringify({ id: inviter.client_id }), JSON.stringify({ id: locked.client_id }),
      JSON.stringify({ id: inviter.client_id.toUpperCase() })];
    for (const body of refused) assert.equal((await redeem(inviter.client_no, 100, body)).text, 'none', body);
    assert.equal((await profile(inviter)).inv_cnt, 0, 'nothing counted');
    assert.equal((await redeem(inviter.client_no, 100, JSON.stringify({ id: friend.client_id }))).text, 'ok');
    assert.equal((await redeem(inviter.client_no, 100, JSON.stringify({ id: friend.client_id }))).text, 'none', 'a second redemption');
    assert.equal((await profile(inviter)).inv_cnt, 1);
  });

  test('a resend within the window counts once', async () => {
    const s = await startServer({ REPLAY_WINDOW_SECONDS: 30 });
    try {
      const inviter = await newAccount(s);
      const body = JSON.stringify({ id: (await newAccount(s)).client_id });
      const headers = { 'X-Request-Key': '0f'.repeat(16) };
      for (let i = 0; i < 2; ++i) assert.equal((await s.request('PUT', s.api(`client_inv/${inviter.client_no}/100`), { body, headers })).text, 'ok');
      assert.equal(json(await s.request('GET', s.api(`client_id/${inviter.client_id}`))).inv_cnt, 1);
    } finally {
      await s.stop();
    }
  });
});

describe('leader boards, opponents and reports', () => {
  let t;
  const accounts = [];
  before(async () => {
    t = await startServer();
    for (let i = 0; i < 12; ++i) {
      const acc = await newAccount(t, fullDocument({ mm_score: 30 + i, score: 100 * i, notif_id: `push-${i}` }));
      accounts.push(acc);
    }
  });
  after(() => t.stop());

  const gameOver = (acc, fields) => t.request('PUT', t.api('game_over'), {
    body: JSON.stringify({ _id: acc.client_id, name: 'P', trophy: 0, mm_score: 40, wave: 0, xp: 10, league_no: 1, avatar_no: 2, ...fields }),
  });
  const board = async (no, count, acc) => json(await t.request('GET', t.api(`leader_board/${no}/${count}/${acc ? acc.client_id : '-'}`)));

  test('game_over sets the board row; board 0 ranks trophies, board 1 waves; ranks are 1-based', async () => {
    const [a, b, c] = accounts;
    assert.equal((await gameOver(a, { name: 'Alpha', trophy: 500, wave: 3 })).text, 'ok');
    assert.equal((await gameOver(b, { name: 'Bravo', trophy: 900, wave: 1 })).text, 'ok');
    assert.equal((await gameOver(c, { name: 'Char#lie', trophy: 100, wave: 9, avatar_no: 4 })).text, 'ok');
    assert.equal((await gameOver(a, { name: 'Alpha', trophy: 700, wave: 3 })).text, 'ok', 'set, not add');
    const trophies = await board(0, 100, a);
    assert.deepEqual(trophies[0], { myRank: 2 });
    assert.deepEqual(trophies.slice(1).map((r) => [r.name, r.score]), [['Bravo', 900], ['Alpha', 700], ['Charlie', 100]]);
    assert.deepEqual(Object.keys(trophies[1]), ['name', 'score', 'xp', 'league_no', 'avatar_no']);
    const waves = await board(1, 2, a);
    assert.deepEqual(waves[0], { myRank: 2 });
    assert.deepEqual(waves.slice(1).map((r) => [r.name, r.score]), [['Charlie', 9], ['Alpha', 3]]);
    assert.deepEqual((await board(0, 100))[0], { myRank: -1 }, 'no account: no rank');
    assert.deepEqual((await board(0, 100, accounts[5]))[0], { myRank: -1 }, 'no game over yet');
    assert.doesNotMatch(JSON.stringify(trophies), /[0-9a-f]{24}/, 'no ids on the board');
  });

  test('board and game_over inputs are checked; count is capped at 100', async () => {
    assert.equal((await t.request('GET', t.api(`leader_board/2/100/${accounts[0].client_id}`))).status, 400);
    assert.equal((await t.request('GET', t.api(`leader_board/0/lots/${accounts[0].client_id}`))).status, 400);
    assert.equal((await gameOver(accounts[0], { trophy: 'many' })).status, 400);
    assert.equal((await gameOver({ client_id: UNKNOWN }, {})).text, 'none');
    for (let i = 3; i < 12; ++i) await gameOver(accounts[i], { trophy: i });
    assert.equal((await board(0, 5)).length, 6);
    assert.equal((await board(0, 100000)).length, 13);
  });

  test('a locked account leaves the boards', async () => {
    const locked = await newAccount(t);
    await gameOver(locked, { name: 'Hidden', trophy: 99999 });
    assert.equal((await board(0, 100))[1].name, 'Hidden');
    await runAdmin(t.store, ['lock', locked.client_id]);
    assert.equal((await gameOver(locked, { trophy: 5 })).text, 'locked');
    assert.notEqual((await board(0, 100))[1].name, 'Hidden');
    assert.deepEqual((await board(0, 100, accounts[1]))[0], { myRank: 1 });
  });

  test('find_opp hands out opaque handles near the score, never ids; clients resolves only them', async () => {
    const me = accounts[0];
    const res = await t.request('GET', t.api(`find_opp/${me.client_id}/35/8`));
    const handles = json(res);
    assert.equal(handles.length, 8);
    const ids = new Set(accounts.map((a) => a.client_id));
    for (const h of handles) {
      assert.match(h, /^[0-9a-f]{24}$/);
      assert.ok(!ids.has(h), 'a handle is not an account id');
    }
    const multi = await t.request('PUT', t.api('clients'), {
      body: JSON.stringify({ userIds: handles, detail: '_id name score fighter_id missile_slot_1 missile_slot_2 missile_slot_3 mm_score notif_id client_un', sortBy: 'score', ascending: -1 }),
    });
    const rows = json(multi);
    assert.equal(rows.length, 8);
    for (const r of rows) {
      assert.deepEqual(Object.keys(r), ['_id', 'name', 'score', 'fighter_id', 'missile_slot_1', 'missile_slot_2', 'missile_slot_3', 'mm_score']);
      for (const v of Object.values(r)) assert.equal(typeof v, 'string');
      assert.ok(handles.includes(r._id));
      assert.ok(Math.abs(Number(r.mm_score) - 35) <= 6, `near 35: ${r.mm_score}`);
      assert.notEqual(Number(r.mm_score), 30, 'the requester is excluded');
    }
    const scores = rows.map((r) => Number(r.score));
    assert.deepEqual(scores, [...scores].sort((x, y) => y - x));
    assert.doesNotMatch(multi.text, /push-/, 'no private fields');
    const byIds = json(await t.request('PUT', t.api('clients'), { body: JSON.stringify({ userIds: [accounts[3].client_id], detail: 'name' }) }));
    assert.deepEqual(byIds, [], 'account ids are not accepted as handles');
    const asc = json(await t.request('PUT', t.api('clients'), { body: JSON.stringify({ userIds: handles, detail: 'mm_score', sortBy: 'mm_score', ascending: 1 }) }));
    const mms = asc.map((r) => Number(r.mm_score));
    assert.deepEqual(mms, [...mms].sort((x, y) => x - y));
  });

  test('opponent and multi-load requests are capped and checked', async () => {
    const me = accounts[0];
    assert.ok(json(await t.request('GET', t.api(`find_opp/${me.client_id}/40/1000`))).length <= 16);
    assert.equal((await t.request('GET', t.api(`find_opp/${me.client_id}/x/8`))).status, 400);
    assert.equal((await t.request('GET', t.api(`find_opp/${UNKNOWN}/40/8`))).text, 'none');
    const h = json(await t.request('GET', t.api(`find_opp/${me.client_id}/40/2`)));
    const bad = [
      { userIds: Array(17).fill(h[0]) },
      { userIds: [{ $ne: 1 }] },
      { userIds: 'all' },
      { userIds: h, sortBy: 'notif_id' },
      { userIds: h, sortBy: 'name' },
      { userIds: h, ascending: 0 },
      { userIds: h, detail: ['name'] },
    ];
    for (const body of bad) assert.equal((await t.request('PUT', t.api('clients'), { body: JSON.stringify(body) })).status, 400, JSON.stringify(body));
    assert.deepEqual(json(await t.request('PUT', t.api('clients'), { body: '{}' })), []);
  });

  test('analytics: "ok" for a stored report; the file name is checked; a resend is stored once', async () => {
    const body = JSON.stringify({ id: accounts[0].client_id, gold: 100, fighter_equipped: '3', extra: 'NA' });
    const headers = { 'X-Request-Key': 'c3'.repeat(16) };
    for (let i = 0; i < 2; ++i) assert.equal((await t.request('PUT', t.api('analytics', '&filename=DA_first_win'), { body, headers })).text, 'ok');
    const rows = await t.store.sql("SELECT uid, body FROM analytics WHERE filename = 'DA_first_win'");
    assert.equal(rows.length, 1);
    assert.deepEqual(JSON.parse(rows[0].body), { gold: 100, fighter_equipped: '3', extra: 'NA' });
    assert.ok(rows[0].uid > 0);
    for (const name of ['', 'first', 'DA_', 'DA_../x', 'DA_a%2Fb', 'DA_' + 'x'.repeat(65)]) {
      assert.equal((await t.request('PUT', t.api('analytics', `&filename=${name}`), { body })).status, 400, name);
    }
    assert.equal((await t.request('PUT', t.api('analytics'), { body })).status, 400);
    assert.equal((await t.request('PUT', t.api('analytics', '&filename=DA_x'), { body: '{"id":"-","a":{"b":1}}' })).status, 400);
    assert.equal((await t.request('PUT', t.api('analytics', '&filename=DA_anon'), { body: '{"id":"-","a":"NA"}' })).text, 'ok');
  });

  test('ad_finished and debug answer "ok"; bad reports are refused', async () => {
    const ad = { network: 'ConsentAds', country: '', league: 2, level: 7 };
    assert.equal((await t.request('PUT', t.api('ad_finished'), { body: JSON.stringify(ad) })).text, 'ok');
    assert.equal((await t.request('PUT', t.api('ad_finished'), { body: JSON.stringify(ad) })).text, 'ok');
    assert.equal((await t.store.sql("SELECT count FROM ad_reports WHERE network = 'ConsentAds'"))[0].count, 2);
    for (const b of [{ ...ad, network: 'x y' }, { ...ad, level: 'high' }, {}]) {
      assert.equal((await t.request('PUT', t.api('ad_finished'), { body: JSON.stringify(b) })).status, 400);
    }
    assert.equal((await t.request('GET', t.api('debug/some%20text/with/slashes'))).text, 'ok');
    assert.equal((await t.request('GET', t.api('debug'))).text, 'ok');
  });
});
