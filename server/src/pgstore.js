// The account store on PostgreSQL (DATABASE_URL), for several server processes
// on one database: the same methods as the SQLite store, answering with
// promises, through a pool of connections. Every change that touches several
// rows runs in one transaction; document updates are UPDATEs that merge the
// new entries into the stored JSONB key by key (those of one turn of the event
// loop in one statement), so two processes updating different keys of one
// account never lose each other's writes.
import crypto from 'node:crypto';
import fs from 'node:fs';
import pg from 'pg';
import { turnBatcher } from './batch.js';
import { MIGRATIONS } from './migrations.js';
import {
  HANDLE_SECONDS, MAX_CLIENT_NO, OPPONENT_WIDTHS, accountKey, backoffStep, checkKeyFingerprint, checkSchemaVersion,
  hashId, hashUn, keyFingerprint, now, pickOpponents, sealer,
} from './store.js';

// BIGINT columns (times, counts) hold far less than 2^53: read them as numbers.
pg.types.setTypeParser(pg.types.builtins.INT8, (v) => Number(v));

// One number for every server's migration run, so processes starting together
// apply each step once.
const MIGRATION_LOCK = 0x736b796c;
const UNIQUE_VIOLATION = '23505';

export function isPostgresUrl(url) {
  return /^postgres(ql)?:\/\//i.test(url);
}

// The address without its password, for messages.
export function redactUrl(url) {
  try {
    const u = new URL(url);
    if (u.password) u.password = '***';
    return u.toString();
  } catch {
    return '(unparsable address)';
  }
}

async function migrate(pool) {
  const client = await pool.connect();
  try {
    await client.query('BEGIN');
    await client.query('SELECT pg_advisory_xact_lock($1)', [MIGRATION_LOCK]);
    await client.query(`CREATE TABLE IF NOT EXISTS schema_migrations (
      version INTEGER PRIMARY KEY, name TEXT NOT NULL, applied_at BIGINT NOT NULL)`);
    const applied = new Set((await client.query('SELECT version FROM schema_migrations')).rows.map((r) => r.version));
    for (const m of MIGRATIONS) {
      if (applied.has(m.version)) continue;
      await client.query(m.postgres);
      await client.query('INSERT INTO schema_migrations (version, name, applied_at) VALUES ($1, $2, $3)', [m.version, m.name, now()]);
    }
    checkSchemaVersion((await client.query('SELECT version FROM schema_migrations')).rows.map((r) => r.version));
    await client.query('COMMIT');
  } catch (e) {
    await client.query('ROLLBACK').catch(() => {});
    throw e;
  } finally {
    client.release();
  }
}

// Opens the pool, checks that the database answers (an unreachable one is an
// error naming the setting), applies the migrations and checks the account key.
export async function openPgStore({ url, dataDir, accountKeySetting = '', poolSize = 10, log }) {
  if (!isPostgresUrl(url)) throw new Error('DATABASE_URL must be a postgres:// address');
  const key = accountKey((fs.mkdirSync(dataDir, { recursive: true, mode: 0o700 }), dataDir), accountKeySetting);
  const pool = new pg.Pool({ connectionString: url, max: poolSize, connectionTimeoutMillis: 5000 });
  // An idle connection that breaks (the database restarted) is dropped and replaced on the next query.
  pool.on('error', (e) => log?.warn('database connection lost', { error: e.message }));
  try {
    try {
      await pool.query('SELECT 1');
    } catch (e) {
      throw new Error(`DATABASE_URL: cannot reach the database at ${redactUrl(url)} (${e.message})`);
    }
    await migrate(pool);
    const fingerprint = keyFingerprint(key);
    await pool.query("INSERT INTO store_settings (name, value) VALUES ('key_fingerprint', $1) ON CONFLICT (name) DO NOTHING", [fingerprint]);
    const stored = (await pool.query("SELECT value FROM store_settings WHERE name = 'key_fingerprint'")).rows[0]?.value;
    checkKeyFingerprint(stored, fingerprint);
    return new PgStore(pool, sealer(key), log);
  } catch (e) {
    await pool.end().catch(() => {});
    throw e;
  }
}

const ACCOUNT_COLUMNS = 'uid, client_no, doc, inv_cnt, client_old_id, locked';

class PgStore {
  kind = 'postgres';

  constructor(pool, seal, log) {
    this.pool = pool;
    this.log = log;
    this.seal = seal;
    this.closed = false;
    // At most 16 updates a statement: with the 40 requests of a busy turn in
    // one statement, every connection waited for the same commit; several
    // smaller statements overlap on the database's connections.
    this.updates = turnBatcher((batch) => this.commitUpdates(batch), 16);
  }

  async q(text, params) {
    return (await this.pool.query(text, params)).rows;
  }

  async one(text, params) {
    return (await this.pool.query(text, params)).rows[0];
  }

  // Runs fn(client) in one transaction; a thrown error rolls it back.
  async tx(fn) {
    const client = await this.pool.connect();
    try {
      await client.query('BEGIN');
      const result = await fn(client);
      await client.query('COMMIT');
      return result;
    } catch (e) {
      await client.query('ROLLBACK').catch(() => {});
      throw e;
    } finally {
      client.release();
    }
  }

  async close() {
    if (this.closed) return;
    this.closed = true;
    this.updates.flush();
    await this.pool.end();
  }

  async sql(text, params = []) {
    return this.q(text.replace(/\?/g, (() => { let i = 0; return () => `$${++i}`; })()), params);
  }

  async healthy() {
    try {
      return (await this.one('SELECT 1 AS one'))?.one === 1;
    } catch {
      return false;
    }
  }

  // The account number is random (so invitation codes do not enumerate
  // accounts); a number already taken is simply drawn again.
  async createAccount(doc, makeUsername) {
    for (;;) {
      const clientNo = crypto.randomInt(0, MAX_CLIENT_NO);
      const id = crypto.randomBytes(12).toString('hex');
      const clientUn = makeUsername(clientNo, crypto.randomInt(1000, 10000));
      const salt = crypto.randomBytes(16).toString('hex');
      const t = now();
      const row = await this.one(`INSERT INTO accounts (id_hash, id_enc, client_no, un_salt, un_hash, doc, mm_score, created_at, updated_at)
        VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $8) ON CONFLICT (client_no) DO NOTHING RETURNING uid`,
      [hashId(id), this.seal.seal(id), clientNo, salt, hashUn(salt, clientUn), JSON.stringify(doc), doc.mm_score ?? 0, t]);
      if (row) return { id, clientNo, clientUn };
    }
  }

  static account(row) {
    return row && { ...row, locked: row.locked !== 0 };
  }

  async byId(id) {
    return PgStore.account(await this.one(`SELECT ${ACCOUNT_COLUMNS} FROM accounts WHERE id_hash = $1`, [hashId(id)]));
  }

  async byNo(no) {
    return PgStore.account(await this.one(`SELECT id_enc, un_salt, un_hash, ${ACCOUNT_COLUMNS} FROM accounts WHERE client_no = $1`, [no]));
  }

  async byUid(uid) {
    return PgStore.account(await this.one(`SELECT ${ACCOUNT_COLUMNS} FROM accounts WHERE uid = $1`, [uid]));
  }

  // 'ok', 'none' or 'locked'. The updates that arrive in one turn of the event
  // loop go to the database as one statement: each socket write to the
  // database costs this process about as much as answering a request, so one
  // round trip for the turn instead of one per update is most of the
  // throughput. Every account's entries are still merged into its stored
  // document under its row's lock, never written back whole, and each answer
  // waits for the statement's commit.
  updateDocument(id, entries) {
    return this.updates.add({ id, entries });
  }

  // One update on its own: the fallback when its batch failed.
  async updateOne(h, patch, mm, t) {
    const r = await this.pool.query(`UPDATE accounts SET doc = doc || $1::jsonb, mm_score = coalesce($2, mm_score), updated_at = $3
      WHERE id_hash = $4 AND locked = 0`, [patch, mm, t, h]);
    if (r.rowCount > 0) return 'ok';
    const row = await this.one('SELECT locked FROM accounts WHERE id_hash = $1', [h]);
    return row === undefined ? 'none' : 'locked';
  }

  async commitUpdates(batch) {
    const t = now();
    // Several updates of one account in a batch become one patch, later values
    // winning, as if applied one after the other.
    const byHash = new Map();
    for (const u of batch) {
      // An update with no JSON form fails alone.
      try {
        JSON.stringify(u.entries);
      } catch (e) {
        u.reject(e);
        continue;
      }
      const h = hashId(u.id);
      const merged = byHash.get(h) ?? { h, d: {}, mm: null, waiting: [] };
      Object.assign(merged.d, u.entries);
      if (u.entries.mm_score !== undefined) merged.mm = u.entries.mm_score;
      merged.waiting.push(u);
      byHash.set(h, merged);
    }
    if (!byHash.size) return;
    const rows = [...byHash.values()];
    const settle = (m, answer) => m.waiting.forEach((u) => u.resolve(answer));
    try {
      // The rows are found through their id hashes ("locked + 0" keeps the
      // planner off the opponents index, whose first column is "locked"); the
      // second part names the updates that were not applied, and why.
      const patches = {};
      for (const m of rows) patches[m.h] = m.d;
      // Named, so each connection parses and plans it once.
      const { rows: missed } = await this.pool.query({ name: 'update-documents', text: `WITH u AS (
          UPDATE accounts a SET doc = a.doc || ($2::jsonb -> a.id_hash),
            mm_score = coalesce((($2::jsonb -> a.id_hash) ->> 'mm_score')::integer, a.mm_score), updated_at = $3
          WHERE a.id_hash = ANY($1::text[]) AND a.locked + 0 = 0 RETURNING a.id_hash)
        SELECT h, (SELECT 1 FROM accounts k WHERE k.id_hash = h) IS NOT NULL AS known
        FROM unnest($1::text[]) AS h WHERE h NOT IN (SELECT id_hash FROM u)`, values: [rows.map((m) => m.h), JSON.stringify(patches), t] });
      const refused = new Map(missed.map((r) => [r.h, r.known ? 'locked' : 'none']));
      for (const m of rows) settle(m, refused.get(m.h) ?? 'ok');
    } catch (e) {
      // A fault (or a deadlock with another process's batch) answers only
      // the update that causes it: each again on its own.
      this.log?.warn('batched document update failed: each on its own', { updates: batch.length, error: e.message });
      await Promise.all(rows.map(async (m) => {
        try {
          settle(m, await this.updateOne(m.h, JSON.stringify(m.d), m.mm, t));
        } catch (e) {
          m.waiting.forEach((u) => u.reject(e));
        }
      }));
    }
  }

  accountId(account) {
    return this.seal.open(account.id_enc);
  }

  usernameMatches(account, code) {
    return crypto.timingSafeEqual(Buffer.from(account.un_hash, 'hex'), Buffer.from(hashUn(account.un_salt, code), 'hex'));
  }

  async setLocked(uid, locked) {
    await this.tx(async (c) => {
      await c.query('UPDATE accounts SET locked = $1 WHERE uid = $2', [locked ? 1 : 0, uid]);
      await c.query('UPDATE leaderboard SET hidden = $1 WHERE uid = $2', [locked ? 1 : 0, uid]);
    });
  }

  // Deferred changes, handed out once: taken and removed in one statement, so
  // two processes answering the same account never hand out one change twice.
  async takeLater(uid) {
    const rows = await this.q('DELETE FROM later_changes WHERE uid = $1 RETURNING seq, kind, key, type, value', [uid]);
    return rows.sort((a, b) => a.seq - b.seq);
  }

  async pendingLater(uid, key) {
    return this.q("SELECT kind, value FROM later_changes WHERE uid = $1 AND key = $2 AND kind IN ('set', 'add') ORDER BY seq", [uid, key]);
  }

  async addLater(uid, kind, key, type, value, client = this.pool) {
    await client.query('INSERT INTO later_changes (uid, kind, key, type, value, created_at) VALUES ($1, $2, $3, $4, $5, $6)',
      [uid, kind, key, type, String(value), now()]);
  }

  // The inviter's row is locked for the transaction, so concurrent redemptions
  // count one after the other and never pass the cap; a second redemption by
  // the same account meets the unique redeemer and is refused.
  async redeemInvitation(inviter, redeemerUid, maxInvites, rewardGold) {
    try {
      return await this.tx(async (c) => {
        const fresh = (await c.query('SELECT inv_cnt, locked FROM accounts WHERE uid = $1 FOR UPDATE', [inviter.uid])).rows[0];
        if (!fresh || fresh.locked !== 0 || fresh.inv_cnt >= maxInvites) return undefined;
        if (redeemerUid !== undefined && (await c.query('SELECT 1 FROM invitations WHERE redeemer_uid = $1', [redeemerUid])).rowCount) return undefined;
        await c.query('UPDATE accounts SET inv_cnt = inv_cnt + 1 WHERE uid = $1', [inviter.uid]);
        await c.query('INSERT INTO invitations (inviter_uid, redeemer_uid, created_at) VALUES ($1, $2, $3)', [inviter.uid, redeemerUid ?? null, now()]);
        const count = fresh.inv_cnt + 1;
        await this.addLater(inviter.uid, 'set', 'inv_cnt', 'int', count, c);
        if (rewardGold > 0) await this.addLater(inviter.uid, 'add', 'gold', 'int', rewardGold, c);
        return count;
      });
    } catch (e) {
      if (e.code === UNIQUE_VIOLATION) return undefined;
      throw e;
    }
  }

  async putBoardRow(r) {
    await this.pool.query(`INSERT INTO leaderboard (uid, name, trophy, wave, mm_score, xp, league_no, avatar_no, updated_at)
      VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)
      ON CONFLICT (uid) DO UPDATE SET name = excluded.name, trophy = excluded.trophy, wave = excluded.wave,
        mm_score = excluded.mm_score, xp = excluded.xp, league_no = excluded.league_no, avatar_no = excluded.avatar_no,
        updated_at = excluded.updated_at`, [r.uid, r.name, r.trophy, r.wave, r.mm_score, r.xp, r.league_no, r.avatar_no, now()]);
  }

  async board(no, count, uid) {
    const column = no === 0 ? 'trophy' : 'wave';
    const rows = await this.q(`SELECT name, ${column} AS score, xp, league_no, avatar_no FROM leaderboard
      WHERE hidden = 0 ORDER BY ${column} DESC, updated_at ASC LIMIT $1`, [count]);
    let myRank = -1;
    const mine = uid === undefined ? undefined : await this.one('SELECT trophy, wave, hidden FROM leaderboard WHERE uid = $1', [uid]);
    if (mine && !mine.hidden) {
      const above = await this.one(`SELECT count(*)::int AS n FROM leaderboard WHERE hidden = 0 AND ${column} > $1`, [mine[column]]);
      myRank = 1 + above.n;
    }
    return { myRank, rows };
  }

  async opponents(uid, mm, count) {
    const picked = new Map();
    for (const width of OPPONENT_WIDTHS) {
      const rows = await this.q(`SELECT uid, mm_score FROM accounts WHERE locked = 0 AND uid <> $1 AND mm_score BETWEEN $2 AND $3
        ORDER BY updated_at DESC LIMIT 200`, [uid, mm - width, mm + width]);
      for (const r of rows) picked.set(r.uid, r.mm_score);
      if (picked.size >= count * 3) break;
    }
    const uids = pickOpponents(picked, mm, count);
    if (!uids.length) return [];
    const handles = uids.map(() => crypto.randomBytes(12).toString('hex'));
    await this.pool.query('INSERT INTO opponent_handles (handle, uid, expires_at) SELECT unnest($1::text[]), unnest($2::int[]), $3',
      [handles, uids, now() + HANDLE_SECONDS]);
    return handles;
  }

  async resolveHandle(handle) {
    const row = await this.one(`SELECT a.uid, a.doc, a.locked FROM opponent_handles h JOIN accounts a ON a.uid = h.uid
      WHERE h.handle = $1 AND h.expires_at >= $2`, [handle, now()]);
    return row && row.locked === 0 ? { uid: row.uid, doc: row.doc } : undefined;
  }

  async guardBlocked(scope, key, t = now()) {
    const row = await this.one('SELECT blocked_until FROM restore_backoff WHERE scope = $1 AND key = $2', [scope, String(key)]);
    return Boolean(row && row.blocked_until > t);
  }

  // Read and written under the row's lock, so failures counted by two
  // processes at once are both counted.
  async guardFail(scope, key, rules, t = now()) {
    return this.tx(async (c) => {
      await c.query('INSERT INTO restore_backoff (scope, key, fails, last_fail, blocked_until) VALUES ($1, $2, 0, 0, 0) ON CONFLICT DO NOTHING',
        [scope, String(key)]);
      const row = (await c.query('SELECT fails, last_fail FROM restore_backoff WHERE scope = $1 AND key = $2 FOR UPDATE', [scope, String(key)])).rows[0];
      const { fails, until } = backoffStep(row.fails > 0 ? row : undefined, rules, t);
      await c.query('UPDATE restore_backoff SET fails = $3, last_fail = $4, blocked_until = $5 WHERE scope = $1 AND key = $2',
        [scope, String(key), fails, t, until]);
      return until;
    });
  }

  async guardClear(scope, key) {
    await this.pool.query('DELETE FROM restore_backoff WHERE scope = $1 AND key = $2', [scope, String(key)]);
  }

  async addAnalytics(filename, uid, body) {
    await this.pool.query('INSERT INTO analytics (filename, uid, body, created_at) VALUES ($1, $2, $3, $4)',
      [filename, uid ?? null, JSON.stringify(body), now()]);
  }

  async addAdReport(r) {
    const day = new Date().toISOString().slice(0, 10);
    await this.pool.query(`INSERT INTO ad_reports (day, network, country, league, level, count) VALUES ($1, $2, $3, $4, $5, 1)
      ON CONFLICT (day, network, country, league, level) DO UPDATE SET count = ad_reports.count + 1`,
    [day, r.network, r.country, r.league, r.level]);
  }

  async maintain(forgetSeconds) {
    const t = now();
    await this.pool.query('DELETE FROM opponent_handles WHERE expires_at < $1', [t]);
    await this.pool.query('DELETE FROM restore_backoff WHERE last_fail < $1 AND blocked_until < $2', [t - forgetSeconds, t]);
  }
}
