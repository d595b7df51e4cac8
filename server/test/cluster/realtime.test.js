// Realtime matches over two server processes on one Redis: players whose
// sockets sit on different processes meet, hear each other, and one account
// keeps one socket across both.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { backendConfig, makeFixture, onPostgres, spawnServer } from '../helpers.js';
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

// Resolves once a log line of the server passes pred.
const logged = (server, pred) => new Promise((resolve) => {
  const check = setInterval(() => {
    if (server.lines.some(pred)) {
      clearInterval(check);
      resolve();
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
    const settings = await backendConfig();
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

// The matchmaker's process dies under a started match and a pooled request:
// the other process takes the lease, tells the survivors who went with it,
// ends the match once its last player has gone, and forms the pooled request.
describe('the matchmaker process dies', { timeout: 60000 }, () => {
  let fx;
  let leader;
  let other;
  const { clients, client } = clientsOf();
  before(async () => {
    fx = makeFixture();
    const settings = await backendConfig();
    leader = await spawnServer(fx, settings);
    await logged(leader, (l) => l.includes('"msg":"matchmaker here"'));
    other = await spawnServer(fx, { ...settings, LOG_LEVEL: 'info' });
  });
  after(async () => {
    for (const c of clients) c.close();
    await Promise.all([leader?.kill('SIGKILL'), other?.kill()]);
    fs.rmSync(fx.root, { recursive: true, force: true });
  });

  test('survivors hear "playerLeft" for the players of the dead process; the new matchmaker takes the pools over', async () => {
    const [gone, stay1, stay2] = await Promise.all([client(leader, { name: 'Gone' }), client(other, { name: 'Stay' }),
      client(other, { name: 'Stay' })]);
    for (const c of [gone, stay1, stay2]) c.request('failover');
    const matched = await Promise.all([gone, stay1, stay2].map((c) => c.matched()));
    const { match, playersData } = matched[0];
    const host = [gone, stay1, stay2].find((c) => c.match.host === c.match.you);
    host.emit('startMatch', { match, operation: '2', sceneNo: '3', playersData: joinRoster(roster(playersData)) });
    await Promise.all([gone, stay1, stay2].map((c) => c.waitFor('startMatch')));

    const waiting = await client(other, { name: 'Wait' });
    waiting.request('elsewhere');
    // The request has reached the matchmaker when the pool holds it there.
    await new Promise((r) => setTimeout(r, 300));
    await leader.kill('SIGKILL');

    for (const c of [stay1, stay2]) assert.deepEqual(await c.waitFor('playerLeft'), { match, id: gone.match.you });
    const formed = await waiting.matched();
    assert.equal(roster(formed.playersData).filter((e) => !e.id.startsWith('bot-')).length, 1);

    // The match taken over still tells a departure, and ends with its last player.
    stay1.close();
    assert.deepEqual(await stay2.waitFor('playerLeft', (p) => p.id === stay1.match.you), { match, id: stay1.match.you });
    stay2.close();
    await logged(other, (l) => l.includes('"msg":"match ended"') && l.includes(match));
    for (const c of [stay1, stay2]) assert.equal(c.of('playerLeft').length, c === stay1 ? 1 : 2, 'each departure told once');
  });
});
