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
import { sanitiseForLog } from './log.js';

const MATCH_SIZE = 8;
const TEAM_MAX = 7;
const OPERATIONS = new Set([2, 3, 4]);
const SCENES = [1, 7];
// A request waits for company at least this long and at most that long.
const MAX_MESSAGE_BYTES = 4096;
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
function serialise(entry) {
  const ordered = {};
  for (const k of ROSTER_FIELDS) ordered[k] = entry[k];
  return JSON.stringify(ordered).replace(/"/g, "'");
}

// The reverse, as the game reads it (apostrophes and backslashes become double
// quotes); an object of the raw members, or undefined.
function parseSerial(text) {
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
function validXyz(v) {
  if (typeof v !== 'string' || v.length > 96) return false;
  const parts = v.split(',');
  return parts.length === 3 && parts.every((p) => NUMBER_TEXT.test(p) && Math.abs(Number(p)) <= MAX_COORDINATE);
}

// The client's own wait ("timeout", seconds) inside the server's bounds; the
// middle of them when it sent none that reads as a number.
function clampWait(v, [min, max]) {
  const n = typeof v === 'string' && NUMBER_TEXT.test(v.trim()) ? Number(v) : NaN;
  if (!Number.isFinite(n)) return (min + max) / 2;
  return Math.min(max, Math.max(min, n));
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
  const out = Object.create(null);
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

// The match server; attach(server) serves it on an HTTP(S) server (before it
// listens, so no client meets a listener without it). options: config, log,
// limits (a function giving the served database's ranges).
//
// Two roles share the work. Every process holds its own sockets: it checks
// their messages, binds their accounts, and relays positions, shots and
// respawns of its sockets' started matches to the match's room. One process,
// the matchmaker, keeps the pools and the matches: forming, the start, the
// leaving and the time-outs. Alone (no REDIS_URL) a process is both; with
// REDIS_URL the processes elect one matchmaker through a Redis lease, reach it
// and each other through the adapter's server-side events, and the rooms span
// them all, so players whose sockets sit on different processes meet.
export async function createRealtime({ config, log, limits = () => ({}) }) {
  const io = new Server({
    transports: ['websocket'],
    maxHttpBufferSize: MAX_FRAME_BYTES,
    serveClient: false,
    // The game's client answers pings; a dead peer is noticed within 45 s.
    pingInterval: 25000,
    pingTimeout: 20000,
  });

  let redis;
  if (config.REDIS_URL) redis = await redisAdapter(io, config, log);

  const posRate = config.REALTIME_POS_PER_SECOND;
  const waitBounds = [config.MATCH_WAIT_MIN_SECONDS, Math.max(config.MATCH_WAIT_MIN_SECONDS, config.MATCH_WAIT_MAX_SECONDS)];
  const otherRate = config.REALTIME_OTHER_PER_SECOND;
  const accounts = new Map(); // account id -> socket (this process)
  const stats = { dropped: { size: 0, rate: 0, invalid: 0, backlog: 0 }, relayed: 0, formed: 0, started: 0, cancelled: 0, ended: 0 };
  const accountRoom = (account) => `a:${crypto.createHash('sha256').update(account).digest('hex').slice(0, 32)}`;
  const roomOf = (matchId) => `m:${matchId}`;
  const local = (sid) => io.of('/').sockets.get(sid);

  function guarded(what, fn) {
    try {
      return fn();
    } catch (e) {
      log.error('realtime failure', { what: sanitiseForLog(what, 40), error: sanitiseForLog(e.message, 300), stack: e.stack?.split('\n').slice(0, 4).join(' | ') });
      return undefined;
    }
  }

  // ----- the holder of sockets: what the matchmaker tells it -----

  // A copy of every match with a socket here, as the matchmaker last told it:
  // if the matchmaker's process dies, the next one takes its matches over
  // from these copies (see survey).
  const replicas = new Map();

  const hold = {
    // A match formed; those of its members held here join it.
    joined({ match: info }) {
      const ids = info.roster.map((e) => e.id);
      let here = false;
      for (const [handle, sid] of info.members) {
        const socket = sid && local(sid);
        if (!socket) continue;
        here = true;
        Object.assign(socket.data.rt, { match: info.id, handle, started: info.started, ids: new Set(ids), pooled: undefined });
        socket.join(roomOf(info.id));
      }
      if (here) replicas.set(info.id, { ...info, members: new Map(info.members) });
    },
    started({ match, roster }) {
      const replica = replicas.get(match);
      if (replica) Object.assign(replica, { started: true, roster });
      const ids = new Set(roster.map((e) => e.id));
      for (const socket of localMembers(match)) Object.assign(socket.data.rt, { started: true, ids });
    },
    // One socket (sid, flying as handle) or everybody left a match.
    released({ match, sid, handle }) {
      for (const socket of sid ? [local(sid)].filter(Boolean) : localMembers(match)) {
        const rt = socket.data.rt;
        if (rt.match === match) Object.assign(rt, { match: undefined, handle: undefined, started: false, ids: undefined });
        socket.leave(roomOf(match));
      }
      const replica = replicas.get(match);
      if (replica && sid) replica.members.set(handle, null);
      if (replica && (!sid || ![...replica.members.values()].some((m) => m && local(m)))) replicas.delete(match);
    },
  };

  // What this process holds, for a new matchmaker (full) or for the
  // matchmaker's check of which sockets still exist anywhere.
  function census(full) {
    const sockets = [...io.of('/').sockets.values()];
    const report = { alive: sockets.map((socket) => socket.id) };
    if (full) {
      report.accounts = sockets.filter((x) => x.data.rt.account).map((x) => [x.id, accountRoom(x.data.rt.account)]);
      report.pooled = sockets.map((x) => x.data.rt.pooled).filter(Boolean);
      report.matches = [...replicas.values()].map((r) => ({ ...r, members: [...r.members] }));
    }
    return report;
  }

  function localMembers(match) {
    return [...(io.of('/').adapter.rooms.get(roomOf(match)) ?? [])].map(local).filter(Boolean);
  }

  // ----- the matchmaker -----

  // Once closing, nothing more goes out: the adapter's Redis connection may be gone.
  let closed = false;
  const lead = createMatchmaker({ io, log, stats, limits, startMs: Math.round(config.MATCH_START_SECONDS * 1000), roomOf, guarded,
    toHolders: (kind, data) => {
      hold[kind](data);
      if (redis && !closed) io.serverSideEmit('rt:hold', kind, data);
    } });

  // The matchmaker's lease: renewed while held, taken when free.
  const LEASE_MS = 6000;
  const uid = randomHex(8);
  let leading = !redis;
  let adopted = !redis;
  let surveying;
  async function elect() {
    const key = `${config.REDIS_PREFIX}rt:matchmaker`;
    try {
      const held = leading && (await redis.pub.eval(RENEW, { keys: [key], arguments: [uid, String(LEASE_MS)] })) === 1;
      const now = held || (await redis.pub.set(key, uid, { NX: true, PX: LEASE_MS })) === 'OK';
      if (now !== leading) {
        log.notice(now ? 'matchmaker here' : 'matchmaker elsewhere', {});
        // Whoever leads next takes the pools and matches over from the holders.
        if (!now) lead.reset();
        adopted = false;
      }
      leading = now;
    } catch (e) {
      log.warn('matchmaker lease not renewed', { error: e.message });
    }
    if (leading && !closed) surveying ??= survey().finally(() => { surveying = undefined; });
  }

  // Every process is asked what it holds. A new matchmaker first takes over
  // the matches and pooled requests of its predecessor from their holders'
  // copies; then, and on every renewal, a socket it knows that no process
  // holds any more is gone (its process died, or its departure was lost with
  // the old matchmaker): it leaves, so the others hear "playerLeft" and an
  // emptied match ends. Only a complete answer counts: a process that does
  // not answer in time makes the survey wait for the next renewal.
  async function survey() {
    const full = !adopted;
    const known = full ? undefined : lead.sids();
    const mine = census(full);
    const others = await new Promise((resolve) => {
      // The adapter never calls back when Redis failed before the request went out.
      const lost = setTimeout(() => resolve(undefined), LEASE_MS / 2);
      io.serverSideEmit('rt:census', full, (err, replies) => {
        clearTimeout(lost);
        resolve(err ? undefined : replies);
      });
    });
    if (!others || !leading || closed) return;
    const reports = [mine, ...others];
    guarded('survey', () => {
      if (full) lead.adopt(reports);
      const alive = new Set(reports.flatMap((r) => r.alive));
      for (const sid of known ?? lead.sids()) if (!alive.has(sid)) lead.leave({ sid, gone: true });
      adopted = true;
    });
  }
  let electing;
  if (redis) {
    await elect();
    electing = setInterval(elect, LEASE_MS / 3);
    electing.unref();
    io.on('rt:lead', (kind, data) => guarded(`matchmaker ${kind}`, () => {
      if (leading && Object.prototype.hasOwnProperty.call(lead, kind)) lead[kind](data);
    }));
    io.on('rt:hold', (kind, data) => guarded(`holder ${kind}`, () => {
      if (Object.prototype.hasOwnProperty.call(hold, kind)) hold[kind](data);
    }));
    io.on('rt:census', (full, reply) => guarded('census', () => reply(census(full === true))));
  }
  const toLeader = (kind, data) => {
    if (closed) return;
    if (leading) lead[kind](data);
    else io.serverSideEmit('rt:lead', kind, data);
  };

  // ----- the messages of local sockets -----

  const refuse = (socket, reason, match = '') => socket.emit('error', { match, reason });

  function drop(rt, kind) {
    ++stats.dropped[kind];
    ++rt.dropped[kind];
  }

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
    // Kept until the request is matched or withdrawn, for a new matchmaker.
    rt.pooled = { sid: socket.id, account: accountRoom(account), game: msg.game.toLowerCase(), operation, player,
      wait: clampWait(msg.timeout, waitBounds), at: Date.now() };
    toLeader('request', rt.pooled);
    return undefined;
  }

  // One socket per account: the newest wins, an older one (here or, through
  // the shared adapter, on another process) is disconnected.
  function bind(socket, account) {
    const old = accounts.get(account);
    if (old && old !== socket) {
      old.data.rt.account = undefined;
      old.disconnect(true);
    }
    accounts.set(account, socket);
    socket.data.rt.account = account;
    const room = accountRoom(account);
    socket.join(room);
    if (redis) io.in(room).except(socket.id).disconnectSockets(true);
  }

  // Positions go out volatile: a receiver whose connection is backed up
  // misses one rather than queueing stale ones. socket.io's own volatile flag
  // drops a message whenever the previous write is still in flight, which on
  // a busy server loses positions to healthy clients too; here only a real
  // backlog does. Receivers held by other processes are never skipped.
  function sendPosition(room, out) {
    const slow = [];
    for (const id of io.of('/').adapter.rooms.get(room) ?? []) {
      const conn = local(id)?.conn;
      if (conn && (conn.writeBuffer.length > BACKLOG_PACKETS || (conn.transport.socket?.bufferedAmount ?? 0) > BACKLOG_BYTES)) slow.push(id);
    }
    stats.dropped.backlog += slow.length;
    (slow.length ? io.to(room).except(slow) : io.to(room)).emit('pos', out);
  }

  // pos, shot and respawn: only from a participant of a started match, for
  // that match, stamped with the sender's handle.
  function relay(socket, event, msg) {
    const rt = socket.data.rt;
    if (!rt.match || !rt.started || msg.match !== rt.match) return drop(rt, 'invalid');
    const out = { id: rt.handle, match: rt.match };
    if (event === 'pos') {
      if (!validXyz(msg.xyz)) return drop(rt, 'invalid');
      out.xyz = msg.xyz;
      ++stats.relayed;
      sendPosition(roomOf(rt.match), out);
      return undefined;
    }
    if (event === 'shot') {
      const target = msg.target ?? 'null';
      if (!SLOTS.has(msg.slot) || !(target === 'null' || target === '' || rt.ids.has(target))) return drop(rt, 'invalid');
      out.slot = msg.slot;
      out.target = target;
    }
    ++stats.relayed;
    io.to(roomOf(rt.match)).emit(event, out);
    return undefined;
  }

  const handlers = {
    requestMatch: onRequestMatch,
    startMatch: (s, m) => toLeader('start', { sid: s.id, msg: m }),
    cancelMatch: (s, m) => {
      s.data.rt.pooled = undefined;
      toLeader('leave', { sid: s.id, match: m.match });
    },
    pos: (s, m) => relay(s, 'pos', m),
    shot: (s, m) => relay(s, 'shot', m),
    respawn: (s, m) => relay(s, 'respawn', m),
  };

  // Frames for one client within one turn of the event loop leave in one
  // system call: its connection is corked at the first and uncorked after the
  // turn. Writing is most of a busy server's work, one call per frame.
  const corked = new Set();
  const uncorkAll = () => {
    for (const tcp of corked) tcp.uncork();
    corked.clear();
  };
  function coalesceWrites(conn) {
    const tcp = conn.transport?.socket?._socket;
    if (!tcp || typeof tcp.cork !== 'function') return;
    const flush = conn.flush;
    conn.flush = function coalesced(...args) {
      if (!corked.has(tcp) && !tcp.destroyed) {
        if (corked.size === 0) setImmediate(uncorkAll);
        corked.add(tcp);
        tcp.cork();
      }
      return flush.apply(this, args);
    };
  }

  io.on('connection', (socket) => {
    coalesceWrites(socket.conn);
    const rt = { account: undefined, handle: undefined, match: undefined, started: false, ids: undefined, pooled: undefined,
      pos: new Bucket(posRate), other: new Bucket(otherRate), dropped: { size: 0, rate: 0, invalid: 0 } };
    socket.data.rt = rt;
    socket.onAny((event, payload) => guarded(event, () => {
      if (closed) return undefined;
      if (!(event === 'pos' ? rt.pos : rt.other).take()) return drop(rt, 'rate');
      if (byteSize(payload) > MAX_MESSAGE_BYTES) return drop(rt, 'size');
      const handler = Object.prototype.hasOwnProperty.call(handlers, event) ? handlers[event] : undefined;
      const msg = flatTexts(payload);
      if (!handler || !msg) return drop(rt, 'invalid');
      return handler(socket, msg);
    }));
    socket.on('disconnect', () => guarded('disconnect', () => {
      toLeader('leave', { sid: socket.id, gone: true });
      if (rt.account && accounts.get(rt.account) === socket) accounts.delete(rt.account);
      const { size, rate, invalid } = rt.dropped;
      if (size + rate + invalid > 0) log.info('realtime drops', { size, rate, invalid });
    }));
    socket.emit('connected', { match: '' });
  });

  return {
    io,
    attach: (server) => io.attach(server),
    stats: () => ({ ...stats, dropped: { ...stats.dropped }, ...lead.counts() }),
    async close() {
      closed = true;
      clearInterval(electing);
      lead.reset();
      io.local.disconnectSockets(true);
      io.engine.close();
      await redis?.close();
    },
  };
}

// Compare-and-extend of the matchmaker's lease. KEYS[1]: the lease; ARGV: holder, ms.
const RENEW = `
if redis.call('GET', KEYS[1]) == ARGV[1] then return redis.call('PEXPIRE', KEYS[1], ARGV[2]) end
return 0
`;

// Pools and matches. Sockets are known by id only, wherever they are held;
// everything they are told goes through the rooms, and what their holders
// must know (joined, started, released) through toHolders.
function createMatchmaker({ io, log, stats, limits, startMs, roomOf, guarded, toHolders }) {
  const pools = new Map();   // "game|operation" -> { key, entries: [], timer }
  const matches = new Map(); // match id -> match
  const bySid = new Map();   // socket id -> { entry } or { match, handle }
  const byAccount = new Map(); // account room -> socket id
  const accountOf = new Map(); // socket id -> account room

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
      form(pool.entries.splice(0, MATCH_SIZE));
      schedule(pool);
    }), Math.max(0, due - Date.now()));
  }

  function form(entries) {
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
      members.set(handle, { sid: e.sid });
    });
    for (let n = 1; roster.length < MATCH_SIZE; ++n) {
      roster.push({ id: `bot-${n}`, name: '', team: teams[roster.length], league: 0, fighter: 0, slot1: 0, slot2: 0, slot3: 0, mm_score: 0 });
    }
    const match = { id: randomHex(8), game, operation, host: roster[0].id, roster, members, started: false, formedAt: Date.now(), timer: undefined };
    matches.set(match.id, match);
    ++stats.formed;
    const playersData = roster.map(serialise).join('#');
    for (const [handle, m] of members) bySid.set(m.sid, { match, handle });
    toHolders('joined', { match: summary(match) });
    for (const [handle, m] of members) {
      io.to(m.sid).emit('requestMatch', { match: match.id, matchId: match.id, host: match.host, you: handle, operation: String(operation), playersData });
    }
    match.timer = setTimeout(() => guarded('start time-out', () => cancel(match, 'timeout')), startMs);
    log.info('match formed', { match: match.id, game, operation, host: match.host, players: [...members.keys()], bots: MATCH_SIZE - members.size });
  }

  // A match as its holders keep it: plain data, members as [handle, socket id or null].
  const summary = (match) => ({
    id: match.id, game: match.game, operation: match.operation, host: match.host, roster: match.roster, started: match.started,
    formedAt: match.formedAt, members: [...match.members].map(([handle, m]) => [handle, m.sid ?? null]),
  });

  function cancel(match, reason) {
    if (!matches.has(match.id)) return;
    clearTimeout(match.timer);
    matches.delete(match.id);
    io.to(roomOf(match.id)).emit('matchCancelled', { match: match.id, reason });
    toHolders('released', { match: match.id });
    for (const m of match.members.values()) if (m.sid && bySid.get(m.sid)?.match === match) bySid.delete(m.sid);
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
  function leaveAll(sid) {
    const state = bySid.get(sid);
    if (!state) return;
    bySid.delete(sid);
    if (state.entry) {
      const pool = state.entry.pool;
      const i = pool.entries.indexOf(state.entry);
      if (i >= 0) {
        pool.entries.splice(i, 1);
        schedule(pool);
      }
      return;
    }
    const { match, handle } = state;
    toHolders('released', { match: match.id, sid, handle });
    const member = match.members.get(handle);
    if (member) member.sid = undefined;
    if (!matches.has(match.id)) return;
    if (!match.started && handle === match.host) {
      cancel(match, 'host_left');
      return;
    }
    if (match.started) io.to(roomOf(match.id)).emit('playerLeft', { match: match.id, id: handle });
    if ([...match.members.values()].every((m) => !m.sid)) {
      if (match.started) end(match);
      else cancel(match, 'host_left');
    }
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

  return {
    request({ sid, account, game, operation, player, wait }) {
      // One player, one place: an older socket of the account leaves first,
      // wherever its request or match is.
      const older = byAccount.get(account);
      if (older && older !== sid) {
        leaveAll(older);
        accountOf.delete(older);
      }
      byAccount.set(account, sid);
      accountOf.set(sid, account);
      leaveAll(sid);
      const key = `${game}|${operation}`;
      let pool = pools.get(key);
      if (!pool) pools.set(key, (pool = { key, entries: [], timer: undefined }));
      const entry = { sid, game, operation, player, deadline: Date.now() + wait * 1000, pool };
      bySid.set(sid, { entry });
      pool.entries.push(entry);
      if (pool.entries.length >= MATCH_SIZE) {
        const formed = pool.entries.splice(0, MATCH_SIZE);
        for (const e of formed) bySid.delete(e.sid);
        form(formed);
      }
      schedule(pool);
    },

    start({ sid, msg }) {
      const state = bySid.get(sid);
      const match = state?.match;
      const why = startRefusal(match, state?.handle, msg);
      if (why) {
        log.debug('start refused', { match: match?.id ?? '', reason: why });
        io.to(sid).emit('error', { match: match?.id ?? '', reason: 'bad_start' });
        return;
      }
      const given = new Map(parseRoster(msg.playersData, limits()).map((e) => [e.id, e]));
      // The server's order and the host's bot fields; real players as they came.
      match.roster = match.roster.map((e) => (isBot(e.id) ? { ...given.get(e.id), id: e.id, team: e.team } : e));
      match.started = true;
      clearTimeout(match.timer);
      ++stats.started;
      const scene = parseInt32(msg.sceneNo);
      toHolders('started', { match: match.id, roster: match.roster });
      io.to(roomOf(match.id)).emit('startMatch', {
        match: match.id, playersData: match.roster.map((e) => serialise(e) + '#').join(''), operation: String(match.operation), sceneNo: String(scene),
      });
      // Guests that went while the match formed fly on as AI pilots.
      for (const [handle, m] of match.members) if (!m.sid) io.to(roomOf(match.id)).emit('playerLeft', { match: match.id, id: handle });
      log.info('match started', { match: match.id, scene });
    },

    // A disconnect (gone) or a "cancelMatch": a pooled request always goes
    // (the game may still name its last match then); a match only when named
    // or when no match is named.
    leave({ sid, match, gone }) {
      const state = bySid.get(sid);
      if (gone) {
        const account = accountOf.get(sid);
        accountOf.delete(sid);
        if (account !== undefined && byAccount.get(account) === sid) byAccount.delete(account);
      } else if (state?.match && match !== undefined && match !== '' && match !== state.match.id) return;
      leaveAll(sid);
    },

    counts: () => ({ matches: matches.size, pooled: [...pools.values()].reduce((n, p) => n + p.entries.length, 0) }),

    // Every socket with a request, a match or an account here.
    sids: () => new Set([...bySid.keys(), ...accountOf.keys()]),

    // The state of a matchmaker that died, from what every process holds
    // (census reports): accounts, matches and pooled requests, in the order
    // they were made. What is known here already stays as it is.
    adopt(reports) {
      for (const [sid, account] of reports.flatMap((r) => r.accounts)) {
        if (accountOf.has(sid) || byAccount.has(account)) continue;
        byAccount.set(account, sid);
        accountOf.set(sid, account);
      }
      const copies = new Map();
      for (const m of reports.flatMap((r) => r.matches)) {
        const seen = copies.get(m.id);
        if (!seen) copies.set(m.id, { ...m, members: new Map(m.members) });
        else {
          if (m.started && !seen.started) Object.assign(seen, { started: true, roster: m.roster });
          for (const [handle, sid] of m.members) if (sid === null) seen.members.set(handle, null);
        }
      }
      for (const m of copies.values()) {
        if (matches.has(m.id)) continue;
        const members = new Map([...m.members].map(([handle, sid]) => [handle, { sid: sid && !bySid.has(sid) ? sid : undefined }]));
        const match = { ...m, members, timer: undefined };
        matches.set(match.id, match);
        for (const [handle, mem] of members) if (mem.sid) bySid.set(mem.sid, { match, handle });
        if (!match.started) {
          match.timer = setTimeout(() => guarded('start time-out', () => cancel(match, 'timeout')), Math.max(0, startMs - (Date.now() - match.formedAt)));
        }
        log.info('match taken over', { match: match.id, started: match.started });
      }
      const pooled = reports.flatMap((r) => r.pooled).sort((a, b) => a.at - b.at);
      for (const p of pooled) {
        if (!bySid.has(p.sid)) this.request({ ...p, wait: Math.max(0, p.at + p.wait * 1000 - Date.now()) / 1000 });
      }
    },

    reset() {
      for (const pool of pools.values()) clearTimeout(pool.timer);
      pools.clear();
      for (const match of matches.values()) clearTimeout(match.timer);
      matches.clear();
      bySid.clear();
      byAccount.clear();
      accountOf.clear();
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
  // A process that has not answered a survey within 2 s (one lease renewal)
  // makes it wait for the next.
  io.adapter(createAdapter(pub, sub, { key: `${config.REDIS_PREFIX}rt`, requestsTimeout: 2000 }));
  return {
    pub,
    close: () => Promise.all([pub, sub].map((c) => (c.isReady ? c.quit() : c.disconnect()).catch(() => {}))),
  };
}

