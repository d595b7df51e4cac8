// The game's requests below "/api/{project}/". Every answer the game acts on is
// a 200 with a text body: "none" only when the account, invitation or restore
// code truly does not exist, "locked" for a locked account, "ok", or JSON.
import { clientNoToInvId } from './codes.js';
import { asTexts, filterDocument, orderedDocument, parseInt32, parseIntIn, sanitiseName } from './document.js';
import { readDocumentLimits, readInviteConstants } from './gamedb.js';
import { RateLimiter } from './limits.js';
import { sanitiseForLog } from './log.js';
import { inProcess } from './shared.js';
import { now } from './store.js';

export class HttpError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

const bad = (message) => new HttpError(400, message);
const text = (body) => ({ status: 200, type: 'text/plain; charset=utf-8', body });
const json = (value) => ({ status: 200, type: 'application/json; charset=utf-8', body: JSON.stringify(value) });
const NONE = text('none');
const LOCKED = text('locked');
const OK = text('ok');

const ID = /^[0-9a-f]{24}$/;
const MAX_OPPONENTS = 16;
const MAX_BOARD_ROWS = 100;
const MAX_MULTI_IDS = 16;
const PUBLIC_FIELDS = ['name', 'score', 'fighter_id', 'missile_slot_1', 'missile_slot_2', 'missile_slot_3', 'mm_score'];
const SORT_FIELDS = new Set(['score', 'mm_score', 'fighter_id', 'missile_slot_1', 'missile_slot_2', 'missile_slot_3']);

// An account id from a path segment, or undefined ("-" and anything that is not
// 24 hexadecimal digits cannot name an account).
const accountId = (seg) => (typeof seg === 'string' && ID.test(seg.toLowerCase()) ? seg.toLowerCase() : undefined);

function intSegment(seg, what) {
  const v = typeof seg === 'string' && /^-?\d{1,10}$/.test(seg) ? parseInt32(seg) : undefined;
  if (v === undefined) throw bad(`${what} must be an integer`);
  return v;
}

const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));

// The key the game sends with each packet (the same on every resend of it):
// 32 lower-case hexadecimal digits, anything else is no key.
export const REQUEST_KEY_HEADER = 'x-request-key';
export const requestKeyOf = (value) => (typeof value === 'string' && /^[0-9a-f]{32}$/.test(value) ? value : undefined);

export function utcStamp(date = new Date()) {
  return date.toISOString().slice(0, 19).replace('T', ' ');
}

// shared: where limits, request keys and the restore back-off live (src/shared.js).
export function createRoutes({ config, store, files, codes, log, shared = inProcess }) {
  // Resent packets by their request key, one memory per route kind.
  const replay = shared.replay(config.REPLAY_WINDOW_SECONDS);
  const guard = shared.backoff(store);
  const replayKey = (kind, requestKey) => (requestKey === undefined ? undefined : `${kind}:${requestKey}`);
  const perMinute = (n, name) => Object.assign(new RateLimiter(n / 60, n), { name });
  const sourceAccounts = perMinute(config.ACCOUNTS_PER_MINUTE, 'accounts');
  const allAccounts = perMinute(config.GLOBAL_ACCOUNTS_PER_MINUTE, 'all_accounts');

  // Invitation constants and document ranges follow the served database; read
  // again when its stamp changes.
  let dbConstants = { stamp: undefined, maxInviteCount: undefined, inviteRedeemGold: undefined, limits: {} };
  function served() {
    const db = files.databaseText();
    if (!db) return { maxInviteCount: undefined, inviteRedeemGold: undefined, limits: {} };
    if (db.stamp !== dbConstants.stamp) {
      dbConstants = { stamp: db.stamp, ...readInviteConstants(db.text), limits: readDocumentLimits(db.text) };
      if (dbConstants.inviteRedeemGold === undefined) log.warn('served database has no InviteRedeemGold', { file: config.DB_FILE });
    }
    return dbConstants;
  }
  const inviteConstants = served;

  async function knownAccount(seg) {
    const id = accountId(seg);
    const account = id && await store.byId(id);
    return { id, account };
  }

  // An account a request may read: the account, or the answer that refuses it
  // ("none" for an unknown id, "locked" for a locked account).
  async function openAccount(seg) {
    const { account } = await knownAccount(seg);
    if (!account) return { refusal: NONE };
    if (account.locked) return { refusal: LOCKED };
    return { account };
  }

  const routes = {
    ping: {
      GET: { segments: [0, 0], handler: () => text(utcStamp()) },
    },

    client: {
      PUT: {
        segments: [0, 0], account: true,
        handler: async ({ body, source, requestKey }) => {
          // A resend of the same packet gets the same account, not an orphan;
          // without a key every creation is a new player.
          const key = replayKey('client', requestKey);
          const seen = key && await replay.get(key);
          if (seen) return json(seen);
          if (!await shared.allow([[sourceAccounts, source], [allAccounts, '']])) throw new HttpError(429, 'too many new accounts');
          const { accepted, rejected } = filterDocument(body, served().limits);
          if (rejected.length) log.warn('document entries ignored', { route: 'client', keys: rejected });
          const made = await store.createAccount(accepted, (no, pw) => clientNoToInvId(codes, no) + '-' + pw);
          const answer = { client_id: made.id, client_un: made.clientUn, client_no: String(made.clientNo) };
          if (key) await replay.set(key, answer);
          return json(answer);
        },
      },
    },

    client_id: {
      PUT: {
        segments: [1, 1], account: true,
        handler: async ({ segs, body }) => {
          const id = accountId(segs[0]);
          if (!id) return NONE;
          const { accepted, rejected } = filterDocument(body, served().limits);
          if (rejected.length) log.warn('document entries ignored', { route: 'client_id', keys: rejected });
          // "ok" means something was stored: entries offered and none valid are refused.
          if (rejected.length > 0 && Object.keys(accepted).length === 0) {
            const account = await store.byId(id);
            if (!account) return NONE;
            if (account.locked) return LOCKED;
            throw bad('no entry of the document is valid');
          }
          const result = await store.updateDocument(id, accepted);
          return result === 'ok' ? OK : result === 'locked' ? LOCKED : NONE;
        },
      },
      GET: {
        segments: [1, 1], account: true,
        handler: async ({ segs }) => {
          const { account, refusal } = await openAccount(segs[0]);
          return refusal ?? json(orderedDocument(account.doc, account));
        },
      },
    },

    later: {
      GET: {
        segments: [1, 1], account: true,
        handler: async ({ segs }) => {
          const { account, refusal } = await openAccount(segs[0]);
          return refusal ?? json(laterAnswer(await store.takeLater(account.uid)));
        },
      },
    },

    clients: {
      PUT: { segments: [0, 0], account: true, handler: ({ body }) => multiLoad(body) },
    },

    client_restore: {
      PUT: { segments: [1, 2], account: true, handler: (ctx) => restoreOld(ctx) },
    },

    find_opp: {
      GET: {
        segments: [3, 3], account: true,
        handler: async ({ segs }) => {
          const { account, refusal } = await openAccount(segs[0]);
          const mm = clamp(intSegment(segs[1], 'mm_score'), 0, 100);
          const count = clamp(intSegment(segs[2], 'count'), 0, MAX_OPPONENTS);
          return refusal ?? json(await store.opponents(account.uid, mm, count));
        },
      },
    },

    leader_board: {
      GET: {
        segments: [3, 3], account: true,
        handler: async ({ segs }) => {
          const no = intSegment(segs[0], 'board');
          if (no !== 0 && no !== 1) throw bad('board must be 0 or 1');
          const count = clamp(intSegment(segs[1], 'count'), 0, MAX_BOARD_ROWS);
          const { account } = await knownAccount(segs[2]);
          if (account?.locked) return LOCKED;
          const { myRank, rows } = await store.board(no, count, account?.uid);
          return json([{ myRank }, ...rows]);
        },
      },
    },

    game_over: {
      PUT: { segments: [0, 0], account: true, handler: ({ body }) => gameOver(body) },
    },

    analytics: {
      PUT: { segments: [0, 0], account: true, handler: (ctx) => analytics(ctx) },
    },

    ad_finished: {
      PUT: { segments: [0, 0], handler: ({ body }) => adFinished(body) },
    },

    client_inv: {
      PUT: { segments: [2, 2], account: true, handler: (ctx) => invitation(ctx) },
    },

    debug: {
      GET: {
        segments: [0, 64],
        handler: ({ segs }) => {
          log.info('debug from game', { value: sanitiseForLog(segs.join('/')) });
          return OK;
        },
      },
    },
  };

  // Deferred changes as the game reads them: three texts, the first two holding
  // JSON objects of "type$value" texts. Several "add"s of one key are summed.
  function laterAnswer(rows) {
    const set = {};
    const add = {};
    const support = [];
    for (const r of rows) {
      if (r.kind === 'support') support.push(r.value);
      else if (r.kind === 'set') set[r.key] = `${r.type}$${r.value}`;
      else if (r.type === 'string' || !(r.key in add)) add[r.key] = { type: r.type, value: r.value };
      else add[r.key] = { type: r.type, value: String(Number(add[r.key].value) + Number(r.value)) };
    }
    const addTexts = {};
    for (const [k, v] of Object.entries(add)) addTexts[k] = `${v.type}$${v.value}`;
    return {
      later_set: Object.keys(set).length ? JSON.stringify(set) : '',
      later_add: Object.keys(addTexts).length ? JSON.stringify(addTexts) : '',
      later_support: support.join('\n'),
    };
  }

  async function multiLoad(body) {
    const ids = body.userIds ?? [];
    if (!Array.isArray(ids) || ids.length > MAX_MULTI_IDS) throw bad(`userIds must be an array of at most ${MAX_MULTI_IDS}`);
    if (!ids.every((h) => typeof h === 'string' && ID.test(h))) throw bad('userIds entries must be opponent handles');
    const detail = body.detail ?? '';
    if (typeof detail !== 'string' || detail.length > 512) throw bad('detail must be a text');
    const wanted = detail.split(/\s+/).filter((f) => f === '_id' || PUBLIC_FIELDS.includes(f));
    const fields = wanted.length ? [...new Set(wanted)] : ['_id', ...PUBLIC_FIELDS];
    const sortBy = body.sortBy ?? 'score';
    if (!SORT_FIELDS.has(sortBy)) throw bad('sortBy must be a public number field');
    const asc = body.ascending ?? -1;
    if (![1, -1, '1', '-1'].includes(asc)) throw bad('ascending must be 1 or -1');
    const dir = Number(asc);

    const found = [];
    for (const handle of new Set(ids)) {
      const acc = await store.resolveHandle(handle);
      if (!acc) continue;
      const row = {};
      for (const f of fields) {
        if (f === '_id') row._id = handle;
        else if (f === 'name') row.name = String(acc.doc.name ?? '');
        else row[f] = String(acc.doc[f] ?? 0);
      }
      found.push({ row, key: Number(acc.doc[sortBy] ?? 0) });
    }
    found.sort((a, b) => (a.key - b.key) * dir);
    return json(found.map((f) => f.row));
  }

  const backoff = (maxFails) => ({
    maxFails, baseSeconds: config.RESTORE_BACKOFF_SECONDS, maxSeconds: config.RESTORE_LOCKOUT_SECONDS,
    forgetSeconds: config.RESTORE_FORGET_SECONDS,
  });

  // Failures pause the source for that account number (and, many of them, the
  // source for every number) with a growing pause; the account itself is never
  // locked, so nobody can lock its owner out by guessing.
  async function restoreOld({ segs, body, source }) {
    const code = segs.length === 2 ? segs[1] : body.code;
    const no = /^\d{1,10}$/.test(segs[0]) ? parseInt32(segs[0]) : undefined;
    const pair = `${source}|${no}`;
    const t = now();
    if (await guard.guardBlocked('source', source, t) || (no !== undefined && await guard.guardBlocked('pair', pair, t))) return NONE;
    const account = no === undefined || typeof code !== 'string' || !/^[0-9a-z]{7}-\d{4}$/.test(code)
      ? undefined : await store.byNo(no);
    if (!account || account.locked || !store.usernameMatches(account, code)) {
      await guard.guardFail('source', source, backoff(config.RESTORE_SOURCE_MAX_FAILS), t);
      if (account) await guard.guardFail('pair', pair, backoff(config.RESTORE_MAX_FAILS), t);
      return NONE;
    }
    await guard.guardClear('pair', pair);
    return json({
      ...asTexts(orderedDocument(account.doc, account)),
      _id: store.accountId(account),
      client_un: code,
      client_no: String(account.client_no),
    });
  }

  // The redeemer names its own account in the body ({"id"}): no id, an unknown
  // or locked one, the inviter's own, or one that redeemed before gets "none".
  async function invitation({ segs, body, requestKey }) {
    const key = replayKey('client_inv', requestKey);
    const seen = key && await replay.get(key);
    if (seen) return text(seen);
    const answer = await redeem(segs, body);
    if (key) await replay.set(key, answer);
    return text(answer);
  }

  async function redeem(segs, body) {
    const no = /^\d{1,10}$/.test(segs[0]) ? parseInt32(segs[0]) : undefined;
    if (no === undefined) return 'none';
    const inviter = await store.byNo(no);
    if (!inviter || inviter.locked) return 'none';
    const redeemerId = typeof body.id === 'string' ? accountId(body.id) : undefined;
    const redeemer = redeemerId && await store.byId(redeemerId);
    if (!redeemer || redeemer.locked || redeemer.doc.inv_redeem === true || redeemer.uid === inviter.uid) return 'none';
    // The gold amount in the path is the client's; the served database decides.
    const c = inviteConstants();
    const max = c.maxInviteCount > 0 ? c.maxInviteCount : config.DEFAULT_MAX_INVITES;
    const gold = c.inviteRedeemGold > 0 ? c.inviteRedeemGold : 0;
    return await store.redeemInvitation(inviter, redeemer.uid, max, gold) === undefined ? 'none' : 'ok';
  }

  async function gameOver(body) {
    const { account } = await knownAccount(typeof body._id === 'string' ? body._id : undefined);
    const { limits } = served();
    const upper = { league_no: limits.leagues, avatar_no: limits.avatars };
    const row = {};
    for (const k of ['trophy', 'mm_score', 'wave', 'xp', 'league_no', 'avatar_no']) {
      row[k] = parseIntIn(body[k], 0, upper[k]);
      if (row[k] === undefined) throw bad(`${k} must be an integer in range`);
    }
    const name = sanitiseName(body.name);
    if (name === undefined) throw bad('name must be a text');
    if (!account) return NONE;
    if (account.locked) return LOCKED;
    await store.putBoardRow({ uid: account.uid, name, ...row });
    return OK;
  }

  async function analytics({ query, body, requestKey }) {
    const filename = query.filename;
    if (typeof filename !== 'string' || !/^DA_[A-Za-z0-9_]{1,64}$/.test(filename)) throw bad('filename must be DA_ and up to 64 letters, digits or _');
    const entries = Object.entries(body);
    if (entries.length > 64) throw bad('too many members');
    const stored = {};
    for (const [k, v] of entries) {
      if (k === 'id') continue;
      if (!/^[A-Za-z0-9_[\]. -]{1,64}$/.test(k)) throw bad('member names must be short plain texts');
      if (typeof v === 'string') stored[k] = v.slice(0, 256);
      else if (typeof v === 'number' || typeof v === 'boolean') stored[k] = v;
      else throw bad('member values must be texts, numbers or booleans');
    }
    let uid;
    if (body.id !== undefined) {
      const { account } = await knownAccount(String(body.id));
      if (account?.locked) return LOCKED;
      uid = account?.uid;
    }
    const key = replayKey('analytics', requestKey);
    if (!key || !await replay.get(key)) {
      await store.addAnalytics(filename, uid, stored);
      if (key) await replay.set(key, true);
    }
    return OK;
  }

  async function adFinished(body) {
    const network = body.network;
    const country = body.country ?? '';
    if (typeof network !== 'string' || !/^[A-Za-z0-9_]{1,32}$/.test(network)) throw bad('network must be a short name');
    if (typeof country !== 'string' || !/^[A-Za-z]{0,8}$/.test(country)) throw bad('country must be a country code');
    const league = parseInt32(body.league);
    const level = parseInt32(body.level);
    if (league === undefined || level === undefined) throw bad('league and level must be integers');
    await store.addAdReport({ network, country, league, level });
    return OK;
  }

  return { routes, documentLimits: () => served().limits };
}
