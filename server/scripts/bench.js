// Throughput of profile updates (PUT client_id/{id}) with wrk on loopback, in
// one run: a bare node HTTP server answering "ok" against one server process
// on SQLite, then one process on PostgreSQL (with Redis for the limits)
// against two. Not part of the tests.
//   node scripts/bench.js [seconds=10]      (needs wrk, postgresql, redis-server)
import { execFile, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { createDatabase, freePort, startPostgres, startRedis } from './services.js';

const serverRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const seconds = Number(process.argv[2] ?? 10);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'skylance-bench-'));
fs.chmodSync(work, 0o755);
const children = [];
const P = 'bench';

function startNode(args, env) {
  const child = spawn(process.execPath, args, { cwd: serverRoot, env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'inherit'] });
  children.push(child);
  child.stdout.resume();
  return child;
}

async function waitPort(port) {
  for (let i = 0; i < 100; ++i) {
    try {
      await fetch(`http://127.0.0.1:${port}/healthz`);
      return;
    } catch {
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  throw new Error(`nothing answers on ${port}`);
}

const limitsOff = { RATE_LIMIT_RPS: '0', CLIENT_RATE_LIMIT_RPS: '100000', CLIENT_RATE_LIMIT_BURST: '100000',
  GLOBAL_RATE_LIMIT_RPS: '1000000', GLOBAL_RATE_LIMIT_BURST: '1000000', ACCOUNTS_PER_MINUTE: '100000' };

async function server(extra) {
  const port = await freePort();
  startNode(['src/index.js'], { HOST: '127.0.0.1', PORT: String(port), TLS_PORT: '0', ACCESS_PARAM: P, LOG_LEVEL: 'info', ...limitsOff, ...extra });
  await waitPort(port);
  return port;
}

async function accounts(port, n = 200) {
  const ids = [];
  for (let i = 0; i < n; ++i) {
    const r = await fetch(`http://127.0.0.1:${port}/api/skylance/client?p=${P}`, { method: 'PUT', body: JSON.stringify({ name: `Bench ${i}`, gold: 1, mm_score: i % 100 }) });
    ids.push((await r.json()).client_id);
  }
  return ids;
}

function script(ids) {
  const file = path.join(work, `update-${Math.random().toString(36).slice(2)}.lua`);
  fs.writeFileSync(file, `ids = {${ids.map((id) => `"${id}"`).join(',')}}
local n = 0
request = function()
  n = n + 1
  local body = string.format('{"gold":%d,"score":%d,"wave":%d,"missiles_data":"A%d,U1;A10,U1;%s"}', 1000 + n, n % 50, n % 30, n % 500, string.rep(";", 98))
  return wrk.format("PUT", "/api/skylance/client_id/" .. ids[(n % #ids) + 1] .. "?p=${P}", { ["Content-Type"] = "application/json" }, body)
end
done = function(summary, latency)
  io.write(string.format("RESULT %.1f %.3f %d\\n", summary.requests / (summary.duration / 1e6), latency:percentile(99) / 1000,
    summary.errors.status + summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.timeout))
end
`);
  return file;
}

function wrk(port, lua, threads, connections) {
  return new Promise((resolve, reject) => {
    execFile('wrk', [`-t${threads}`, `-c${connections}`, `-d${seconds}s`, '--latency', '-s', lua, `http://127.0.0.1:${port}`], (e, out) => {
      if (e) return reject(e);
      const m = /RESULT (\S+) (\S+) (\d+)/.exec(out);
      resolve({ rps: Number(m[1]), p99: Number(m[2]), errors: Number(m[3]) });
    });
  });
}

// Two wrk at once (2 threads, 20 connections each), their sums.
async function pairLoad(ports, lua) {
  const r = await Promise.all([wrk(ports[0], lua, 2, 20), wrk(ports[1], lua, 2, 20)]);
  return { rps: r[0].rps + r[1].rps, p99: Math.max(r[0].p99, r[1].p99), errors: r[0].errors + r[1].errors };
}

const fmt = (r) => `${Math.round(r.rps)} req/s, p99 ${r.p99.toFixed(2)} ms, errors ${r.errors}`;
let pg;
let redis;
try {
  const barePort = await freePort();
  startNode(['-e', `require('http').createServer((q, s) => { q.resume(); q.on('end', () => { s.writeHead(200, { 'Content-Type': 'text/plain' }); s.end('ok'); }); }).listen(${barePort}, '127.0.0.1')`], {});
  const sqlitePort = await server({ DATA_DIR: path.join(work, 'sqlite') });
  const lua = script(await accounts(sqlitePort));
  await new Promise((r) => setTimeout(r, 500));
  const bare = await wrk(barePort, lua, 4, 40);
  const sqlite = await wrk(sqlitePort, lua, 4, 40);
  console.log(`bare node "ok":        ${fmt(bare)}`);
  console.log(`one process, SQLite:   ${fmt(sqlite)}  (${(sqlite.rps / bare.rps).toFixed(2)} of bare)`);

  [pg, redis] = await Promise.all([startPostgres(work), startRedis(work)]);
  const url = await createDatabase(pg.url, 'bench');
  const shared = { DATABASE_URL: url, REDIS_URL: redis.url, ACCOUNT_KEY: 'cd'.repeat(32), DATA_DIR: path.join(work, 'pgdata') };
  const a = await server(shared);
  const b = await server(shared);
  const pgLua = script(await accounts(a));
  const one = await pairLoad([a, a], pgLua);
  const two = await pairLoad([a, b], pgLua);
  console.log(`one process, PostgreSQL: ${fmt(one)}  (${(one.rps / sqlite.rps).toFixed(2)} of SQLite)`);
  console.log(`two processes, PostgreSQL: ${fmt(two)}  (${(two.rps / one.rps).toFixed(2)} of one)`);
} finally {
  for (const c of children) c.kill('SIGTERM');
  await new Promise((r) => setTimeout(r, 500));
  await Promise.all([pg?.stop(), redis?.stop()]);
  fs.rmSync(work, { recursive: true, force: true });
}
