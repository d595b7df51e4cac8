// Realtime matches over two server processes on one Redis: players whose
// sockets sit on different processes meet, hear each other, and one account
// keeps one socket across both.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { backendConfig, makeFixture, onPostgres, spawnServer, within } from '../helpers.js';
import { Client, joinRoster, roster } from '../realtime-client.js';

if (!onPostgres) throw new Error('these suites need PostgreSQL and Redis: run them through test/with-services.js (npm test does)');

// Game clients of one suite, closed together; client(server) resolves once connected.
function clientsOf() {
  const clients = [];
  return {
    clients,
    client: (server, options) => {
      const c = new Client(`http://127.0.0.1:${server.port}`, options);
      clients.push(c);
      return c.ready();
    },
  };
}

// Resolves once a log line of the server passes pred; with ms, rejects
// (naming `what`) when none has within that time.
const logged = (server, pred, ms = 0, what = 'log line') => new Promise((resolve, reject) => {
  const deadline = ms > 0 ? Date.now() + ms : Infinity;
  const check = setInterval(() => {
    if (server.lines.some(pred)) {
      clearInterval(check);
      resolve();
    } else if (Date.now() > deadline) {
      clearInterval(check);
      reject(new Error(`${what}: not logged within ${ms} ms`));
    }
  }, 50);
});

describe('realtime matches across two processes', { timeout: 60000 }, () => {
  let fx;
  let a;
  let b;
  const { clients, client } = clientsOf();
  before(async () => {
    fx = makeFixture();
    // Started together on one fresh data folder, both would make its key file
    // at once and one could read it before the other has written it.
    const settings = { ...(await backendConfig()), ACCOUNT_KEY: crypto.randomBytes(32).toString('hex') };
    [a, b] = await Promise.all([spawnServer(fx, settings), spawnServer(fx, settings)]);
  });
  after(async () => {
    for (const c of clients) c.close();
    await Promise.all([a?.kill(), b?.kill()]);
    fs.rmSync(fx.root, { recursive: true, force: true });
  });

  test('players on different processes land in one match and see each other', async () => {
    const [x, y] = await Promise.all([client(a, { name: 'OnA' }), client(b, { name: 'OnB' })]);
    x.request('cross');
    y.request('cross');
    const [mx, my] = await Promise.all([x.matched(), y.matched()]);
    assert.equal(mx.match, my.match);
    assert.equal(mx.playersData, my.playersData);
    const entries = roster(mx.playersData);
    assert.deepEqual(entries.filter((e) => !e.id.startsWith('bot-')).map((e) => e.name).sort(), ['OnA', 'OnB']);
    const host = mx.host === mx.you ? x : y;
    const guest = host === x ? y : x;
    assert.equal(guest.match.host, host.match.you);

    const filled = entries.map((e) => (e.id.startsWith('bot-') ? { ...e, name: 'Robo' } : e));
    host.emit('startMatch', { match: mx.match, operation: '2', sceneNo: '2', playersData: joinRoster(filled) });
    await Promise.all([x, y].map((c) => c.waitFor('startMatch')));
    guest.emit('pos', { match: mx.match, xyz: '5,6,7' });
    host.emit('shot', { match: mx.match, slot: '2', target: guest.match.you });
    assert.deepEqual(await host.waitFor('pos'), { id: guest.match.you, match: mx.match, xyz: '5,6,7' });
    assert.deepEqual(await guest.waitFor('pos'), { id: guest.match.you, match: mx.match, xyz: '5,6,7' });
    assert.deepEqual(await guest.waitFor('shot'), { id: host.match.you, match: mx.match, slot: '2', target: guest.match.you });

    guest.close();
    assert.deepEqual(await host.waitFor('playerLeft'), { match: mx.match, id: guest.match.you });
  });

  test('one account, one socket: a newer socket on the other process replaces the older', async () => {
    const old = await client(a);
    old.request('replace');
    await old.waitFor('connected');
    const newer = await client(b, { account: old.account });
    newer.request('replace');
    assert.deepEqual(await old.waitFor('disconnect'), { reason: 'io server disconnect' });
    const m = await newer.matched();
    assert.equal(roster(m.playersData).filter((e) => !e.id.startsWith('bot-')).length, 1, 'the account is in one match once');
    assert.equal(old.of('requestMatch').length, 0);
  });
});

// For a suite that kills the matchmaker: a first process that leads and a
// second that will survive it, with the match start time given (else the
// default); the suite reads them from the object once its hooks have run.
function leaderAndSurvivor(startSeconds) {
  const pair = clientsOf();
  let fx;
  before(async () => {
    fx = makeFixture();
    const settings = { ...(await backendConfig()), ...(startSeconds && { MATCH_START_SECONDS: startSeconds }) };
    pair.leader = await spawnServer(fx, settings);
    await logged(pair.leader, (l) => l.includes('"msg":"matchmaker here"'), 10000, 'the first process leads');
    pair.other = await spawnServer(fx, { ...settings, LOG_LEVEL: 'info' });
  });
  after(async () => {
    for (const c of pair.clients) c.close();
    await Promise.all([pair.leader?.kill('SIGKILL'), pair.other?.kill()]);
    fs.rmSync(fx.root, { recursive: true, force: true });
  });
  return pair;
}

// The survivor holds the lease and has taken the unstarted match over.
async function takenOver(survivor, match) {
  await logged(survivor, (l) => l.includes('"msg":"matchmaker here"'), 20000, 'the survivor takes the lease');
  await logged(survivor, (l) => l.includes('"msg":"match taken over"') && l.includes(match) && l.includes('"started":false'),
    10000, 'the unstarted match is taken over');
}

// The matchmaker's process dies under a started match and a pooled request:
// the other process takes the lease, tells the survivors who went with it,
// ends the match once its last player has gone, and forms the pooled request.
describe('the matchmaker process dies', { timeout: 60000 }, () => {
  const p = leaderAndSurvivor();
  const { client } = p;

  test('survivors hear "playerLeft" for the players of the dead process; the new matchmaker takes the pools over', async () => {
    const [gone, stay1, stay2] = await Promise.all([client(p.leader, { name: 'Gone' }), client(p.other, { name: 'Stay' }),
      client(p.other, { name: 'Stay' })]);
    for (const c of [gone, stay1, stay2]) c.request('failover');
    const matched = await Promise.all([gone, stay1, stay2].map((c) => c.matched()));
    const { match, playersData } = matched[0];
    const host = [gone, stay1, stay2].find((c) => c.match.host === c.match.you);
    host.emit('startMatch', { match, operation: '2', sceneNo: '3', playersData: joinRoster(roster(playersData)) });
    await Promise.all([gone, stay1, stay2].map((c) => c.waitFor('startMatch')));

    const waiting = await client(p.other, { name: 'Wait' });
    waiting.request('elsewhere');
    // The request has reached the matchmaker when the pool holds it there.
    await new Promise((r) => setTimeout(r, 300));
    await p.leader.kill('SIGKILL');

    for (const c of [stay1, stay2]) assert.deepEqual(await c.waitFor('playerLeft'), { match, id: gone.match.you });
    const formed = await waiting.matched();
    assert.equal(roster(formed.playersData).filter((e) => !e.id.startsWith('bot-')).length, 1);

    // The match taken over still tells a departure, and ends with its last player.
    stay1.close();
    assert.deepEqual(await stay2.waitFor('playerLeft', (p) => p.id === stay1.match.you), { match, id: stay1.match.you });
    stay2.close();
    await logged(p.other, (l) => l.includes('"msg":"match ended"') && l.includes(match));
    for (const c of [stay1, stay2]) assert.equal(c.of('playerLeft').length, c === stay1 ? 1 : 2, 'each departure told once');
  });
});

// The matchmaker's process dies while the matches it formed wait for their
// hosts' "startMatch". The survivor takes them over from its copies: a match
// whose host is still here starts on the host's word (a guest that went with
// the dead process is told as gone at the start, as any guest that left
// before it); a match whose host went with it is cancelled and its players
// are told. No player hears anything of a match that is not theirs.
describe('the matchmaker process dies before its matches start', { timeout: 60000 }, () => {
  // Long enough that no match here runs out of start time while the lease changes hands.
  const p = leaderAndSurvivor('30');
  const { client } = p;

  // A refused start comes back from the matchmaker: everything the client
  // sent before it (its request) has reached the matchmaker's pool by then.
  const reachedPool = async (c) => {
    const n = c.of('error').length + 1;
    c.emit('startMatch', { match: '' });
    assert.equal((await within(c.waitFor('error', () => true, n), 5000, 'a refused start')).reason, 'bad_start');
  };

  test('a match whose host survives starts after the takeover; one whose host died is cancelled', async () => {
    const [host, guest, gone, deadHost, orphan, outsider] = await Promise.all([
      client(p.other, { name: 'Host' }), client(p.other, { name: 'Guest' }), client(p.leader, { name: 'Gone' }),
      client(p.leader, { name: 'DeadHost' }), client(p.other, { name: 'Orphan' }), client(p.other, { name: 'Outsider' })]);
    // The first request of a pool is its match's host.
    host.request('lobby');
    deadHost.request('lobby2');
    await Promise.all([reachedPool(host), reachedPool(deadHost)]);
    guest.request('lobby');
    gone.request('lobby');
    orphan.request('lobby2');
    outsider.request('elsewhere');
    const players = [host, guest, gone];
    const formed = await within(Promise.all([...players, deadHost, orphan, outsider].map((c) => c.matched())), 10000, 'the matches form');
    const { match, playersData } = formed[0];
    for (const c of players) assert.equal(c.match.match, match);
    assert.equal(host.match.host, host.match.you);
    assert.equal(orphan.match.match, deadHost.match.match);
    assert.equal(orphan.match.host, deadHost.match.you);
    assert.equal(new Set([match, orphan.match.match, outsider.match.match]).size, 3);
    assert.equal(roster(playersData).filter((e) => !e.id.startsWith('bot-')).length, 3);

    await p.leader.kill('SIGKILL');
    // A start while no process leads goes nowhere; the host sends it again below.
    const filled = roster(playersData).map((e) => (e.id.startsWith('bot-') ? { ...e, name: 'Robo' } : e));
    const start = { match, operation: '2', sceneNo: '4', playersData: joinRoster(filled) };
    host.emit('startMatch', start);
    await takenOver(p.other, match);

    // The match whose host went with the dead process ends, and its player hears why.
    assert.deepEqual(await within(orphan.waitFor('matchCancelled'), 10000, 'the orphaned match is cancelled'),
      { match: orphan.match.match, reason: 'host_left' });

    host.emit('startMatch', start);
    const starts = await within(Promise.all([host, guest].map((c) => c.waitFor('startMatch'))), 10000, 'the match starts');
    for (const s of starts) assert.deepEqual(s, start);
    // The guest that went with the dead process flies on as an AI pilot.
    for (const c of [host, guest]) {
      assert.deepEqual(await within(c.waitFor('playerLeft'), 5000, 'the lost guest is told'), { match, id: gone.match.you });
    }

    guest.emit('pos', { match, xyz: '1,2,3' });
    host.emit('shot', { match, slot: '1', target: guest.match.you });
    assert.deepEqual(await within(host.waitFor('pos'), 5000, 'the guest\'s position'), { id: guest.match.you, match, xyz: '1,2,3' });
    assert.deepEqual(await within(guest.waitFor('shot'), 5000, 'the host\'s shot'),
      { id: host.match.you, match, slot: '1', target: guest.match.you });
    // Whatever went to the room has arrived once the host's own respawn has come back to both.
    await within(host.fence([guest]), 5000, 'a respawn round trip');

    // Every client heard only its own match.
    for (const c of [host, guest, orphan, outsider]) {
      const foreign = c.events.filter((e) => e.payload?.match && e.payload.match !== c.match.match);
      assert.deepEqual(foreign, [], c.name);
    }
    for (const ev of ['startMatch', 'pos', 'shot', 'respawn', 'playerLeft', 'matchCancelled']) {
      assert.deepEqual(outsider.of(ev), [], `the outsider heard ${ev}`);
      if (ev !== 'matchCancelled') assert.deepEqual(orphan.of(ev), [], `the orphan heard ${ev}`);
    }
    assert.equal(host.of('matchCancelled').length + guest.of('matchCancelled').length, 0);
    for (const c of [host, guest]) assert.equal(c.of('startMatch').length, 1, `${c.name} saw the start once`);
    assert.equal(gone.of('startMatch').length, 0);
  });
});

// The matchmaker's process dies and its lease changes hands only after the
// start time of a match it formed has run out: the survivor, taking the match
// over, cancels it at once with "timeout" and tells its players, rather than
// keeping a match nobody can start any more.
describe('the start time runs out while the matchmaker changes hands', { timeout: 60000 }, () => {
  // Shorter than what is left of the lease when its holder dies (4 to 6 s),
  // so it is over before any process can take over.
  const p = leaderAndSurvivor('3');
  const { client } = p;

  test('the survivor cancels the match with "timeout" and nobody hears a start', async () => {
    const [host, guest] = await Promise.all([client(p.other, { name: 'Host' }), client(p.other, { name: 'Guest' })]);
    host.request('lobby');
    guest.request('lobby');
    await within(Promise.all([host.matched(), guest.matched()]), 15000, 'the match forms');
    const { match } = host.match;
    assert.equal(guest.match.match, match);

    await p.leader.kill('SIGKILL');
    await takenOver(p.other, match);
    // At once: not after another start time.
    for (const c of [host, guest]) {
      assert.deepEqual(await within(c.waitFor('matchCancelled'), 1500, `${c.name} is told`), { match, reason: 'timeout' });
    }
    // A start the host sends now finds no match.
    const refusals = host.of('error').length;
    host.emit('startMatch', { match, operation: '2', sceneNo: '4', playersData: joinRoster(roster(host.match.playersData)) });
    assert.equal((await within(host.waitFor('error', () => true, refusals + 1), 5000, 'a refused start')).reason, 'bad_start');
    for (const c of [host, guest]) {
      assert.equal(c.of('matchCancelled').length, 1, `${c.name} told once`);
      assert.deepEqual(c.of('startMatch'), [], `${c.name} heard no start`);
    }
  });
});
