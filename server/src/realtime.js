// Realtime matches over socket.io on the REST server's own listeners: pools per
// (game, operation), matches of at most 8 with bots filling the roster, teams
// and a host chosen here, and the relay of positions, shots and respawns inside
// one match's room.
//
// Trust: a socket is bound to the account of its first "requestMatch" (one
// socket per account; a newer one replaces the older). Other players never see
// an account id: each participant gets a random per-match handle, which is the
// id every roster and relayed message carries. The server stamps "id" itself,
// so a client cannot speak for another pilot, and relays only inside the
// sender's own match. Every field is checked before it is used or relayed;
// oversized and too frequent messages are dropped and counted.
import crypto from 'node:crypto';
import { createClient } from 'redis';
import { Server } from 'socket.io';
import { parseInt32, parseIntIn, parseValue, sanitiseName } from './document.js';

export const MATCH_SIZE = 8;
const TEAM_MAX = 7;
const OPERATIONS = new Set([2, 3, 4]);
const SCENES = [1, 7];
// A request waits for company at least this long and at most that long.
const WAIT_SECONDS = [2, 5];
const DEFAULT_WAIT_SECONDS = 3.5;
export const MAX_MESSAGE_BYTES = 4096;
// Bigger frames are not read at all: the connection is closed.
const MAX_FRAME_BYTES = 16384;
const MAX_COORDINATE = 1e6;
// A receiver this far behind misses positions until it catches up.
const BACKLOG_PACKETS = 64;
const BACKLOG_BYTES = 65536;
const SLOTS = new Set(['1', '2', '3', '4']);
const GAME = /^[A-Za-z0-9_.-]{1,32}$/;
const ACCOUNT = /^[0-9a-f]{24}$/;
const NUMBER_TEXT = /^-?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d{1,3})?$/;
const ROSTER_FIELDS = ['id', 'name', 'team', 'league', 'fighter', 'slot1', 'slot2', 'slot3', 'mm_score'];
const PLAYER_FIELDS = ROSTER_FIELDS.slice(3);

const randomHex = (bytes) => crypto.randomBytes(bytes).toString('hex');
const isBot = (id) => id.startsWith('bot-');

// One participant as the game writes it: compact JSON in field order with
// every double quote turned into an apostrophe. Names are sanitised, so they
// hold neither quote nor backslash and come out raw, without escapes.
export function serialise(entry) {
  const ordered = {};
  for (const k of ROSTER_FIELDS) ordered[k] = entry[k];
  return JSON.stringify(ordered).replace(/"/g, "'");
}

// The reverse, as the game reads it (apostrophes and backslashes become double
// quotes); an object of the raw members, or undefined.
export function parseSerial(text) {
  if (typeof text !== 'string' || text.length > 1024) return undefined;
  try {
    const v = JSON.parse(text.replace(/['\\]/g, '"'));
    return v !== null && typeof v === 'object' && !Array.isArray(v) ? v : undefined;
  } catch {
    return undefined;
  }
}

// The fields a participant brings (everything but id and team), checked
// against the served database's ranges; absent members read as 0, as the game
// reads them. undefined when one is out of range or the name is empty.
function playerFields(raw, limits, fallbackName) {
  const out = { name: sanitiseName(raw.name) ?? fallbackName };
  if (out.name === undefined) return undefined;
  const check = {
    league: (v) => parseIntIn(v, 0, limits.leagues ?? 100),
    fighter: (v) => parseValue('fighter_id', v, limits),
    slot1: (v) => parseValue('missile_slot_1', v, limits),
    slot2: (v) => parseValue('missile_slot_2', v, limits),
    slot3: (v) => parseValue('missile_slot_3', v, limits),
    mm_score: (v) => parseIntIn(v, 0, 101),
  };
  for (const k of PLAYER_FIELDS) {
    const v = raw[k] === undefined ? 0 : check[k](raw[k]);
    if (v === undefined) return undefined;
    out[k] = v;
  }
  return out;
}

// A roster as the host sends it: entries separated (or each followed) by "#".
function parseRoster(text, limits) {
  if (typeof text !== 'string') return undefined;
  const parts = text.split('#').filter((p) => p.length > 0);
  if (parts.length === 0 || parts.length > MATCH_SIZE) return undefined;
  const entries = [];
  for (const p of parts) {
    const raw = parseSerial(p);
    if (!raw || typeof raw.id !== 'string') return undefined;
    // A bot the host left unnamed keeps a name; a real player's must match anyway.
    const fields = playerFields(raw, limits, 'Pilot');
    const team = parseIntIn(raw.team, 0, MATCH_SIZE);
    if (!fields || team === undefined) return undefined;
    entries.push({ id: raw.id, team, ...fields });
  }
  return entries;
}

// Teams by operation: team play and naval battles put the real players on
// teams 0 and 4 in turn, then the bots wherever there are fewer; free-for-all
// gives every participant a team of its own.
export function assignTeams(operation, realCount, size = MATCH_SIZE) {
  if (operation === 3) return Array.from({ length: size }, (_, i) => i);
  const teams = [];
  const count = { 0: 0, 4: 0 };
  for (let i = 0; i < size; ++i) {
    const t = i < realCount ? (i % 2 === 0 ? 0 : 4) : (count[0] <= count[4] ? 0 : 4);
    teams.push(t);
    ++count[t];
  }
  return teams;
}

// "x,y,z": three finite decimal numbers within the world's bounds.
export function validXyz(v) {
  if (typeof v !== 'string' || v.length > 96) return false;
  const parts = v.split(',');
  return parts.length === 3 && parts.every((p) => NUMBER_TEXT.test(p) && Math.abs(Number(p)) <= MAX_COORDINATE);
}

function clampWait(v) {
  const n = typeof v === 'string' && NUMBER_TEXT.test(v.trim()) ? Number(v) : NaN;
  if (!Number.isFinite(n)) return DEFAULT_WAIT_SECONDS;
  return Math.min(WAIT_SECONDS[1], Math.max(WAIT_SECONDS[0], n));
}

// Tokens per second with a burst of one second's worth.
class Bucket {
  constructor(rate) {
    this.rate = rate;
    this.tokens = rate;
    this.at = Date.now();
  }

  take() {
    if (this.rate <= 0) return true;
    const now = Date.now();
    this.tokens = Math.min(this.rate, this.tokens + ((now - this.at) / 1000) * this.rate);
    this.at = now;
    if (this.tokens < 1) return false;
    this.tokens -= 1;
    return true;
  }
}

// A payload as the game sends it: a flat object of texts (numbers taken as
// their decimal text); anything else is undefined.
function flatTexts(v) {
  if (v === null || typeof v !== 'object' || Array.isArray(v)) return undefined;
  const out = {};
  for (const [k, x] of Object.entries(v)) {
    if (typeof x === 'string') out[k] = x;
    else if (typeof x === 'number' && Number.isFinite(x)) out[k] = String(x);
    else return undefined;
  }
  return out;
}

function byteSize(v) {
  try {
    return Buffer.byteLength(JSON.stringify(v) ?? '');
  } catch {
    return Infinity;
  }
}

// Attaches the match server to the given HTTP(S) servers. options: config,
// log, limits (a function giving the served database's ranges).
export async function attachRealtime(servers, { config, log, limits = () => ({}) }) {
  const io = new Server({
    transports: ['websocket'],
    maxHttpBufferSize: MAX_FRAME_BYTES,
    serveClient: false,
    // The game's client answers pings; a dead peer is noticed within 45 s.
    pingInterval: 25000,
    pingTimeout: 20000,
  });
  for (const s of servers) io.attach(s);

  let redis;
  if (config.REDIS_URL) redis = await redisAdapter(io, config, log);

  const startMs = Math.round(config.MATCH_START_SECONDS * 1000);
  const posRate = config.REALTIME_POS_PER_SECOND;
  const otherRate = config.REALTIME_OTHER_PER_SECOND;
  const pools = new Map();     // "game|operation" -> { entries: [], timer }
  const matches = new Map();   // match id -> match
  const accounts = new Map();  // account id -> socket (this process)
  const stats = { dropped: { size: 0, rate: 0, invalid: 0, backlog: 0 }, relayed: 0, formed: 0, started: 0, cancelled: 0, ended: 0 };
  const accountRoom = (account) => `a:${crypto.createHash('sha256').update(account).digest('hex').slice(0, 32)}`;
  const matchRoom = (match) => `m:${match.id}`;

  const refuse = (socket, reason, match = '') => socket.emit('error', { match, reason });

  function drop(rt, kind) {
    ++stats.dropped[kind];
    ++rt.dropped[kind];
  }

  // ----- pools -----

  function poolOf(key) {
    let pool = pools.get(key);
    if (!pool) pools.set(key, (pool = { key, entries: [], timer: undefined }));
    return pool;
  }

  function schedule(pool) {
    clearTimeout(pool.timer);
    pool.timer = undefined;
    if (pool.entries.length === 0) {
      pools.delete(pool.key);
      return;
    }
    const due = Math.min(...pool.entries.map((e) => e.deadline));
    pool.timer = setTimeout(() => guarded('pool', () => {
      pool.timer = undefined;
      // The earliest request has waited long enough: a match with who is there.
      form(pool, pool.entries.splice(0, MATCH_SIZE));
      schedule(pool);
    }), Math.max(0, due - Date.now()));
  }

  function enqueue(socket, request) {
    const pool = poolOf(`${request.game}|${request.operation}`);
    const entry = { socket, ...request, deadline: Date.now() + request.wait * 1000, pool };
    socket.data.rt.entry = entry;
    pool.entries.push(entry);
    if (pool.entries.length >= MATCH_SIZE) form(pool, pool.entries.splice(0, MATCH_SIZE));
    schedule(pool);
  }

  function unpool(rt) {
    const entry = rt.entry;
    if (!entry) return;
    rt.entry = undefined;
    const i = entry.pool.entries.indexOf(entry);
    if (i >= 0) {
      entry.pool.entries.splice(i, 1);
      schedule(entry.pool);
    }
  }

  // ----- matches -----

  function form(pool, entries) {
    if (entries.length === 0) return;
    const { game, operation } = entries[0];
    const teams = assignTeams(operation, entries.length);
    const handles = new Set();
    const roster = [];
    const members = new Map();
    entries.forEach((e, i) => {
      let handle;
      do handle = randomHex(6); while (handles.has(handle));
      handles.add(handle);
      roster.push({ id: handle, team: teams[i], ...e.player });
      members.set(handle, { socket: e.socket, account: e.socket.data.rt.account });
    });
    for (let n = 1; roster.length < MATCH_SIZE; ++n) {
      roster.push({ id: `bot-${n}`, name: '', team: teams[roster.length], league: 0, fighter: 0, slot1: 0, slot2: 0, slot3: 0, mm_score: 0 });
    }
    const match = { id: randomHex(8), game, operation, host: roster[0].id, roster, members, started: false, formedAt: Date.now(), timer: undefined };
    matches.set(match.id, match);
    ++stats.formed;
    const playersData = roster.map(serialise).join('#');
    for (const [handle, m] of members) {
      const rt = m.socket.data.rt;
      rt.entry = undefined;
      rt.match = match;
      rt.handle = handle;
      m.socket.join(matchRoom(match));
      m.socket.emit('requestMatch', { match: match.id, matchId: match.id, host: match.host, you: handle, operation: String(operation), playersData });
    }
    match.timer = setTimeout(() => guarded('start time-out', () => cancel(match, 'timeout')), startMs);
    log.info('match formed', { match: match.id, game, operation, host: match.host, players: [...members.keys()], bots: MATCH_SIZE - members.size });
  }

  function release(match, socket) {
    const rt = socket.data.rt;
    if (rt.match === match) {
      rt.match = undefined;
      rt.handle = undefined;
    }
    socket.leave(matchRoom(match));
  }

  function cancel(match, reason) {
    if (!matches.has(match.id)) return;
    clearTimeout(match.timer);
    matches.delete(match.id);
    io.to(matchRoom(match)).emit('matchCancelled', { match: match.id, reason });
    for (const m of match.members.values()) if (m.socket) release(match, m.socket);
    ++stats.cancelled;
    log.info('match cancelled', { match: match.id, reason });
  }

  function end(match) {
    clearTimeout(match.timer);
    matches.delete(match.id);
    ++stats.ended;
    log.info('match ended', { match: match.id, seconds: Math.round((Date.now() - match.formedAt) / 1000) });
  }

  // A participant goes (a disconnect, a "cancelMatch", a new request): before
  // the start the host's going cancels the match, a guest's is told at the
  // start; after it the others are told at once and fly on with an AI pilot.
  function leaveMatch(socket) {
    const rt = socket.data.rt;
    const match = rt.match;
    if (!match) return;
    const handle = rt.handle;
    release(match, socket);
    const member = match.members.get(handle);
    if (member) member.socket = undefined;
    if (!matches.has(match.id)) return;
    if (!match.started && handle === match.host) {
      cancel(match, 'host_left');
      return;
    }
    if (match.started) io.to(matchRoom(match)).emit('playerLeft', { match: match.id, id: handle });
    if ([...match.members.values()].every((m) => !m.socket)) {
      if (match.started) end(match);
      else cancel(match, 'host_left');
    }
  }

  function leaveAll(socket) {
    unpool(socket.data.rt);
    leaveMatch(socket);
  }

  // ----- messages -----

  function onRequestMatch(socket, msg) {
    const rt = socket.data.rt;
    const operation = parseInt32(msg.operation);
    if (!OPERATIONS.has(operation)) return refuse(socket, 'bad_operation');
    const account = typeof msg.id === 'string' ? msg.id.toLowerCase() : '';
    if (!ACCOUNT.test(account) || (rt.account && rt.account !== account)) return refuse(socket, 'bad_id');
    if (typeof msg.game !== 'string' || !GAME.test(msg.game)) return refuse(socket, 'bad_game');
    const raw = parseSerial(msg.playerData);
    const player = raw && playerFields(raw, limits(), 'Pilot');
    if (!player) return refuse(socket, 'bad_player');
    if (!rt.account) bind(socket, account);
    leaveAll(socket);
    enqueue(socket, { game: msg.game.toLowerCase(), operation, player, wait: clampWait(msg.timeout) });
  }

  // One socket per account: the newest wins, an older one (here or, through
  // the shared adapter, on another process) is disconnected.
  function bind(socket, account) {
    const old = accounts.get(account);
    if (old && old !== socket) {
      leaveAll(old);
      old.data.rt.account = undefined;
      old.disconnect(true);
    }
    accounts.set(account, socket);
    socket.data.rt.account = account;
    const room = accountRoom(account);
    socket.join(room);
    if (redis) io.in(room).except(socket.id).disconnectSockets(true);
  }

  function onStartMatch(socket, msg) {
    const rt = socket.data.rt;
    const match = rt.match;
    const why = startRefusal(match, rt.handle, msg);
    if (why) {
      log.debug('start refused', { match: match?.id ?? '', reason: why });
      return refuse(socket, 'bad_start', match?.id ?? '');
    }
    const given = new Map(parseRoster(msg.playersData, limits()).map((e) => [e.id, e]));
    // The server's order and the host's bot fields; real players as they came.
    const roster = match.roster.map((e) => (isBot(e.id) ? { ...given.get(e.id), id: e.id, team: e.team } : e));
    match.roster = roster;
    match.started = true;
    clearTimeout(match.timer);
    ++stats.started;
    const scene = parseInt32(msg.sceneNo);
    io.to(matchRoom(match)).emit('startMatch', {
      match: match.id, playersData: roster.map((e) => serialise(e) + '#').join(''), operation: String(match.operation), sceneNo: String(scene),
    });
    // Guests that went while the match formed fly on as AI pilots.
    for (const [handle, m] of match.members) if (!m.socket) io.to(matchRoom(match)).emit('playerLeft', { match: match.id, id: handle });
    log.info('match started', { match: match.id, scene });
  }

  // Why a "startMatch" is refused, or undefined: only once, only from the
  // host of a match still forming, for that match, and with the server's
  // roster (same ids, teams, and real players unchanged; bots may differ).
  function startRefusal(match, handle, msg) {
    if (!match || !matches.has(match.id)) return 'no match';
    if (match.started) return 'already started';
    if (handle !== match.host) return 'not the host';
    if (msg.match !== match.id) return 'another match';
    if (parseInt32(msg.operation) !== match.operation) return 'another operation';
    const scene = parseInt32(msg.sceneNo);
    if (scene === undefined || scene < SCENES[0] || scene > SCENES[1]) return 'bad scene';
    const given = parseRoster(msg.playersData, limits());
    if (!given || given.length !== match.roster.length) return 'bad roster';
    const byId = new Map(given.map((e) => [e.id, e]));
    if (byId.size !== given.length) return 'duplicate ids';
    const perTeam = new Map();
    for (const mine of match.roster) {
      const theirs = byId.get(mine.id);
      if (!theirs || theirs.team !== mine.team) return 'changed roster';
      if (!isBot(mine.id) && ROSTER_FIELDS.some((k) => theirs[k] !== mine[k])) return 'changed player';
      perTeam.set(mine.team, (perTeam.get(mine.team) ?? 0) + 1);
    }
    if ([...perTeam.values()].some((n) => n > TEAM_MAX)) return 'team too big';
    return undefined;
  }

  // Positions go out volatile: a receiver whose connection is backed up
  // misses one rather than queueing stale ones. socket.io's own volatile flag
  // drops a message whenever the previous write is still in flight, which on
  // a busy server loses positions to healthy clients too; here only a real
  // backlog does. Receivers held by other processes are never skipped.
  function sendPosition(room, out) {
    const slow = [];
    for (const id of io.of('/').adapter.rooms.get(room) ?? []) {
      const conn = io.of('/').sockets.get(id)?.conn;
      if (conn && (conn.writeBuffer.length > BACKLOG_PACKETS || (conn.transport.socket?.bufferedAmount ?? 0) > BACKLOG_BYTES)) slow.push(id);
    }
    stats.dropped.backlog += slow.length;
    (slow.length ? io.to(room).except(slow) : io.to(room)).emit('pos', out);
  }

  // pos, shot and respawn: only from a participant of a started match, for
  // that match, stamped with the sender's handle.
  function relay(socket, event, msg) {
    const rt = socket.data.rt;
    const match = rt.match;
    if (!match || !match.started || msg.match !== match.id) return drop(rt, 'invalid');
    const out = { id: rt.handle, match: match.id };
    if (event === 'pos') {
      if (!validXyz(msg.xyz)) return drop(rt, 'invalid');
      out.xyz = msg.xyz;
      ++stats.relayed;
      sendPosition(matchRoom(match), out);
      return undefined;
    }
    if (event === 'shot') {
      const target = msg.target ?? 'null';
      const known = target === 'null' || target === '' || match.roster.some((e) => e.id === target);
      if (!SLOTS.has(msg.slot) || !known) return drop(rt, 'invalid');
      out.slot = msg.slot;
      out.target = target;
    }
    ++stats.relayed;
    io.to(matchRoom(match)).emit(event, out);
    return undefined;
  }

  function onCancelMatch(socket, msg) {
    const rt = socket.data.rt;
    const current = rt.match?.id ?? '';
    if (msg.match !== undefined && msg.match !== '' && msg.match !== current) return;
    leaveAll(socket);
  }

  const handlers = {
    requestMatch: onRequestMatch,
    startMatch: onStartMatch,
    cancelMatch: onCancelMatch,
    pos: (s, m) => relay(s, 'pos', m),
    shot: (s, m) => relay(s, 'shot', m),
    respawn: (s, m) => relay(s, 'respawn', m),
  };

  function guarded(what, fn) {
    try {
      return fn();
    } catch (e) {
      log.error('realtime failure', { what, error: e.message, stack: e.stack?.split('\n').slice(0, 4).join(' | ') });
      return undefined;
    }
  }

  io.on('connection', (socket) => {
    const rt = { account: undefined, handle: undefined, match: undefined, entry: undefined,
      pos: new Bucket(posRate), other: new Bucket(otherRate), dropped: { size: 0, rate: 0, invalid: 0 } };
    socket.data.rt = rt;
    socket.onAny((event, payload) => guarded(event, () => {
      if (!(event === 'pos' ? rt.pos : rt.other).take()) return drop(rt, 'rate');
      if (byteSize(payload) > MAX_MESSAGE_BYTES) return drop(rt, 'size');
      const handler = Object.prototype.hasOwnProperty.call(handlers, event) ? handlers[event] : undefined;
      const msg = flatTexts(payload);
      if (!handler || !msg) return drop(rt, 'invalid');
      return handler(socket, msg);
    }));
    socket.on('disconnect', () => guarded('disconnect', () => {
      leaveAll(socket);
      if (rt.account && accounts.get(rt.account) === socket) accounts.delete(rt.account);
      const { size, rate, invalid } = rt.dropped;
      if (size + rate + invalid > 0) log.info('realtime drops', { size, rate, invalid });
    }));
    socket.emit('connected', { match: '' });
  });

  return {
    io,
    stats: () => ({ ...stats, dropped: { ...stats.dropped }, matches: matches.size, pooled: [...pools.values()].reduce((n, p) => n + p.entries.length, 0) }),
    async close() {
      for (const pool of pools.values()) clearTimeout(pool.timer);
      pools.clear();
      for (const match of matches.values()) clearTimeout(match.timer);
      matches.clear();
      io.local.disconnectSockets(true);
      io.engine.close();
      await redis?.close();
    },
  };
}

// Rooms and relays across processes: the socket.io Redis adapter on two
// connections of its own (a subscriber cannot publish).
async function redisAdapter(io, config, log) {
  const { createAdapter } = await import('@socket.io/redis-adapter');
  let connected = false;
  const pub = createClient({
    url: config.REDIS_URL,
    socket: { connectTimeout: 3000, reconnectStrategy: (retries, cause) => (connected ? Math.min(100 * (retries + 1), 2000) : new Error(cause?.message ?? 'no answer')) },
  });
  const sub = pub.duplicate();
  let down = false;
  for (const c of [pub, sub]) {
    c.on('error', (e) => {
      if (connected && !down) {
        down = true;
        log.warn('Redis connection lost: realtime relays reach this process only until it is back', { error: e.message });
      }
    });
    c.on('ready', () => { down = false; });
  }
  try {
    await Promise.all([pub.connect(), sub.connect()]);
  } catch (e) {
    await Promise.all([pub, sub].map((c) => c.disconnect().catch(() => {})));
    throw new Error(`REDIS_URL: cannot reach Redis for realtime matches (${e.message})`);
  }
  connected = true;
  io.adapter(createAdapter(pub, sub, { key: `${config.REDIS_PREFIX}rt` }));
  return {
    close: () => Promise.all([pub, sub].map((c) => (c.isReady ? c.quit() : c.disconnect()).catch(() => {}))),
  };
}

