import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import https from 'node:https';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';
import { io } from 'socket.io-client';
import { P, PROJECT, makeFixture, repoCodes, request, startServer } from './helpers.js';

const serverRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

function haveOpenssl() {
  try {
    execFileSync('openssl', ['version'], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

test('HTTPS listener with a certificate for 127.0.0.1 serves the same routes', { skip: !haveOpenssl() && 'no openssl' }, async () => {
  const fx = makeFixture();
  const key = path.join(fx.root, 'key.pem');
  const cert = path.join(fx.root, 'cert.pem');
  execFileSync('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
    '-keyout', key, '-out', cert, '-days', '1', '-subj', '/CN=127.0.0.1', '-addext', 'subjectAltName=IP:127.0.0.1'], { stdio: 'ignore' });
  const t = await startServer({ TLS_PORT: 'auto', TLS_KEY: key, TLS_CERT: cert });
  try {
    assert.ok(t.server.https, 'TLS listener started');
    const get = (target) => new Promise((resolve, reject) => {
      https.get({ host: '127.0.0.1', port: t.server.https.port, path: target, ca: fs.readFileSync(cert), agent: false }, (res) => {
        let body = '';
        res.on('data', (d) => { body += d; });
        res.on('end', () => resolve({ status: res.statusCode, text: body }));
      }).on('error', reject);
    });
    const ping = await get(t.api('ping'));
    assert.equal(ping.status, 200);
    assert.match(ping.text, /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/);
    assert.equal((await get(t.api(`client_id/${'0'.repeat(24)}`))).text, 'none');
    assert.equal((await get(`/api/${PROJECT}/ping?p=nope`)).status, 403);
    // The match server answers on the same TLS listener.
    const socket = io(t.server.https.url, { transports: ['websocket'], reconnection: false, forceNew: true, ca: fs.readFileSync(cert) });
    try {
      assert.deepEqual(await new Promise((resolve, reject) => {
        socket.once('connected', resolve);
        socket.once('connect_error', reject);
      }), { match: '' });
    } finally {
      socket.close();
    }
  } finally {
    await t.stop();
    fs.rmSync(fx.root, { recursive: true, force: true });
  }
});

test('npm start: prints the address, serves, and stops cleanly on SIGTERM with a connection open', async () => {
  const fx = makeFixture();
  const child = spawn(process.execPath, ['src/index.js', '--port=0', '--tls-port=0'], {
    cwd: serverRoot,
    env: { ...process.env, DATA_DIR: fx.data, FILES_DIR: fx.files, CODES_FILE: repoCodes, PROJECT_NAME: PROJECT, ACCESS_PARAM: P },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  try {
    const url = await new Promise((resolve, reject) => {
      let out = '';
      child.stdout.on('data', (d) => {
        out += d;
        const m = /"msg":"listening","url":"(http:\/\/127\.0\.0\.1:\d+)"/.exec(out);
        if (m) resolve(m[1]);
      });
      child.on('exit', (code) => reject(new Error(`exited ${code}: ${out}`)));
    });
    const port = Number(new URL(url).port);
    assert.equal((await request(port, 'GET', `/api/${PROJECT}/ping?p=${P}`)).status, 200);
    // An idle keep-alive connection must not hold the shutdown.
    const http = await import('node:http');
    const agent = new http.Agent({ keepAlive: true });
    await new Promise((resolve) => http.get({ host: '127.0.0.1', port, path: '/healthz', agent }, (r) => { r.resume(); r.on('end', resolve); }));
    const started = Date.now();
    const code = await new Promise((resolve) => {
      child.on('exit', (c) => resolve(c));
      child.kill('SIGTERM');
    });
    assert.equal(code, 0);
    assert.ok(Date.now() - started < 4000);
    agent.destroy();
    assert.ok(fs.existsSync(path.join(fx.data, 'skylance.sqlite')));
  } finally {
    if (child.exitCode === null) child.kill('SIGKILL');
    fs.rmSync(fx.root, { recursive: true, force: true });
  }
});

// How `npm start` is run here: the npm that runs the tests, else the one on PATH.
const npmStart = (args) => (process.env.npm_execpath
  ? [process.execPath, [process.env.npm_execpath, 'start', '--silent', '--', ...args]]
  : ['npm', ['start', '--silent', '--', ...args]]);

const portFree = (port) => new Promise((resolve) => {
  const sock = net.connect(port, '127.0.0.1');
  sock.on('connect', () => { sock.destroy(); resolve(false); });
  sock.on('error', (e) => resolve(e.code === 'ECONNREFUSED'));
});

test('a stop signal closes the port and exits 0 however the server was started, a half-sent request cut off', async () => {
  // [how it is started, signal]
  const cases = [
    [npmStart(['--port=0', '--tls-port=0']), 'SIGTERM'],
    [npmStart(['--port=0', '--tls-port=0']), 'SIGINT'],
    [[process.execPath, ['src/index.js', '--port=0', '--tls-port=0']], 'SIGINT'],
  ];
  for (const [[command, args], signal] of cases) {
    const fx = makeFixture();
    const child = spawn(command, args, {
      cwd: serverRoot,
      env: { ...process.env, DATA_DIR: fx.data, FILES_DIR: fx.files, CODES_FILE: repoCodes, PROJECT_NAME: PROJECT, ACCESS_PARAM: P,
        STOP_GRACE_SECONDS: '1', REQUEST_TIMEOUT_SECONDS: '30' },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    const what = `${path.basename(args[0])} ${signal}`;
    let held;
    try {
      const exited = new Promise((resolve) => child.on('exit', (code, sig) => resolve({ code, sig })));
      const port = await new Promise((resolve, reject) => {
        let out = '';
        child.stdout.on('data', (d) => {
          out += d;
          const m = /"msg":"listening","url":"http:\/\/127\.0\.0\.1:(\d+)"/.exec(out);
          if (m) resolve(Number(m[1]));
        });
        child.on('exit', (code) => reject(new Error(`exited ${code}: ${out}`)));
      });
      // A request whose body never ends is in flight when the signal comes.
      held = net.connect(port, '127.0.0.1');
      held.on('error', () => {});
      await new Promise((resolve) => held.on('connect', resolve));
      held.write(`PUT /api/${PROJECT}/client?p=${P} HTTP/1.1\r\nHost: x\r\nContent-Length: 500\r\n\r\n{"name":`);
      assert.equal((await request(port, 'GET', `/api/${PROJECT}/ping?p=${P}`)).status, 200);
      child.kill(signal);
      assert.deepEqual(await exited, { code: 0, sig: null }, what);
      assert.equal(await portFree(port), true, `${what}: nothing listens after the stop`);
    } finally {
      held?.destroy();
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
      fs.rmSync(fx.root, { recursive: true, force: true });
    }
  }
});

test('a store from a newer server version is refused, an existing store is reopened with its accounts', async () => {
  const t = await startServer();
  const acc = JSON.parse((await t.request('PUT', t.api('client'), { body: '{"name":"Keep"}' })).text);
  const dataDir = t.server.config.DATA_DIR;
  const config = { ...t.server.config };
  await t.server.close(100);
  const { start } = await import('../src/server.js');
  const again = await start({ env: {}, config: { ...config, PORT: 0 } });
  try {
    const res = await request(again.http.port, 'GET', `/api/${PROJECT}/client_id/${acc.client_id}?p=${P}`);
    assert.equal(JSON.parse(res.text).name, 'Keep');
    await again.app.store.sql("INSERT INTO schema_migrations (version, name, applied_at) VALUES (999, 'future', 0)");
  } finally {
    await again.close(100);
  }
  await assert.rejects(start({ env: {}, config: { ...config, PORT: 0 } }), /newer than this server/);
  fs.rmSync(path.dirname(dataDir), { recursive: true, force: true });
});

// Processes started together on a fresh data folder (a cluster's first start)
// race to make its key: each must read a whole key, and all the same one.
test('processes making the account key at once all read one whole key', async () => {
  const store = new URL('../src/store.js', import.meta.url).href;
  // Each child waits for one moment shared by all, so their attempts overlap.
  const script = `import(${JSON.stringify(store)}).then((m) => {
    while (Date.now() < Number(process.argv[2]));
    process.stdout.write(m.accountKey(process.argv[1], '').toString('hex'));
  })`;
  for (let round = 0; round < 6; ++round) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'skylance-key-race-'));
    try {
      const at = String(Date.now() + 700);
      const keys = await Promise.all(Array.from({ length: 8 }, () => new Promise((resolve, reject) => {
        const child = spawn(process.execPath, ['-e', script, dir, at], { stdio: ['ignore', 'pipe', 'pipe'] });
        let out = '';
        let err = '';
        child.stdout.on('data', (d) => { out += d; });
        child.stderr.on('data', (d) => { err += d; });
        child.on('exit', (code) => (code === 0 ? resolve(out) : reject(new Error(`exit ${code}: ${err}`))));
      })));
      assert.match(keys[0], /^[0-9a-f]{64}$/);
      assert.deepEqual(new Set(keys), new Set([keys[0]]), `round ${round}`);
      assert.deepEqual(fs.readdirSync(dir), ['account.key'], 'no temporary file is left');
      assert.equal(fs.statSync(path.join(dir, 'account.key')).mode & 0o777, 0o600);
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  }
});
