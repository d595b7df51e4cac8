// The account store on SQLite (the embedded default; src/pgstore.js is the same
// interface on PostgreSQL): one file in WAL mode, every statement prepared once
// and parameterised. Its methods answer at once; the PostgreSQL store's answer
// with promises, so callers await every store call. An account id is found by its hash and kept encrypted under
// a key held outside the database, so a copy of the database file alone holds
// no usable credential.
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import Database from 'better-sqlite3';
import { turnBatcher } from './batch.js';
import { startCheckpointer } from './checkpointer.js';
import { startWriter } from './writer.js';
import { MIGRATIONS } from './migrations.js';

// One-shot hashing where node has it (cheaper per request than a Hash object).
const sha256Hex = crypto.hash ? (s) => crypto.hash('sha256', s, 'hex') : (s) => crypto.createHash('sha256').update(s).digest('hex');
export const hashId = (id) => sha256Hex('skylance-account:' + id);
export const hashUn = (salt, un) => sha256Hex(salt + ':' + un);
export const now = () => Math.floor(Date.now() / 1000);

export const HANDLE_SECONDS = 15 * 60;
export const MAX_CLIENT_NO = 2147483647;

function migrate(db) {
  db.exec(`CREATE TABLE IF NOT EXISTS schema_migrations (
    version INTEGER PRIMARY KEY, name TEXT NOT NULL, applied_at INTEGER NOT NULL)`);
  const applied = new Set(db.prepare('SELECT version FROM schema_migrations').pluck().all());
  const record = db.prepare('INSERT INTO schema_migrations (version, name, applied_at) VALUES (?, ?, ?)');
  for (const m of MIGRATIONS) {
    if (applied.has(m.version)) continue;
    db.transaction(() => {
      db.exec(m.sql);
      record.run(m.version, m.name, now());
    })();
  }
  checkSchemaVersion(db.prepare('SELECT version FROM schema_migrations').pluck().all());
}

export function checkSchemaVersion(versions) {
  const newest = Math.max(0, ...versions.map(Number));
  const known = Math.max(...MIGRATIONS.map((m) => m.version));
  if (newest > known) throw new Error(`the store has schema version ${newest}, newer than this server (${known})`);
}

// A store remembers a fingerprint of the key its ids were sealed with, so a
// process started with another key (another machine's key file, a mistyped
// ACCOUNT_KEY) is refused instead of writing ids nobody can open again.
export const keyFingerprint = (key) => sha256Hex('skylance-account-key:' + key.toString('hex'));
export function checkKeyFingerprint(stored, fingerprint) {
  if (stored !== undefined && stored !== fingerprint) {
    throw new Error('ACCOUNT_KEY (or DATA_DIR/account.key) is not the key this store was made with');
  }
}

// The restore back-off rule shared by every place that keeps the counters:
// the new failure count and the time until which the key is paused (0: not).
export function backoffStep(row, { maxFails, baseSeconds, maxSeconds, forgetSeconds }, t) {
  const fails = row && row.last_fail + forgetSeconds > t ? row.fails + 1 : 1;
  const over = fails - Math.max(1, maxFails);
  // 2^over grows past any pause long before it leaves the safe integers.
  const pause = over < 0 ? 0 : Math.min(maxSeconds, baseSeconds * 2 ** Math.min(over, 40));
  return { fails, until: pause > 0 ? t + pause : 0 };
}

// Opponent candidates nearest a match-making score first, ties in random order.
export function pickOpponents(picked, mm, count) {
  const candidates = [...picked].map(([u, score]) => ({ u, d: Math.abs(score - mm), r: Math.random() }));
  candidates.sort((a, b) => a.d - b.d || a.r - b.r);
  return candidates.slice(0, count).map(({ u }) => u);
}
export const OPPONENT_WIDTHS = [5, 15, 40, 100];

// The key is written whole under a name of its own and then linked into
// place, which fails when another process got there first: a process starting
// beside another on a fresh data folder never reads a key file half written,
// and all of them end with the one key. Synced before it is used, since every
// stored id is sealed with it.
function makeKeyFile(file) {
  const temporary = `${file}.${process.pid}.${crypto.randomBytes(6).toString('hex')}.tmp`;
  const fd = fs.openSync(temporary, 'wx', 0o600);
  try {
    fs.writeSync(fd, crypto.randomBytes(32).toString('hex') + '\n');
    fs.fsyncSync(fd);
  } finally {
    fs.closeSync(fd);
  }
  try {
    fs.linkSync(temporary, file);
    const dir = fs.openSync(path.dirname(file), 'r');
    try {
      fs.fsyncSync(dir);
    } finally {
      fs.closeSync(dir);
    }
  } catch (e) {
    if (e.code !== 'EEXIST') throw e;
  } finally {
    fs.rmSync(temporary, { force: true });
  }
}

// The key that encrypts account ids: the ACCOUNT_KEY setting (64 hex digits),
// else a key file made once beside the database.
export function accountKey(dataDir, setting) {
  if (setting) {
    if (!/^[0-9a-fA-F]{64}$/.test(setting)) throw new Error('ACCOUNT_KEY must be 64 hexadecimal digits');
    return Buffer.from(setting, 'hex');
  }
  const file = path.join(dataDir, 'account.key');
  if (!fs.existsSync(file)) makeKeyFile(file);
  const text = fs.readFileSync(file, 'utf8').trim();
  if (!/^[0-9a-fA-F]{64}$/.test(text)) throw new Error(`${file} does not hold a 64-digit hexadecimal key`);
  return Buffer.from(text, 'hex');
}

export function sealer(key) {
  return {
    seal(text) {
      const iv = crypto.randomBytes(12);
      const c = crypto.createCipheriv('aes-256-gcm', key, iv);
      const body = Buffer.concat([c.update(text, 'utf8'), c.final()]);
      return [iv, c.getAuthTag(), body].map((b) => b.toString('hex')).join(':');
    },
    open(sealed) {
      const [iv, tag, body] = sealed.split(':').map((h) => Buffer.from(h, 'hex'));
      const d = crypto.createDecipheriv('aes-256-gcm', key, iv);
      d.setAuthTag(tag);
      return Buffer.concat([d.update(body), d.final()]).toString('utf8');
    },
  };
}

export function openStore(dataDir, accountKeySetting = '', log = undefined) {
  fs.mkdirSync(dataDir, { recursive: true, mode: 0o700 });
  const key = accountKey(dataDir, accountKeySetting);
  const seal = sealer(key);
  const file = path.join(dataDir, 'skylance.sqlite');
  const db = new Database(file);
  try {
    db.pragma('journal_mode = WAL');
    // WAL with NORMAL survives a crash of the server; only a power cut may lose the last commits.
    db.pragma('synchronous = NORMAL');
    db.pragma('foreign_keys = ON');
    db.pragma('busy_timeout = 2000');
    migrate(db);
    const stored = db.prepare("SELECT value FROM store_settings WHERE name = 'key_fingerprint'").pluck().get();
    checkKeyFingerprint(stored, keyFingerprint(key));
    if (stored === undefined) db.prepare("INSERT INTO store_settings (name, value) VALUES ('key_fingerprint', ?)").run(keyFingerprint(key));
    const store = new Store(db, seal);
    if (log) {
      // Checkpoints move to a worker; the built-in one stays as a backstop for a far larger log.
      db.pragma('wal_autocheckpoint = 20000');
      const module = createRequire(import.meta.url).resolve('better-sqlite3');
      store.checkpointer = startCheckpointer(file, module, log);
      store.writer = startWriter(file, module, UPDATE_SQL, log);
    }
    return store;
  } catch (e) {
    db.close();
    throw e;
  }
}

// The statements of a document update, on the main thread and on the writer.
// mm_score only when the update brings it: a column in the SET list has its
// index entries rewritten even when the value stays.
const UPDATE_SQL = {
  update: 'UPDATE accounts SET doc = json_patch(doc, ?), updated_at = ? WHERE id_hash = ? AND locked = 0',
  updateScore: 'UPDATE accounts SET doc = json_patch(doc, ?), mm_score = ?, updated_at = ? WHERE id_hash = ? AND locked = 0',
  lockedState: 'SELECT locked FROM accounts WHERE id_hash = ?',
};

class Store {
  kind = 'sqlite';

  constructor(db, seal) {
    this.db = db;
    this.seal = seal;
    // At most 16 updates a batch: the writer commits one while the next are
    // read, where one batch of a whole busy turn kept every connection waiting
    // for the same commit.
    this.updates = turnBatcher((batch) => this.commitUpdates(batch), 16);
    this.writing = new Set();
    const p = (sql) => db.prepare(sql);
    this.s = {
      insertAccount: p(`INSERT INTO accounts (id_hash, id_enc, client_no, un_salt, un_hash, doc, mm_score, created_at, updated_at)
                        VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)`),
      noTaken: p('SELECT 1 FROM accounts WHERE client_no = ?').pluck(),
      byId: p('SELECT uid, client_no, doc, inv_cnt, client_old_id, locked FROM accounts WHERE id_hash = ?'),
      byNo: p('SELECT uid, id_enc, client_no, un_salt, un_hash, doc, inv_cnt, client_old_id, locked FROM accounts WHERE client_no = ?'),
      byUid: p('SELECT uid, client_no, doc, inv_cnt, client_old_id, locked FROM accounts WHERE uid = ?'),
      update: p(UPDATE_SQL.update),
      updateScore: p(UPDATE_SQL.updateScore),
      lockedState: p(UPDATE_SQL.lockedState).pluck(),
      setLocked: p('UPDATE accounts SET locked = ? WHERE uid = ?'),
      hideBoard: p('UPDATE leaderboard SET hidden = ? WHERE uid = ?'),
      addInvite: p('UPDATE accounts SET inv_cnt = inv_cnt + 1 WHERE uid = ?'),
      insertInvitation: p('INSERT INTO invitations (inviter_uid, redeemer_uid, created_at) VALUES (?, ?, ?)'),
      redeemedBy: p('SELECT 1 FROM invitations WHERE redeemer_uid = ?').pluck(),
      laterPending: p('SELECT seq, kind, key, type, value FROM later_changes WHERE uid = ? ORDER BY seq'),
      laterClear: p('DELETE FROM later_changes WHERE uid = ? AND seq <= ?'),
      laterOfKey: p("SELECT kind, value FROM later_changes WHERE uid = ? AND key = ? AND kind IN ('set', 'add') ORDER BY seq"),
      laterAdd: p('INSERT INTO later_changes (uid, kind, key, type, value, created_at) VALUES (?, ?, ?, ?, ?, ?)'),
      boardUpsert: p(`INSERT INTO leaderboard (uid, name, trophy, wave, mm_score, xp, league_no, avatar_no, updated_at)
                      VALUES (@uid, @name, @trophy, @wave, @mm_score, @xp, @league_no, @avatar_no, @now)
                      ON CONFLICT (uid) DO UPDATE SET name = excluded.name, trophy = excluded.trophy,
                        wave = excluded.wave, mm_score = excluded.mm_score, xp = excluded.xp,
                        league_no = excluded.league_no, avatar_no = excluded.avatar_no, updated_at = excluded.updated_at`),
      boardTrophy: p(`SELECT name, trophy AS score, xp, league_no, avatar_no FROM leaderboard
                      WHERE hidden = 0 ORDER BY trophy DESC, updated_at ASC LIMIT ?`),
      boardWave: p(`SELECT name, wave AS score, xp, league_no, avatar_no FROM leaderboard
                    WHERE hidden = 0 ORDER BY wave DESC, updated_at ASC LIMIT ?`),
      boardRow: p('SELECT trophy, wave, hidden FROM leaderboard WHERE uid = ?'),
      rankTrophy: p('SELECT count(*) FROM leaderboard WHERE hidden = 0 AND trophy > ?').pluck(),
      rankWave: p('SELECT count(*) FROM leaderboard WHERE hidden = 0 AND wave > ?').pluck(),
      opponents: p(`SELECT uid, mm_score FROM accounts
                    WHERE locked = 0 AND uid <> ? AND mm_score BETWEEN ? AND ?
                    ORDER BY updated_at DESC LIMIT 200`),
      insertHandle: p('INSERT INTO opponent_handles (handle, uid, expires_at) VALUES (?, ?, ?)'),
      handle: p(`SELECT a.uid, a.doc, a.locked FROM opponent_handles h JOIN accounts a ON a.uid = h.uid
                 WHERE h.handle = ? AND h.expires_at >= ?`),
      expireHandles: p('DELETE FROM opponent_handles WHERE expires_at < ?'),
      guardGet: p('SELECT fails, last_fail, blocked_until FROM restore_backoff WHERE scope = ? AND key = ?'),
      guardPut: p(`INSERT INTO restore_backoff (scope, key, fails, last_fail, blocked_until) VALUES (?, ?, ?, ?, ?)
                   ON CONFLICT (scope, key) DO UPDATE SET fails = excluded.fails,
                     last_fail = excluded.last_fail, blocked_until = excluded.blocked_until`),
      guardClear: p('DELETE FROM restore_backoff WHERE scope = ? AND key = ?'),
      guardExpire: p('DELETE FROM restore_backoff WHERE last_fail < ? AND blocked_until < ?'),
      insertAnalytics: p('INSERT INTO analytics (filename, uid, body, created_at) VALUES (?, ?, ?, ?)'),
      adReport: p(`INSERT INTO ad_reports (day, network, country, league, level, count) VALUES (?, ?, ?, ?, ?, 1)
                   ON CONFLICT (day, network, country, league, level) DO UPDATE SET count = count + 1`),
      ping: p('SELECT 1').pluck(),
    };
  }

  async close() {
    if (this.db.open) this.updates.flush();
    await Promise.allSettled([...this.writing]);
    if (this.writer) await this.writer.stop();
    this.writer = undefined;
    if (this.checkpointer) await this.checkpointer.stop();
    this.checkpointer = undefined;
    if (this.db.open) this.db.close();
  }

  // A transaction that reads before it writes takes the write lock first: the
  // profile writer commits on a connection of its own, and a transaction that
  // read an older snapshot could not write after it.
  immediate(fn) {
    return this.db.transaction(fn).immediate();
  }

  // Raw SQL for operators' checks and tests: rows as plain objects.
  sql(text, params = []) {
    const st = this.db.prepare(text);
    return st.reader ? st.all(...params) : (st.run(...params), []);
  }

  healthy() {
    try {
      return this.s.ping.get() === 1;
    } catch {
      return false;
    }
  }

  // Creates an account from an already filtered document. The account number is
  // random rather than sequential, so invitation codes do not enumerate accounts.
  createAccount(doc, makeUsername) {
    return this.immediate(() => {
      let clientNo;
      do clientNo = crypto.randomInt(0, MAX_CLIENT_NO); while (this.s.noTaken.get(clientNo));
      const id = crypto.randomBytes(12).toString('hex');
      const clientUn = makeUsername(clientNo, crypto.randomInt(1000, 10000));
      const salt = crypto.randomBytes(16).toString('hex');
      const t = now();
      this.s.insertAccount.run(hashId(id), this.seal.seal(id), clientNo, salt, hashUn(salt, clientUn), JSON.stringify(doc),
        doc.mm_score ?? 0, t, t);
      return { id, clientNo, clientUn };
    });
  }

  static account(row) {
    return row && { ...row, doc: JSON.parse(row.doc), locked: row.locked !== 0 };
  }

  byId(id) {
    return Store.account(this.s.byId.get(hashId(id)));
  }

  byNo(no) {
    return Store.account(this.s.byNo.get(no));
  }

  byUid(uid) {
    return Store.account(this.s.byUid.get(uid));
  }

  // 'ok', 'none' or 'locked' (a promise); a locked account is left unchanged.
  // The updates that arrive in one turn of the event loop are committed
  // together after it, in one transaction: a commit costs a WAL write and its
  // locking whatever it holds, so one per batch instead of one per request
  // is most of the store's throughput. Each answer waits for its batch's
  // commit, so an "ok" is in the WAL before it is sent.
  updateDocument(id, entries) {
    return this.updates.add({ id, entries });
  }

  applyUpdate(id, entries, t) {
    const h = hashId(id);
    const r = entries.mm_score === undefined ? this.s.update.run(JSON.stringify(entries), t, h)
      : this.s.updateScore.run(JSON.stringify(entries), entries.mm_score, t, h);
    if (r.changes > 0) return 'ok';
    const locked = this.s.lockedState.get(h);
    return locked === undefined ? 'none' : 'locked';
  }

  commitUpdates(batch) {
    const t = now();
    // A closed store writes nothing, on any thread.
    if (this.writer?.alive && this.db.open) {
      this.commitOnWriter(batch, t);
      return;
    }
    let results;
    try {
      results = this.db.transaction(() => batch.map((u) => this.applyUpdate(u.id, u.entries, t)))();
    } catch {
      // The batch was rolled back: each update again on its own, so a fault
      // answers only the request that caused it.
      for (const u of batch) {
        try {
          u.resolve(this.applyUpdate(u.id, u.entries, t));
        } catch (e) {
          u.reject(e);
        }
      }
      return;
    }
    batch.forEach((u, i) => u.resolve(results[i]));
  }

  // The batch on the writer thread; should the writer fail, on this thread.
  commitOnWriter(batch, t) {
    const items = [];
    const waiting = [];
    for (const u of batch) {
      let json;
      try {
        json = JSON.stringify(u.entries);
      } catch (e) {
        u.reject(e);
        continue;
      }
      items.push([hashId(u.id), json, u.entries.mm_score ?? null]);
      waiting.push(u);
    }
    if (!items.length) return;
    const done = this.writer.write(items, t).then(
      (results) => results.forEach((r, i) => (typeof r === 'string' ? waiting[i].resolve(r) : waiting[i].reject(new Error(r.error)))),
      () => this.commitUpdates(waiting),
    ).finally(() => this.writing.delete(done));
    this.writing.add(done);
  }

  accountId(account) {
    return this.seal.open(account.id_enc);
  }

  usernameMatches(account, code) {
    const expected = Buffer.from(account.un_hash, 'hex');
    const actual = Buffer.from(hashUn(account.un_salt, code), 'hex');
    return crypto.timingSafeEqual(expected, actual);
  }

  setLocked(uid, locked) {
    this.db.transaction(() => {
      this.s.setLocked.run(locked ? 1 : 0, uid);
      this.s.hideBoard.run(locked ? 1 : 0, uid);
    })();
  }

  // Deferred changes, handed out once: reading them removes them.
  takeLater(uid) {
    return this.immediate(() => {
      const rows = this.s.laterPending.all(uid);
      if (rows.length) this.s.laterClear.run(uid, rows[rows.length - 1].seq);
      return rows;
    });
  }

  // Queued "set" and "add" changes of one key, oldest first.
  pendingLater(uid, key) {
    return this.s.laterOfKey.all(uid, key);
  }

  addLater(uid, kind, key, type, value) {
    this.s.laterAdd.run(uid, kind, key, type, String(value), now());
  }

  // Counts one invitation for the inviter; with a known redeemer, a second
  // redemption by the same account is refused. Returns the new count or undefined.
  redeemInvitation(inviter, redeemerUid, maxInvites, rewardGold) {
    return this.immediate(() => {
      const fresh = this.s.byUid.get(inviter.uid);
      if (!fresh || fresh.locked || fresh.inv_cnt >= maxInvites) return undefined;
      if (redeemerUid !== undefined && this.s.redeemedBy.get(redeemerUid)) return undefined;
      this.s.addInvite.run(inviter.uid);
      this.s.insertInvitation.run(inviter.uid, redeemerUid ?? null, now());
      const count = fresh.inv_cnt + 1;
      this.addLater(inviter.uid, 'set', 'inv_cnt', 'int', count);
      if (rewardGold > 0) this.addLater(inviter.uid, 'add', 'gold', 'int', rewardGold);
      return count;
    });
  }

  putBoardRow(row) {
    this.s.boardUpsert.run({ ...row, now: now() });
  }

  board(no, count, uid) {
    const rows = (no === 0 ? this.s.boardTrophy : this.s.boardWave).all(count);
    let myRank = -1;
    const mine = uid === undefined ? undefined : this.s.boardRow.get(uid);
    if (mine && !mine.hidden) {
      myRank = 1 + (no === 0 ? this.s.rankTrophy.get(mine.trophy) : this.s.rankWave.get(mine.wave));
    }
    return { myRank, rows };
  }

  // Accounts near a match-making score, as short-lived opaque handles: other
  // players' account ids are their credentials and are never handed out.
  opponents(uid, mm, count) {
    const picked = new Map();
    for (const width of OPPONENT_WIDTHS) {
      for (const r of this.s.opponents.all(uid, mm - width, mm + width)) picked.set(r.uid, r.mm_score);
      if (picked.size >= count * 3) break;
    }
    const expires = now() + HANDLE_SECONDS;
    return this.db.transaction(() => pickOpponents(picked, mm, count).map((u) => {
      const handle = crypto.randomBytes(12).toString('hex');
      this.s.insertHandle.run(handle, u, expires);
      return handle;
    }))();
  }

  resolveHandle(handle) {
    const row = this.s.handle.get(handle, now());
    return row && !row.locked ? { uid: row.uid, doc: JSON.parse(row.doc) } : undefined;
  }

  // Restore attempts: a key ('pair': a source and an account number; 'source')
  // gets maxFails free failures, then a pause of baseSeconds that doubles with
  // each further failure up to maxSeconds. A key without a failure for
  // forgetSeconds starts over. t is the time in seconds.
  guardBlocked(scope, key, t = now()) {
    const row = this.s.guardGet.get(scope, String(key));
    return Boolean(row && row.blocked_until > t);
  }

  // Counts one failure; returns the time until which the key is paused (0: not paused).
  guardFail(scope, key, rules, t = now()) {
    const { fails, until } = backoffStep(this.s.guardGet.get(scope, String(key)), rules, t);
    this.s.guardPut.run(scope, String(key), fails, t, until);
    return until;
  }

  guardClear(scope, key) {
    this.s.guardClear.run(scope, String(key));
  }

  addAnalytics(filename, uid, body) {
    this.s.insertAnalytics.run(filename, uid ?? null, JSON.stringify(body), now());
  }

  addAdReport(r) {
    const day = new Date().toISOString().slice(0, 10);
    this.s.adReport.run(day, r.network, r.country, r.league, r.level);
  }

  maintain(forgetSeconds) {
    const t = now();
    this.s.expireHandles.run(t);
    this.s.guardExpire.run(t - forgetSeconds, t);
  }
}
