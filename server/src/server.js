// HTTP(S) front: parses the request target leniently (the game does not encode
// what it puts in URLs), checks the project and the access parameter, limits
// sources and bodies, and hands the request to its route.
import fs from 'node:fs';
import http from 'node:http';
import https from 'node:https';
import { loadCodeTables } from './codes.js';
import { loadConfig } from './config.js';
import { FileServer } from './files.js';
import { RateLimiter } from './limits.js';
import { createLogger, redactRawPath, sanitiseForLog } from './log.js';
import { HttpError, REQUEST_KEY_HEADER, createRoutes, requestKeyOf } from './routes.js';
import { isPostgresUrl, openPgStore } from './pgstore.js';
import { createRealtime } from './realtime.js';
import { connectShared, inProcess } from './shared.js';
import { openStore } from './store.js';

function decodeSegment(s) {
  // Most segments hold nothing encoded: no decoder run for them.
  if (!s.includes('%')) return s;
  try {
    return decodeURIComponent(s);
  } catch {
    throw new HttpError(400, 'bad percent-encoding');
  }
}

function decodeLenient(s) {
  if (!s.includes('%')) return s;
  try {
    return decodeURIComponent(s);
  } catch {
    return s;
  }
}

// { segments, query } of a raw request target. A value the game put in the path
// may itself hold "?", so the query begins at the last "?p=" when there is one.
export function parseTarget(raw) {
  let q = raw.lastIndexOf('?p=');
  if (q < 0) q = raw.indexOf('?');
  const pathPart = q >= 0 ? raw.slice(0, q) : raw;
  const query = Object.create(null);
  if (q >= 0) {
    for (const pair of raw.slice(q + 1).split('&')) {
      if (!pair) continue;
      const eq = pair.indexOf('=');
      const key = decodeLenient(eq >= 0 ? pair.slice(0, eq) : pair);
      if (!(key in query)) query[key] = eq >= 0 ? decodeLenient(pair.slice(eq + 1)) : '';
    }
  }
  const segments = [];
  for (const s of pathPart.split('/')) if (s.length > 0) segments.push(decodeSegment(s));
  return { segments, query };
}

// Constant time for texts of equal length; the length of the access parameter
// is no secret. Compared by UTF-16 code unit, so no buffer is made per request.
const sameText = (a, b) => {
  const x = String(a);
  const y = String(b);
  if (x.length !== y.length) return false;
  let diff = 0;
  for (let i = 0; i < x.length; ++i) diff |= x.charCodeAt(i) ^ y.charCodeAt(i);
  return diff === 0;
};

export function isLoopback(address) {
  if (!address) return false;
  const a = address.startsWith('::ffff:') ? address.slice(7) : address;
  return a === '::1' || /^127\.\d{1,3}\.\d{1,3}\.\d{1,3}$/.test(a);
}

// Account routes carry ids and profiles: over plain HTTP only to a loopback
// peer (local play, a TLS proxy on the same host) unless explicitly allowed.
export function plainAccountAllowed(config, secure, peer) {
  return secure || config.ALLOW_PLAIN_HTTP || isLoopback(peer);
}

// The request body, or undefined when it grows past the limit. Chunked bodies
// arrive decoded from node's parser.
function readBody(req, limit) {
  return new Promise((resolve, reject) => {
    const declared = Number(req.headers['content-length']);
    if (Number.isFinite(declared) && declared > limit) {
      resolve(undefined);
      return;
    }
    const chunks = [];
    let size = 0;
    let done = false;
    req.on('data', (chunk) => {
      if (done) return;
      size += chunk.length;
      if (size > limit) {
        done = true;
        resolve(undefined);
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', () => {
      if (!done) {
        done = true;
        resolve(chunks.length === 1 ? chunks[0] : Buffer.concat(chunks));
      }
    });
    // A client that goes away mid-body is its own fault, not the server's.
    const gone = () => {
      if (!done) {
        done = true;
        reject(new HttpError(400, 'request aborted'));
      }
    };
    req.on('error', gone);
    req.on('close', gone);
  });
}

// "" and "{}" are both the empty object; anything but a JSON object is refused.
// Parsed as it came first (JSON allows the usual blanks round it); only a body
// that does not parse is trimmed of every other blank and tried again.
export function parseJsonObject(buf) {
  let s = buf.toString('utf8');
  if (s.charCodeAt(0) === 0xfeff) s = s.slice(1);
  let v;
  try {
    v = JSON.parse(s);
  } catch {
    s = s.trim();
    if (s === '') return {};
    try {
      v = JSON.parse(s);
    } catch {
      throw new HttpError(400, 'body is not JSON');
    }
  }
  if (v === null || typeof v !== 'object' || Array.isArray(v)) throw new HttpError(400, 'body must be a JSON object');
  return v;
}

// The account store the settings name: PostgreSQL when DATABASE_URL is set
// (never SQLite instead when it cannot be reached), else SQLite in DATA_DIR.
export async function openConfiguredStore(config, log) {
  if (config.DATABASE_URL) {
    if (!isPostgresUrl(config.DATABASE_URL)) throw new Error('DATABASE_URL must be a postgres:// address');
    return openPgStore({ url: config.DATABASE_URL, dataDir: config.DATA_DIR, accountKeySetting: config.ACCOUNT_KEY,
      poolSize: config.DATABASE_POOL_SIZE, log });
  }
  return openStore(config.DATA_DIR, config.ACCOUNT_KEY, log);
}

export async function createApp(config, log) {
  const store = await openConfiguredStore(config, log);
  let shared = inProcess;
  try {
    if (config.REDIS_URL) shared = await connectShared(config.REDIS_URL, config.REDIS_PREFIX, log);
  } catch (e) {
    await store.close();
    throw e;
  }
  const files = new FileServer(config.FILES_DIR, config.DB_FILE, log);
  const codes = loadCodeTables(config.CODES_FILE);
  const { routes, documentLimits } = createRoutes({ config, store, files, codes, log, shared });
  const limiter = (rate, burst, name) => Object.assign(new RateLimiter(rate, burst), { name });
  const clientLimiter = limiter(config.CLIENT_RATE_LIMIT_RPS, config.CLIENT_RATE_LIMIT_BURST, 'client');
  const sourceLimiter = limiter(config.RATE_LIMIT_RPS, config.RATE_LIMIT_BURST, 'source');
  const globalLimiter = limiter(config.GLOBAL_RATE_LIMIT_RPS, config.GLOBAL_RATE_LIMIT_BURST, 'global');
  const project = config.PROJECT_NAME.toLowerCase();
  const maintenance = setInterval(async () => {
    try {
      for (const l of [clientLimiter, sourceLimiter, globalLimiter]) l.prune();
      await store.maintain(config.RESTORE_FORGET_SECONDS);
    } catch (e) {
      log.error('maintenance failed', { error: e.message });
    }
  }, 60000);
  maintenance.unref();

  function sourceOf(req) {
    const peer = req.socket.remoteAddress ?? '';
    if (config.TRUST_PROXY && isLoopback(peer)) {
      const fwd = String(req.headers['x-forwarded-for'] ?? '').split(',').map((s) => s.trim()).filter(Boolean);
      if (fwd.length) return fwd[fwd.length - 1];
    }
    return peer;
  }

  // A text answer goes out as a string: node then puts the head and the body in
  // one socket write, where a buffer body costs a second one.
  function send(res, status, type, body, extraHeaders = {}) {
    if (res.headersSent) return;
    const data = Buffer.isBuffer(body) ? body : String(body);
    res.writeHead(status, { 'Content-Type': type, 'Content-Length': Buffer.byteLength(data), 'Cache-Control': 'no-store', ...extraHeaders });
    res.end(data);
  }

  function serveFile(req, res, segs, query, info) {
    if (segs.length === 1) {
      const entry = files.readListed(segs[0]);
      if (!entry) throw new HttpError(404, 'no such file');
      info.route = query.time !== undefined ? 'file_stamp' : 'file';
      info.file = segs[0];
      if (query.time !== undefined) send(res, 200, 'text/plain; charset=utf-8', entry.stamp);
      else send(res, 200, 'text/plain; charset=utf-8', entry.bytes);
      return;
    }
    if (segs.length === 2 && segs[0].toLowerCase() === 'textures') {
      info.route = 'picture';
      const file = files.picturePath(segs[1]);
      if (!file) throw new HttpError(404, 'no such picture');
      info.file = segs[1];
      const size = fs.statSync(file).size;
      files.checkTerrain(segs[1], size);
      const type = /\.png$/i.test(file) ? 'image/png' : 'image/jpeg';
      res.writeHead(200, { 'Content-Type': type, 'Content-Length': size, 'Cache-Control': 'no-cache' });
      const stream = fs.createReadStream(file);
      stream.on('error', (e) => {
        log.error('picture read failed', { file: segs[1], error: e.message });
        res.destroy();
      });
      stream.pipe(res);
      return;
    }
    throw new HttpError(404, 'no such file');
  }

  async function dispatch(req, res, secure, info) {
    const target = parseTarget(req.url ?? '/');
    const segs = target.segments;
    if (segs.length === 1 && segs[0] === 'healthz' && req.method === 'GET') {
      info.route = 'healthz';
      const ok = await store.healthy();
      send(res, ok ? 200 : 503, 'application/json', JSON.stringify({ status: ok ? 'ok' : 'store unavailable', uptime_s: Math.round(process.uptime()) }));
      return;
    }
    if (segs.length < 3 || segs[0] !== 'api' || segs[1].toLowerCase() !== project) throw new HttpError(404, 'not found');
    const name = segs[2].toLowerCase();
    const rest = segs.slice(3);
    const route = Object.prototype.hasOwnProperty.call(routes, name) ? routes[name] : undefined;
    // Known routes are logged by name only: their paths hold ids and codes.
    if (route || name === 'files') info.route = name;
    // A client is the account the path names, else the packet's request key;
    // a request with neither counts for its source and the server only.
    const requestKey = requestKeyOf(req.headers[REQUEST_KEY_HEADER]);
    const named = rest.find((seg) => /^[0-9a-fA-F]{24}$/.test(seg))?.toLowerCase() ?? requestKey;
    const levels = [[clientLimiter, named && `${info.source}|${named}`], [sourceLimiter, info.source], [globalLimiter, '']];
    if (!await shared.allow(levels)) throw new HttpError(429, 'too many requests');
    if (typeof target.query.p !== 'string' || !sameText(target.query.p, config.ACCESS_PARAM)) throw new HttpError(403, 'forbidden');

    if (name === 'files') {
      if (req.method !== 'GET') throw new HttpError(405, 'method not allowed');
      serveFile(req, res, rest, target.query, info);
      return;
    }
    if (!route) throw new HttpError(404, 'not found');
    const handling = Object.prototype.hasOwnProperty.call(route, req.method) ? route[req.method] : undefined;
    if (!handling) throw new HttpError(405, 'method not allowed');
    if (rest.length < handling.segments[0] || rest.length > handling.segments[1]) throw new HttpError(404, 'not found');
    if (handling.account && !plainAccountAllowed(config, secure, req.socket.remoteAddress)) throw new HttpError(403, 'use HTTPS');
    let rawBody = Buffer.alloc(0);
    if (req.method === 'PUT') {
      rawBody = await readBody(req, config.MAX_BODY_BYTES);
      if (rawBody === undefined) {
        info.close = true;
        throw new HttpError(413, 'body too large');
      }
    }
    const body = req.method === 'PUT' ? parseJsonObject(rawBody) : {};
    const result = await handling.handler({ segs: rest, query: target.query, body, source: info.source, requestKey });
    info.answer = result.body.length <= 8 ? result.body : undefined;
    send(res, result.status, result.type, result.body);
  }

  async function handle(req, res, secure) {
    const started = process.hrtime.bigint();
    const info = { route: undefined, source: sourceOf(req) };
    try {
      await dispatch(req, res, secure, info);
    } catch (e) {
      if (e instanceof HttpError) {
        send(res, e.status, 'text/plain; charset=utf-8', e.message, info.close ? { Connection: 'close' } : {});
      } else {
        // Our own fault: a 5xx, never an answer the game would act on.
        log.error('request failed', { route: info.route, error: sanitiseForLog(e.message, 300), stack: e.stack?.split('\n').slice(0, 4).join(' | ') });
        send(res, 500, 'text/plain; charset=utf-8', 'server error');
      }
    }
    const ms = Number(process.hrtime.bigint() - started) / 1e6;
    const entry = { method: req.method, route: info.route ?? 'unknown', status: res.statusCode, ms: Math.round(ms * 100) / 100, tls: secure };
    if (info.file) entry.file = info.file;
    if (info.answer && /^(none|locked|ok)$/.test(info.answer)) entry.answer = info.answer;
    if (!info.route) entry.path = redactRawPath(req.url ?? '');
    log.info('request', entry);
    if (info.close) {
      if (res.writableFinished) req.socket.destroy();
      else res.on('finish', () => req.socket.destroy());
    }
  }

  return {
    store,
    shared,
    handle,
    documentLimits,
    async close() {
      clearInterval(maintenance);
      await shared.close();
      await store.close();
    },
  };
}

function listen(server, port, host) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      server.off('error', reject);
      resolve(server.address());
    });
  });
}

// Node's own cap drops every new connection once the listener is full, and it
// checks its time-outs only every 30 s, so silent or half-sent requests could
// fill it for good. Here a connection must deliver a whole request within
// REQUEST_TIMEOUT_SECONDS (checked every second), and a new connection over the
// cap (of the listener, or of its source) closes the oldest connection of that
// scope that has no request in flight; only when every one is busy is the new
// one refused.
export const serverOptions = (config) => ({
  requestTimeout: config.REQUEST_TIMEOUT_SECONDS * 1000,
  headersTimeout: config.REQUEST_TIMEOUT_SECONDS * 1000,
  connectionsCheckingInterval: Math.min(1000, Math.max(100, config.REQUEST_TIMEOUT_SECONDS * 500)),
  keepAliveTimeout: 5000,
});

function harden(server, config, log) {
  server.keepAliveTimeout = 5000;
  // A client may close its sending side right after its request; the answer,
  // which may wait on the store or on Redis, still goes out before the close.
  server.httpAllowHalfOpen = true;
  server.on('clientError', (err, socket) => {
    log.debug('bad request line', { error: err.code });
    // Closed for good once the answer is out: a peer that never reads nor
    // closes must not keep a half-closed socket here.
    if (socket.writable && !socket.destroyed) {
      const status = err.code === 'ERR_HTTP_REQUEST_TIMEOUT' ? '408 Request Timeout' : '400 Bad Request';
      socket.end(`HTTP/1.1 ${status}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`, () => socket.destroy());
    } else socket.destroy();
  });
  capConnections(server, config, log);
}

function capConnections(server, config, log) {
  const open = new Set();          // oldest first
  const bySource = new Map();      // source -> Set of its sockets, oldest first
  const busy = new WeakMap();      // socket -> requests in flight
  // Behind a trusted local proxy every connection comes from the proxy.
  const perSource = (peer) => !(config.TRUST_PROXY && isLoopback(peer));
  const evictIdle = (sockets) => {
    for (const s of sockets) {
      // A socket destroyed in this tick is still listed until its close event.
      if (!busy.get(s) && !s.destroyed) {
        s.destroy();
        return true;
      }
    }
    return false;
  };
  server.on('connection', (socket) => {
    const peer = socket.remoteAddress ?? '';
    let group;
    if (perSource(peer)) {
      group = bySource.get(peer);
      if (!group) bySource.set(peer, (group = new Set()));
      if (group.size >= config.MAX_CONNECTIONS_PER_SOURCE && !evictIdle(group)) {
        log.warn('connection refused', { reason: 'source at its cap' });
        socket.destroy();
        return;
      }
    }
    if (open.size >= config.MAX_CONNECTIONS && !evictIdle(open)) {
      log.warn('connection refused', { reason: 'listener at its cap' });
      socket.destroy();
      if (group && group.size === 0) bySource.delete(peer);
      return;
    }
    open.add(socket);
    group?.add(socket);
    socket.on('close', () => {
      open.delete(socket);
      if (group) {
        group.delete(socket);
        if (group.size === 0 && bySource.get(peer) === group) bySource.delete(peer);
      }
    });
  });
  // A WebSocket (realtime matches) holds its connection for the whole match:
  // never the idle one a newcomer may push out.
  server.on('upgrade', (req, socket) => {
    const tcp = open.has(socket) ? socket : socket._parent;
    if (tcp) busy.set(tcp, 1);
  });
  server.on('request', (req, res) => {
    // Over TLS the request's socket wraps the connection's.
    const socket = open.has(req.socket) ? req.socket : req.socket._parent;
    if (!socket) return;
    busy.set(socket, (busy.get(socket) ?? 0) + 1);
    res.on('close', () => busy.set(socket, busy.get(socket) - 1));
  });
}

const urlOf = (scheme, addr) => `${scheme}://${addr.family === 'IPv6' ? `[${addr.address}]` : addr.address}:${addr.port}`;

// Starts the server. options.config overrides settings (tests pass PORT: 0 for
// a free port and TLS_PORT: 'auto' for a free TLS port); options.logger replaces the log.
export async function start(options = {}) {
  const config = loadConfig({ env: options.env ?? process.env, argv: options.argv ?? [], overrides: options.config ?? {} });
  const log = options.logger ?? createLogger(config.LOG_LEVEL);
  const app = await createApp(config, log);
  const servers = [];
  const sockets = new Set();
  const track = (server) => server.on('connection', (s) => {
    sockets.add(s);
    s.on('close', () => sockets.delete(s));
  });
  const result = { config, app, log };
  try {
    // Realtime matches on the same listeners, at socket.io's default path.
    result.realtime = await createRealtime({ config, log, limits: app.documentLimits });
    const plain = http.createServer(serverOptions(config), (req, res) => app.handle(req, res, false));
    harden(plain, config, log);
    track(plain);
    result.realtime.attach(plain);
    const addr = await listen(plain, config.PORT, config.HOST);
    servers.push(plain);
    result.httpServer = plain;
    result.http = { host: addr.address, port: addr.port, url: urlOf('http', addr) };
    log.notice('listening', { url: result.http.url, project: config.PROJECT_NAME, store: app.store.kind,
      shared: config.REDIS_URL ? 'redis' : 'process', data: config.DATA_DIR, files: config.FILES_DIR });
    if (config.tlsEnabled) {
      const secure = https.createServer({ ...serverOptions(config), key: fs.readFileSync(config.TLS_KEY), cert: fs.readFileSync(config.TLS_CERT) },
        (req, res) => app.handle(req, res, true));
      harden(secure, config, log);
      track(secure);
      result.realtime.attach(secure);
      const taddr = await listen(secure, config.TLS_PORT === 'auto' ? 0 : config.TLS_PORT, config.HOST);
      servers.push(secure);
      result.httpsServer = secure;
      result.https = { host: taddr.address, port: taddr.port, url: urlOf('https', taddr) };
      log.notice('listening', { url: result.https.url, tls: true });
    } else {
      log.info('TLS listener off', { reason: config.TLS_PORT === 0 ? 'TLS_PORT=0' : 'TLS_KEY and TLS_CERT not set' });
    }
  } catch (e) {
    for (const s of servers) s.close();
    await result.realtime?.close();
    await app.close();
    throw e;
  }

  let closing;
  result.close = (graceMs = config.STOP_GRACE_SECONDS * 1000) => {
    closing ??= (async () => {
      await result.realtime.close();
      const closed = Promise.all(servers.map((s) => new Promise((r) => s.close(() => r()))));
      for (const s of servers) s.closeIdleConnections?.();
      const timer = setTimeout(() => { for (const s of sockets) s.destroy(); }, graceMs);
      await closed;
      clearTimeout(timer);
      await app.close();
      log.notice('stopped', {});
    })();
    return closing;
  };
  return result;
}
