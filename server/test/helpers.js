// Shared test fixture: a served-files folder, a fresh data folder and a server
// on a free loopback port, plus a small HTTP client that sends targets as given.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { start } from '../src/server.js';
import { createDatabase } from '../scripts/services.js';

export const serverRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
export const repoCodes = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'data', 'codes.json');
export const PROJECT = 'Skylance';
export const P = 'test-access';

// A "Game Constants" row: column 6 MaxInviteCount, column 7 InviteRedeemGold.
export function databaseText({ maxInvites = 3, inviteGold = 750 } = {}) {
  const constants = ['tg', 'tgs', 'ig', 'none', '0', 'chan', maxInvites, inviteGold, 86400, 5, 200, 5, 0.5, 10, 3, 600, 100, 1, 1, 1, 1, 1, 0, 1000];
  return ['#Game Info', 'Name,Bundle,Min,Rec,Rel,D1,D2', 'Skylance,org.skylance,1,1,1,false,false',
    '#Game Constants', 'titles', constants.join(','), ''].join('\n');
}

export function makeFixture(dbOptions) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'skylance-server-test-'));
  const files = path.join(root, 'files');
  fs.mkdirSync(path.join(files, 'Textures'), { recursive: true });
  fs.writeFileSync(path.join(files, 'commondb.dat'), databaseText(dbOptions));
  fs.writeFileSync(path.join(files, 'Dicen.txt'), '[]\n[]\n[]\n[]\n[]');
  fs.writeFileSync(path.join(files, 'Career.txt'), 'Missions$one');
  fs.writeFileSync(path.join(files, 'codes.json'), fs.readFileSync(repoCodes));
  fs.writeFileSync(path.join(root, 'secret.txt'), 'outside the served folder');
  const jpeg = Buffer.concat([Buffer.from([0xff, 0xd8, 0xff, 0xe0]), Buffer.alloc(600000, 7)]);
  fs.writeFileSync(path.join(files, 'Textures', 'Lv2-0x0.jpg'), jpeg);
  fs.symlinkSync(path.join(root, 'secret.txt'), path.join(files, 'Textures', 'escape.jpg'));
  return { root, files, data: path.join(root, 'data'), jpeg };
}

// The back end the suites run on: SQLite in the fixture's data folder, or,
// when test/with-services.js started them, a fresh PostgreSQL database and a
// key prefix of its own on the shared test Redis.
export const onPostgres = Boolean(process.env.SKYLANCE_TEST_POSTGRES);
let databases = 0;
export async function backendConfig() {
  if (!onPostgres) return {};
  const name = `t${process.pid}_${++databases}_${Date.now() % 100000}`;
  return {
    DATABASE_URL: await createDatabase(process.env.SKYLANCE_TEST_POSTGRES, name),
    REDIS_URL: process.env.SKYLANCE_TEST_REDIS ?? '',
    REDIS_PREFIX: `${name}:`,
  };
}

// options: db (constants of the served database), logger (a createLogger result).
export async function startServer(config = {}, { db, logger } = {}) {
  const fx = makeFixture(db);
  const backend = await backendConfig();
  const server = await start({
    env: {},
    logger,
    config: {
      HOST: '127.0.0.1', PORT: 0, TLS_PORT: 0, DATA_DIR: fx.data, FILES_DIR: fx.files, CODES_FILE: repoCodes,
      PROJECT_NAME: PROJECT, ACCESS_PARAM: P, LOG_LEVEL: 'silent', RATE_LIMIT_RPS: 0, ACCOUNTS_PER_MINUTE: 100000, ...backend, ...config,
    },
  });
  const base = server.http;
  return {
    server,
    fx,
    store: server.app.store,
    api: (route, extra = '') => `/api/${PROJECT}/${route}?p=${P}${extra}`,
    request: (method, target, options) => request(base.port, method, target, options),
    // Makes every store call fail from now on, as a lost database would.
    async breakStore() {
      const store = server.app.store;
      if (store.kind === 'sqlite') store.db.close();
      else await store.close();
    },
    async stop() {
      await server.close(200);
      fs.rmSync(fx.root, { recursive: true, force: true });
    },
  };
}

// Sends `target` byte for byte. options: body (string/Buffer), chunked (bool), headers.
export function request(port, method, target, { body, chunked = false, headers = {} } = {}) {
  return new Promise((resolve, reject) => {
    const h = { ...headers };
    if (body !== undefined && !chunked) h['Content-Length'] = Buffer.byteLength(body);
    if (chunked) h['Transfer-Encoding'] = 'chunked';
    if (body !== undefined) h['Content-Type'] ??= 'application/json';
    const req = http.request({ host: '127.0.0.1', port, method, path: target, headers: h, agent: false }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => {
        const buf = Buffer.concat(chunks);
        resolve({ status: res.statusCode, headers: res.headers, buf, text: buf.toString('utf8') });
      });
    });
    req.on('error', reject);
    if (body !== undefined) {
      if (chunked) {
        // Several chunks, as a streaming client sends them.
        const b = Buffer.from(body);
        const mid = Math.floor(b.length / 2);
        req.write(b.subarray(0, mid));
        req.write(b.subarray(mid));
      } else req.write(body);
    }
    req.end();
  });
}

export const json = (res) => JSON.parse(res.text);

// Settles like `promise`, or rejects naming `what` once ms have passed: a lost
// answer fails its test with a reason instead of holding the run.
export function within(promise, ms, what) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: nothing within ${ms} ms`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

let pilots = 0;

// A full document as the game sends it at start-up (each with its own name, so
// two of them are never taken for a resend of one request).
export function fullDocument(overrides = {}) {
  return {
    client_old_id: -1, notif_id: '', name: `Pilot ${++pilots}`, avatar_no: 2, xp: 120, score: 35, wave: 3, gold: 1500,
    mm_score: 40, inv_cnt: 0, pack_flags: 0, inv_redeem: false, gift_code: '', fighter_id: 0,
    missile_slot_1: 0, missile_slot_2: 1, missile_slot_3: 2, reward_day: 1, reward_finish: 1700000000,
    energy_time: 1700000000, sw_spins: 2, missions_data: 'L1;'.repeat(16) + ';'.repeat(84),
    fighters_data: 'L1;L1;' + ';'.repeat(58), missiles_data: 'A20,U1;A10,U1;' + ';'.repeat(98), ...overrides,
  };
}

export async function newAccount(t, doc = fullDocument()) {
  const res = await t.request('PUT', t.api('client'), { body: JSON.stringify(doc) });
  if (res.status !== 200) throw new Error(`client: ${res.status} ${res.text}`);
  return json(res);
}

// A server in a process of its own (node src/index.js) with the fixture's files
// and the settings given; resolves once it listens. Its log lines are kept in
// `lines` (LOG_LEVEL warn unless set).
export function spawnServer(fx, settings = {}) {
  const env = {
    ...process.env, HOST: '127.0.0.1', PORT: '0', TLS_PORT: '0', DATA_DIR: fx.data, FILES_DIR: fx.files, CODES_FILE: repoCodes,
    PROJECT_NAME: PROJECT, ACCESS_PARAM: P, LOG_LEVEL: 'warn', RATE_LIMIT_RPS: '0', ACCOUNTS_PER_MINUTE: '100000', ...settings,
  };
  const child = spawn(process.execPath, ['src/index.js'], { cwd: serverRoot, env, stdio: ['ignore', 'pipe', 'pipe'] });
  const lines = [];
  let err = '';
  child.stderr.on('data', (d) => { err += d; });
  return new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      let nl;
      while ((nl = out.indexOf('\n')) >= 0) {
        const line = out.slice(0, nl);
        out = out.slice(nl + 1);
        lines.push(line);
        const m = /"msg":"listening","url":"http:\/\/127\.0\.0\.1:(\d+)"/.exec(line);
        if (m) {
          const port = Number(m[1]);
          resolve({
            child, lines, port,
            api: (route, extra = '') => `/api/${PROJECT}/${route}?p=${P}${extra}`,
            request: (method, target, options) => request(port, method, target, options),
            kill: (signal = 'SIGTERM') => new Promise((done) => {
              if (child.exitCode !== null || child.signalCode !== null) done();
              else {
                child.once('exit', () => done());
                child.kill(signal);
              }
            }),
          });
        }
      }
    });
    child.once('exit', (code) => reject(Object.assign(new Error(`server exited (${code}): ${err.slice(-600)}`), { code, stderr: err })));
  });
}
