// Realtime matches against the real server with socket.io clients, as the game
// speaks to it: match forming, hosts, teams and handles, the start, the relays,
// leaving, and everything a client may get wrong or forge.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import net from 'node:net';
import { after, before, describe, test } from 'node:test';
import { assignTeams } from '../src/realtime.js';
import { createLogger } from '../src/log.js';
import { startServer } from './helpers.js';
import { Client, joinRoster, roster, tick } from './realtime-client.js';

const HANDLE = /^[0-9a-f]{12}$/;

let games = 0;
const newGame = () => `rt${++games}`;

// Servers under test and every client made, closed at the end.
function fixture(config, options) {
  const fx = { clients: [] };
  before(async () => {
    fx.t = await startServer({ MATCH_START_SECONDS: 15, ...config }, options);
    fx.url = fx.t.server.http.url;
  });
  after(async () => {
    for (const c of fx.clients) c.close();
    await fx.t?.stop();
  });
  fx.client = (options) => {
    const c = new Client(fx.url, options);
    fx.clients.push(c);
    return c.ready();
  };
  fx.stats = () => fx.t.server.realtime.stats();
  // Clients that asked for one match together, after it formed.
  fx.match = async (count, { game = newGame(), operation = '2', names = [] } = {}) => {
    const cs = [];
    for (let i = 0; i < count; ++i) cs.push(await fx.client({ name: names[i] ?? `Pilot ${i + 1}` }));
    for (const c of cs) c.request(game, { operation });
    await Promise.all(cs.map((c) => c.matched()));
    return cs;
  };
  // A match started by its host with bots named and armed as the host would.
  fx.started = async (count, options) => {
    const cs = await fx.match(count, options);
    const [host] = cs;
    const entries = roster(host.match.playersData).map((e) => (e.id.startsWith('bot-') ? { ...e, name: `Robo ${e.id}`, fighter: 2, slot1: 1, slot2: 5, slot3: 12, mm_score: 35 } : e));
    host.emit('startMatch', { match: host.match.match, operation: host.match.operation, sceneNo: '3', playersData: joinRoster(entries) });
    await Promise.all(cs.map((c) => c.waitFor('startMatch')));
    return cs;
  };
  return fx;
}

// A missing message fails its test after a bound instead of hanging the run.
const bounded = { timeout: 30000 };

describe('matches between clients', { concurrency: true, ...bounded }, () => {
  const fx = fixture({ MATCH_START_SECONDS: 1 });

  test('operation 2: one request each, one roster, one start, relays stamped and echoed, nothing crossing', async () => {
    const [[a, b], [other]] = await Promise.all([fx.match(2, { names: ['Ali', 'Bita'] }), fx.started(1)]);
    for (const c of [a, b]) {
      assert.equal(c.of('requestMatch').length, 1);
      assert.deepEqual(Object.keys(c.match).sort(), ['host', 'match', 'matchId', 'operation', 'playersData', 'you']);
      assert.equal(c.match.matchId, c.match.match);
      assert.equal(c.match.operation, '2');
      assert.match(c.match.you, HANDLE);
    }
    assert.equal(a.match.match, b.match.match);
    assert.equal(a.match.playersData, b.match.playersData);
    assert.equal(a.match.host, a.match.you, 'the first to ask hosts');
    assert.equal(b.match.host, a.match.you);
    assert.notEqual(a.match.you, b.match.you);

    const entries = roster(a.match.playersData);
    assert.deepEqual(entries.map((e) => e.id), [a.match.you, b.match.you, 'bot-1', 'bot-2', 'bot-3', 'bot-4', 'bot-5', 'bot-6']);
    assert.deepEqual(entries.slice(0, 2).map((e) => e.name), ['Ali', 'Bita']);
    assert.notEqual(entries[0].team, entries[1].team, 'real players are spread over the teams first');
    assert.deepEqual([0, 4].map((t) => entries.filter((e) => e.team === t).length), [4, 4]);
    assert.deepEqual(Object.keys(entries[0]), ['id', 'name', 'team', 'league', 'fighter', 'slot1', 'slot2', 'slot3', 'mm_score']);

    const filled = entries.map((e) => (e.id.startsWith('bot-') ? { ...e, name: `Robo ${e.id}`, fighter: 3 } : e));
    b.emit('startMatch', { match: b.match.match, operation: '2', sceneNo: '3', playersData: joinRoster(filled) });
    a.emit('startMatch', { match: a.match.match, operation: '2', sceneNo: '3', playersData: joinRoster(filled) });
    const starts = await Promise.all([a, b].map((c) => c.waitFor('startMatch')));
    for (const s of starts) {
      assert.deepEqual(s, { match: a.match.match, playersData: joinRoster(filled), operation: '2', sceneNo: '3' });
    }
    assert.deepEqual(b.of('error'), [{ match: a.match.match, reason: 'bad_start' }], 'a guest cannot start the match');

    const match = a.match.match;
    a.emit('pos', { id: 'bot-1', match, xyz: '10.5,-200,3000.25' });
    b.emit('shot', { id: a.match.you, match, slot: '2', target: a.match.you });
    a.emit('pos', { match: other.match.match, xyz: '1,1,1' });
    b.emit('shot', { match: other.match.match, slot: '2', target: 'null' });
    await a.fence([b]);
    await b.fence([a]);
    await other.fence();
    for (const c of [a, b]) {
      assert.deepEqual(c.of('pos'), [{ id: a.match.you, match, xyz: '10.5,-200,3000.25' }]);
      assert.deepEqual(c.of('shot'), [{ id: b.match.you, match, slot: '2', target: a.match.you }]);
      assert.equal(c.of('startMatch').length, 1);
    }
    assert.deepEqual(other.of('pos'), []);
    assert.deepEqual(other.of('shot'), []);
    assert.ok(other.of('respawn').every((p) => p.match === other.match.match));

    for (const c of [a, b, other]) {
      const seen = JSON.stringify(c.events);
      for (const d of [a, b, other]) assert.ok(!seen.includes(d.account), 'no account id reaches any client');
    }
  });

  test('eight players form a match at once, a ninth waits for the next; free-for-all gives each a team', async () => {
    const game = newGame();
    const cs = [];
    for (let i = 0; i < 9; ++i) cs.push(await fx.client());
    for (const c of cs) c.request(game, { operation: '3', timeout: '5' });
    await Promise.all(cs.slice(0, 8).map((c) => c.matched()));
    const first = cs[0].match;
    assert.ok(cs.slice(0, 8).every((c) => c.match.match === first.match));
    const entries = roster(first.playersData);
    assert.deepEqual(entries.map((e) => e.id).sort(), cs.slice(0, 8).map((c) => c.match.you).sort(), 'no bots in a full match');
    assert.deepEqual(entries.map((e) => e.team), [0, 1, 2, 3, 4, 5, 6, 7]);
    const ninth = await cs[8].matched();
    assert.notEqual(ninth.match, first.match);
    assert.equal(roster(ninth.playersData).filter((e) => !e.id.startsWith('bot-')).length, 1);
  });

  test('a host that never starts: the match is cancelled for all, who may ask again', async () => {
    const [a, b] = await fx.match(2);
    const cancelled = await Promise.all([a, b].map((c) => c.waitFor('matchCancelled')));
    for (const m of cancelled) assert.deepEqual(m, { match: a.match.match, reason: 'timeout' });
    const game = newGame();
    a.request(game);
    b.request(game);
    const again = await Promise.all([a.matched(2), b.matched(2)]);
    assert.equal(again[0].match, again[1].match);
    assert.notEqual(again[0].match, a.of('requestMatch')[0].match);
  });

  for (const how of ['disconnect', 'cancelMatch']) {
    test(`the host leaving while forming (${how}) cancels the match for the guests`, async () => {
      const [a, b, c] = await fx.match(3);
      if (how === 'disconnect') a.close();
      else a.emit('cancelMatch', { match: a.match.match });
      for (const g of [b, c]) assert.deepEqual(await g.waitFor('matchCancelled'), { match: a.match.match, reason: 'host_left' });
      // The guests are free to ask again.
      b.request(newGame());
      assert.notEqual((await b.matched(2)).match, a.match.match);
    });

    test(`a player leaving a started match (${how}) is announced to the others, who fly on`, async () => {
      const [a, b, c] = await fx.started(3);
      const match = a.match.match;
      if (how === 'disconnect') b.close();
      else b.emit('cancelMatch', { match });
      for (const g of [a, c]) assert.deepEqual(await g.waitFor('playerLeft'), { match, id: b.match.you });
      a.emit('pos', { match, xyz: '0,0,0' });
      await a.fence([c]);
      assert.equal(c.of('pos').length, 1);
      assert.equal(b.of('pos').length, 0, 'one who left hears nothing more');
    });
  }

  test('cancelMatch leaves the pool whatever match it names, and a match only when it names that one', async () => {
    const game = newGame();
    const [a, b] = await Promise.all([fx.client(), fx.client()]);
    a.request(game);
    a.emit('cancelMatch', { match: 'f'.repeat(16) }); // the last match's id, as the game may still hold it
    b.request(game);
    const m = await b.matched();
    assert.equal(roster(m.playersData).filter((e) => !e.id.startsWith('bot-')).length, 1);
    assert.equal(a.of('requestMatch').length, 0);

    const [c, d] = await fx.started(2);
    d.emit('cancelMatch', { match: 'f'.repeat(16) });
    await d.fence([c]);
    assert.equal(c.of('playerLeft').length, 0, 'still in the match');
    d.emit('cancelMatch', { match: d.match.match });
    assert.deepEqual(await c.waitFor('playerLeft'), { match: d.match.match, id: d.match.you });
  });

  test('a guest who left while the match formed is announced when it starts', async () => {
    const cs = await fx.match(3);
    const [a, b, c] = cs;
    c.close();
    await tick();
    const entries = roster(a.match.playersData).map((e) => (e.id.startsWith('bot-') ? { ...e, name: 'Robo' } : e));
    a.emit('startMatch', { match: a.match.match, operation: '2', sceneNo: '1', playersData: joinRoster(entries) });
    for (const g of [a, b]) assert.deepEqual(await g.waitFor('playerLeft'), { match: a.match.match, id: c.match.you });
    assert.equal(b.of('startMatch').length, 1);
  });

  test('a second start from the host, and a start from a player of another match, are refused', async () => {
    const [a, b] = await fx.started(2);
    const [x] = await fx.match(1);
    const first = a.of('startMatch')[0];
    a.emit('startMatch', { match: a.match.match, operation: '2', sceneNo: '4', playersData: first.playersData });
    x.emit('startMatch', { match: a.match.match, operation: '2', sceneNo: '4', playersData: first.playersData });
    assert.deepEqual(await a.waitFor('error'), { match: a.match.match, reason: 'bad_start' });
    assert.deepEqual(await x.waitFor('error'), { match: x.match.match, reason: 'bad_start' });
    await a.fence([b]);
    for (const c of [a, b]) assert.equal(c.of('startMatch').length, 1);
    assert.equal(x.of('startMatch').length, 0);
  });

  test('requests the server refuses, each answered with its reason and no match', async () => {
    const c = await fx.client();
    const game = newGame();
    const cases = [
      [{ operation: '1' }, 'bad_operation'],
      [{ operation: '5' }, 'bad_operation'],
      [{ operation: 'two' }, 'bad_operation'],
      [{ operation: '' }, 'bad_operation'],
      [{ id: 'not-an-account' }, 'bad_id'],
      [{ id: 'bot-1' }, 'bad_id'],
      [{ game: 'a/b' }, 'bad_game'],
      [{ playerData: 'garbage' }, 'bad_player'],
      [{ playerData: c.playerData({ fighter: 60 }) }, 'bad_player'],
      [{ playerData: c.playerData({ slot2: -1 }) }, 'bad_player'],
      [{ playerData: c.playerData({ mm_score: 101 }) }, 'bad_player'],
    ];
    for (const [i, [fields, reason]] of cases.entries()) {
      c.request(game, fields);
      assert.deepEqual(await c.waitFor('error', () => true, i + 1), { match: '', reason }, JSON.stringify(fields));
      // Within the per-second budget of messages other than positions.
      if (i % 8 === 7) await new Promise((r) => setTimeout(r, 1000));
    }
    c.request(game);
    await c.matched();
    assert.equal(c.of('requestMatch').length, 1);
    const d = await fx.client();
    d.request(game, { id: c.account });
    d.request(game, { id: crypto.randomBytes(12).toString('hex') });
    assert.deepEqual(await d.waitFor('error'), { match: '', reason: 'bad_id' }, 'a socket keeps the account it was bound to');
  });

  test('positions and shots the server will not relay', async () => {
    const [a, b] = await fx.started(2);
    const match = a.match.match;
    const xyzs = ['1,2', '1,2,3,4', 'a,b,c', 'NaN,0,0', 'Infinity,0,0', '1e400,0,0', '1,,2', '', '0x10,0,0', '2000000,0,0', ' 1,2,3', '1;2;3'];
    for (const xyz of xyzs) a.emit('pos', { match, xyz });
    a.emit('pos', { match, xyz: { x: 1 } });
    a.emit('pos', { match });
    a.emit('pos', 'not an object');
    a.emit('pos', { match: '', xyz: '1,2,3' });
    const shots = [{ slot: '5', target: 'null' }, { slot: '0', target: 'null' }, { slot: '2', target: 'bot-9' }, { slot: '2', target: 'ffffffffffff' }, { slot: '2', target: b.account }];
    for (const s of shots) a.emit('shot', { match, ...s });
    a.emit('respawn', { match: 'f'.repeat(16) });
    await a.fence([b]);
    for (const c of [a, b]) {
      assert.deepEqual(c.of('pos'), []);
      assert.deepEqual(c.of('shot'), []);
      assert.equal(c.of('respawn').length, 1, 'only the fence');
    }
  });

  test('one socket per account: a newer one replaces the older, which leaves its pool', async () => {
    const game = newGame();
    const old = await fx.client();
    old.request(game);
    await tick();
    const newer = await fx.client({ account: old.account });
    newer.request(game);
    assert.deepEqual(await old.waitFor('disconnect'), { reason: 'io server disconnect' });
    const m = await newer.matched();
    assert.equal(roster(m.playersData).filter((e) => !e.id.startsWith('bot-')).length, 1, 'the replaced socket is not in the match');
    assert.equal(old.of('requestMatch').length, 0);
  });

  test('names are sanitised on every write and travel as raw UTF-8', async () => {
    const names = ['Ali:Reza,Kh;x#y', '\u202eevil\u2066', 'x\u0085y\u2028z', 'خلبان شجاع', 'ب'.repeat(25), '   '];
    const wanted = ['AliRezaKhxy', 'evil', 'xyz', 'خلبان شجاع', 'ب'.repeat(20), 'Pilot'];
    const cs = await fx.match(names.length, { names });
    const [host] = cs;
    const text = host.match.playersData;
    assert.ok(!/\\u/.test(text) && text.includes('خلبان شجاع'), 'no escapes');
    const byId = new Map(roster(text).map((e) => [e.id, e.name]));
    assert.deepEqual(cs.map((c) => byId.get(c.match.you)), wanted);

    const entries = roster(text).map((e) => (e.id.startsWith('bot-') ? { ...e, name: 'R2:D2,\u202e;Ω' } : e));
    host.emit('startMatch', { match: host.match.match, operation: '2', sceneNo: '2', playersData: joinRoster(entries) });
    const started = await cs[1].waitFor('startMatch');
    assert.deepEqual(roster(started.playersData).filter((e) => e.id.startsWith('bot-')).map((e) => e.name), ['R2D2Ω', 'R2D2Ω']);

    // A quote or backslash cannot even be written in a roster entry: refused, and the socket stays usable.
    for (const bad of ["O'Neil", 'say "hi"', 'back\\slash']) {
      const c = await fx.client({ name: bad });
      const game = newGame();
      c.request(game);
      assert.deepEqual(await c.waitFor('error'), { match: '', reason: 'bad_player' }, bad);
      c.name = 'Fine';
      c.request(game);
      assert.equal(roster((await c.matched()).playersData)[0].name, 'Fine');
    }
  });
});

describe('the start is checked against the server roster', bounded, () => {
  const fx = fixture({ REALTIME_OTHER_PER_SECOND: 1000 });

  test('a changed roster, match, operation or scene is refused; the true one starts once', async () => {
    const [a, b] = await fx.match(2, { names: ['Host', 'Guest'] });
    const match = a.match.match;
    const base = roster(a.match.playersData).map((e) => (e.id.startsWith('bot-') ? { ...e, name: `Robo ${e.id}` } : e));
    const edit = (fn) => {
      const entries = base.map((e) => ({ ...e }));
      fn(entries);
      return joinRoster(entries);
    };
    const good = { match, operation: '2', sceneNo: '5', playersData: joinRoster(base) };
    const cases = {
      'a real name changed': { playersData: edit((r) => { r[1].name = 'Other'; }) },
      'a real team changed': { playersData: edit((r) => { r[0].team = 4; }) },
      'a real fighter changed': { playersData: edit((r) => { r[1].fighter = 3; }) },
      'a bot moved to the other team': { playersData: edit((r) => { r[2].team = 4; }) },
      'a bot renumbered': { playersData: edit((r) => { r[2].id = 'bot-9'; }) },
      'an entry missing': { playersData: edit((r) => { r.pop(); }) },
      'a ninth entry': { playersData: edit((r) => { r.push({ ...r[7], id: 'bot-7' }); }) },
      'a duplicate id': { playersData: edit((r) => { r[3] = { ...r[2] }; }) },
      'an account id instead of a handle': { playersData: edit((r) => { r[1].id = b.account; }) },
      'a bot fighter out of range': { playersData: edit((r) => { r[4].fighter = 999; }) },
      'a bot name splitting the roster': { playersData: edit((r) => { r[5].name = 'a#b'; }) },
      'no roster': { playersData: 'garbage' },
      'another match': { match: 'f'.repeat(16) },
      'another operation': { operation: '3' },
      'scene 0': { sceneNo: '0' },
      'scene 8': { sceneNo: '8' },
      'no scene': { sceneNo: 'x' },
    };
    let n = 0;
    for (const [what, change] of Object.entries(cases)) {
      a.emit('startMatch', { ...good, ...change });
      assert.deepEqual(await a.waitFor('error', () => true, ++n), { match, reason: 'bad_start' }, what);
    }
    a.emit('startMatch', good);
    await Promise.all([a, b].map((c) => c.waitFor('startMatch')));
    await a.fence([b]);
    for (const c of [a, b]) assert.deepEqual(c.of('startMatch'), [{ match, playersData: good.playersData, operation: '2', sceneNo: '5' }]);
  });
});

// These read the server's drop counters, so they run alone.
describe('size and rate caps', bounded, () => {
  const fx = fixture({});

  test('a message over 4 KiB is dropped; a frame far over it closes the connection', async () => {
    const [a, b] = await fx.started(2);
    const match = a.match.match;
    const before = fx.stats().dropped.size;
    a.emit('pos', { match, xyz: '1,2,3', pad: 'x'.repeat(4200) });
    a.emit('pos', { match, xyz: '1,2,3', pad: 'x'.repeat(4000) });
    await a.fence([b]);
    assert.equal(fx.stats().dropped.size - before, 1);
    assert.equal(b.of('pos').length, 1, 'the one under the cap');
    a.emit('pos', { match, xyz: '1,2,3', pad: 'x'.repeat(40000) });
    await a.waitFor('disconnect');
    assert.deepEqual(await b.waitFor('playerLeft'), { match, id: a.match.you });
  });

  test('more than 30 positions or 10 other messages a second are dropped and counted', async () => {
    const [a, b] = await fx.started(2);
    const match = a.match.match;
    // The start took one of the host's other messages; the fence takes one more.
    let before = fx.stats().dropped.rate;
    for (let i = 0; i < 40; ++i) a.emit('pos', { match, xyz: `${i},0,0` });
    a.emit('shot', { match, slot: '1', target: 'null' });
    await b.waitFor('shot');
    const posDropped = fx.stats().dropped.rate - before;
    assert.ok(posDropped >= 1 && posDropped <= 10, `dropped ${posDropped} of 40`);
    assert.ok(b.of('pos').length <= 40 - posDropped);

    await new Promise((r) => setTimeout(r, 1100)); // a fresh second's budget
    before = fx.stats().dropped.rate;
    for (let i = 0; i < 15; ++i) b.emit('respawn', { match });
    b.emit('pos', { match, xyz: '9,9,9' });
    await a.waitFor('pos', (p) => p.xyz === '9,9,9');
    const dropped = fx.stats().dropped.rate - before;
    assert.ok(dropped >= 1, 'some respawns dropped');
    assert.equal(a.of('respawn').length, 15 - dropped, 'all the others relayed');
  });
});

describe('the match log', bounded, () => {
  const lines = [];
  const fx = fixture({ MATCH_START_SECONDS: 1 }, { logger: createLogger('info', (line) => lines.push(JSON.parse(line))) });
  const until = async (pred) => {
    while (!pred()) await new Promise((r) => setTimeout(r, 20));
  };

  test('one line per match event, naming handles and never an account id', async () => {
    const [[a, b], [c]] = await Promise.all([fx.started(2), fx.match(1)]);
    b.close();
    await a.waitFor('playerLeft');
    a.close();
    await c.waitFor('matchCancelled');
    const events = (match) => lines.filter((l) => l.match === match && l.msg.startsWith('match ')).map((l) => l.msg);
    await until(() => events(a.match.match).includes('match ended'));
    assert.deepEqual(events(a.match.match), ['match formed', 'match started', 'match ended']);
    assert.deepEqual(events(c.match.match), ['match formed', 'match cancelled']);
    const formed = lines.find((l) => l.msg === 'match formed' && l.match === a.match.match);
    assert.deepEqual(formed.players, [a.match.you, b.match.you]);
    assert.equal(lines.find((l) => l.msg === 'match cancelled').reason, 'timeout');
    const text = JSON.stringify(lines);
    for (const x of [a, b, c]) assert.ok(!text.includes(x.account), 'no account id in the log');
  });
});

describe('connection caps', bounded, () => {
  const fx = fixture({ MAX_CONNECTIONS_PER_SOURCE: 3, REQUEST_TIMEOUT_SECONDS: 60 });

  test('a WebSocket is never the idle connection a newcomer pushes out', async () => {
    const players = [await fx.client(), await fx.client()];
    const idle = net.connect(fx.t.server.http.port, '127.0.0.1');
    await new Promise((r) => idle.once('connect', r));
    const closed = new Promise((r) => idle.once('close', r));
    assert.equal((await fx.t.request('GET', fx.t.api('ping'))).status, 200);
    await closed;
    for (const c of players) {
      c.request(newGame(), { operation: '9' });
      assert.deepEqual(await c.waitFor('error'), { match: '', reason: 'bad_operation' });
      assert.equal(c.of('disconnect').length, 0);
    }
  });
});

describe('teams', () => {
  test('team and naval operations balance two teams with the real players spread first', () => {
    for (const operation of [2, 4]) {
      for (let real = 1; real <= 8; ++real) {
        const teams = assignTeams(operation, real);
        assert.equal(teams.length, 8);
        assert.deepEqual([0, 4].map((t) => teams.filter((x) => x === t).length), [4, 4], `${operation}/${real}`);
        const realTeams = teams.slice(0, real);
        assert.ok(Math.abs(realTeams.filter((t) => t === 0).length - realTeams.filter((t) => t === 4).length) <= 1, `${operation}/${real}`);
      }
    }
  });
});
