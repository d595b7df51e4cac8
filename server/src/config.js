// Settings come from the environment; command-line flags of the same name
// (--port=8480, --data-dir=/srv/x) override them. Defaults work on loopback.
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const serverRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

// name -> [default, kind]
const SETTINGS = {
  HOST: ['127.0.0.1', 'string'],
  PORT: [80, 'port'],
  TLS_PORT: [81, 'port'],
  TLS_KEY: ['', 'string'],
  TLS_CERT: ['', 'string'],
  DATA_DIR: [path.join(serverRoot, 'var'), 'path'],
  // PostgreSQL (postgres://user:password@host:port/database) instead of SQLite
  // in DATA_DIR, and the connections each process keeps to it.
  DATABASE_URL: ['', 'string'],
  DATABASE_POOL_SIZE: [10, 'int'],
  // Redis (redis://host:port) for the state several processes share: rate
  // limits, request keys and the restore back-off; the prefix of every key.
  REDIS_URL: ['', 'string'],
  REDIS_PREFIX: ['skylance:', 'string'],
  FILES_DIR: [path.join(serverRoot, '..', 'data'), 'path'],
  CODES_FILE: [path.join(serverRoot, '..', 'data', 'codes.json'), 'path'],
  DB_FILE: ['commondb.dat', 'string'],
  PROJECT_NAME: ['skylance', 'string'],
  ACCESS_PARAM: ['skylance', 'string'],
  // 64 hex digits; empty: a key file made once in DATA_DIR.
  ACCOUNT_KEY: ['', 'string'],
  LOG_LEVEL: ['info', 'string'],
  // Account routes over plain HTTP are served only to loopback peers unless this is set.
  ALLOW_PLAIN_HTTP: [false, 'bool'],
  // Take the client address from the last X-Forwarded-For hop (behind a local proxy).
  TRUST_PROXY: [false, 'bool'],
  MAX_BODY_BYTES: [16384, 'int'],
  // Open connections per listener and per source; a new one over either cap
  // closes the oldest connection of that scope that has no request in flight.
  MAX_CONNECTIONS: [10000, 'int'],
  MAX_CONNECTIONS_PER_SOURCE: [1000, 'int'],
  // A connection must deliver a whole request this soon after it opens (or after its last answer).
  REQUEST_TIMEOUT_SECONDS: [5, 'int'],
  // Requests per second and bursts (0 turns a level off): per source, per
  // client (a source and the account id or request key the request names), and
  // for the whole server.
  RATE_LIMIT_RPS: [1000, 'int'],
  RATE_LIMIT_BURST: [2000, 'int'],
  CLIENT_RATE_LIMIT_RPS: [50, 'int'],
  CLIENT_RATE_LIMIT_BURST: [100, 'int'],
  GLOBAL_RATE_LIMIT_RPS: [5000, 'int'],
  GLOBAL_RATE_LIMIT_BURST: [10000, 'int'],
  // New accounts per minute per source and for the whole server.
  ACCOUNTS_PER_MINUTE: [120, 'int'],
  GLOBAL_ACCOUNTS_PER_MINUTE: [6000, 'int'],
  // Old-code restores: free failures per source and account number, and per
  // source over all numbers; then a pause that starts at RESTORE_BACKOFF_SECONDS
  // and doubles with each further failure up to RESTORE_LOCKOUT_SECONDS. A
  // counter without a failure for RESTORE_FORGET_SECONDS starts over.
  RESTORE_MAX_FAILS: [5, 'int'],
  RESTORE_SOURCE_MAX_FAILS: [200, 'int'],
  RESTORE_BACKOFF_SECONDS: [30, 'int'],
  RESTORE_LOCKOUT_SECONDS: [900, 'int'],
  RESTORE_FORGET_SECONDS: [86400, 'int'],
  // How long a stop waits for the requests in flight before it cuts them off.
  STOP_GRACE_SECONDS: [5, 'int'],
  // Used when the served database has no positive MaxInviteCount.
  DEFAULT_MAX_INVITES: [20, 'int'],
  REPLAY_WINDOW_SECONDS: [30, 'int'],
  // Realtime matches: how long a formed match waits for its host's start
  // before it is cancelled, and the messages a socket may send per second
  // ("pos", and all others); excess is dropped.
  MATCH_START_SECONDS: [15, 'seconds'],
  // The bounds of a request's wait in its pool before a match forms with bots
  // (the client asks for 2-5 s); a local test server may hold requests longer so
  // that players who start together meet.
  MATCH_WAIT_MIN_SECONDS: [2, 'seconds'],
  MATCH_WAIT_MAX_SECONDS: [5, 'seconds'],
  REALTIME_POS_PER_SECOND: [30, 'int'],
  REALTIME_OTHER_PER_SECOND: [10, 'int'],
};

function flagName(name) {
  return '--' + name.toLowerCase().replace(/_/g, '-');
}

function parseValue(name, raw, kind) {
  switch (kind) {
    case 'port':
    case 'int': {
      if (!/^\d+$/.test(String(raw).trim())) throw new Error(`${name} must be a whole number, got "${raw}"`);
      const v = Number(raw);
      if (kind === 'port' && v > 65535) throw new Error(`${name} must be a port number, got "${raw}"`);
      return v;
    }
    case 'seconds': {
      if (!/^\d+(\.\d+)?$/.test(String(raw).trim())) throw new Error(`${name} must be a number of seconds, got "${raw}"`);
      return Number(raw);
    }
    case 'bool':
      return /^(1|true|yes|on)$/i.test(String(raw).trim());
    case 'path':
      return path.resolve(String(raw));
    default:
      return String(raw);
  }
}

// Builds the configuration: overrides (used by tests and start()) beat flags, flags beat the environment.
export function loadConfig({ env = process.env, argv = [], overrides = {} } = {}) {
  const flags = {};
  for (const arg of argv) {
    const m = /^(--[a-z0-9-]+)=(.*)$/s.exec(arg);
    if (!m) throw new Error(`unknown argument "${arg}" (use --name=value)`);
    flags[m[1]] = m[2];
  }
  const known = new Set(Object.keys(SETTINGS).map(flagName));
  for (const f of Object.keys(flags)) if (!known.has(f)) throw new Error(`unknown flag ${f}`);

  const config = {};
  for (const [name, [def, kind]] of Object.entries(SETTINGS)) {
    let value = def;
    if (env[name] !== undefined && env[name] !== '') value = parseValue(name, env[name], kind);
    if (flags[flagName(name)] !== undefined) value = parseValue(name, flags[flagName(name)], kind);
    if (overrides[name] !== undefined) value = overrides[name];
    config[name] = value;
  }
  if (!config.PROJECT_NAME || /[/?#\s]/.test(config.PROJECT_NAME)) throw new Error('PROJECT_NAME must be one path segment');
  if (!config.ACCESS_PARAM) throw new Error('ACCESS_PARAM must not be empty');
  config.tlsEnabled = Boolean(config.TLS_KEY && config.TLS_CERT && config.TLS_PORT !== 0);
  return config;
}

export const settingNames = Object.keys(SETTINGS);
