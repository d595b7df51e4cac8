// Numbered schema steps, applied in order once each; never edit a released step,
// add a new one. Account ids and old restore codes are bearer secrets: ids are
// looked up by hash and kept only encrypted (the old restore needs them back),
// restore codes only as salted hashes; rows refer to accounts by the internal uid.
export const MIGRATIONS = [
  {
    version: 1,
    name: 'accounts, deferred changes, leader board, invitations, restore guard, reports',
    sql: `
      CREATE TABLE accounts (
        uid           INTEGER PRIMARY KEY,
        id_hash       TEXT    NOT NULL UNIQUE,
        id_enc        TEXT    NOT NULL,
        client_no     INTEGER NOT NULL UNIQUE CHECK (client_no >= 0),
        un_salt       TEXT    NOT NULL,
        un_hash       TEXT    NOT NULL,
        doc           TEXT    NOT NULL,
        inv_cnt       INTEGER NOT NULL DEFAULT 0,
        client_old_id INTEGER NOT NULL DEFAULT -1,
        mm_score      INTEGER NOT NULL DEFAULT 0,
        locked        INTEGER NOT NULL DEFAULT 0,
        created_at    INTEGER NOT NULL,
        updated_at    INTEGER NOT NULL
      );
      CREATE INDEX accounts_opponents ON accounts (locked, mm_score, updated_at);

      CREATE TABLE later_changes (
        seq        INTEGER PRIMARY KEY,
        uid        INTEGER NOT NULL REFERENCES accounts (uid) ON DELETE CASCADE,
        kind       TEXT    NOT NULL CHECK (kind IN ('set', 'add', 'support')),
        key        TEXT    NOT NULL,
        type       TEXT    NOT NULL CHECK (type IN ('string', 'int', 'float', 'text')),
        value      TEXT    NOT NULL,
        created_at INTEGER NOT NULL
      );
      CREATE INDEX later_changes_uid ON later_changes (uid, seq);

      CREATE TABLE leaderboard (
        uid        INTEGER PRIMARY KEY REFERENCES accounts (uid) ON DELETE CASCADE,
        name       TEXT    NOT NULL,
        trophy     INTEGER NOT NULL,
        wave       INTEGER NOT NULL,
        mm_score   INTEGER NOT NULL,
        xp         INTEGER NOT NULL,
        league_no  INTEGER NOT NULL,
        avatar_no  INTEGER NOT NULL,
        hidden     INTEGER NOT NULL DEFAULT 0,
        updated_at INTEGER NOT NULL
      );
      CREATE INDEX leaderboard_trophy ON leaderboard (hidden, trophy DESC);
      CREATE INDEX leaderboard_wave ON leaderboard (hidden, wave DESC);

      CREATE TABLE opponent_handles (
        handle     TEXT    PRIMARY KEY,
        uid        INTEGER NOT NULL REFERENCES accounts (uid) ON DELETE CASCADE,
        expires_at INTEGER NOT NULL
      );
      CREATE INDEX opponent_handles_expiry ON opponent_handles (expires_at);

      CREATE TABLE invitations (
        seq          INTEGER PRIMARY KEY,
        inviter_uid  INTEGER NOT NULL REFERENCES accounts (uid) ON DELETE CASCADE,
        redeemer_uid INTEGER UNIQUE REFERENCES accounts (uid) ON DELETE SET NULL,
        created_at   INTEGER NOT NULL
      );

      CREATE TABLE restore_guard (
        scope        TEXT    NOT NULL CHECK (scope IN ('number', 'source')),
        key          TEXT    NOT NULL,
        fails        INTEGER NOT NULL,
        window_start INTEGER NOT NULL,
        locked_until INTEGER NOT NULL DEFAULT 0,
        PRIMARY KEY (scope, key)
      );

      CREATE TABLE analytics (
        seq        INTEGER PRIMARY KEY,
        filename   TEXT    NOT NULL,
        uid        INTEGER REFERENCES accounts (uid) ON DELETE SET NULL,
        body       TEXT    NOT NULL,
        created_at INTEGER NOT NULL
      );
      CREATE INDEX analytics_filename ON analytics (filename, created_at);

      CREATE TABLE ad_reports (
        day     TEXT    NOT NULL,
        network TEXT    NOT NULL,
        country TEXT    NOT NULL,
        league  INTEGER NOT NULL,
        level   INTEGER NOT NULL,
        count   INTEGER NOT NULL,
        PRIMARY KEY (day, network, country, league, level)
      );
    `,
  },
  {
    version: 2,
    name: 'restore back-off per source and account number instead of a lock of the number',
    sql: `
      DROP TABLE restore_guard;
      CREATE TABLE restore_backoff (
        scope         TEXT    NOT NULL CHECK (scope IN ('pair', 'source')),
        key           TEXT    NOT NULL,
        fails         INTEGER NOT NULL,
        last_fail     INTEGER NOT NULL,
        blocked_until INTEGER NOT NULL DEFAULT 0,
        PRIMARY KEY (scope, key)
      );
      CREATE INDEX restore_backoff_age ON restore_backoff (last_fail);
    `,
  },
];
