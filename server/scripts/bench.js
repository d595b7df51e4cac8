// Throughput of profile updates (PUT client_id/{id}) with wrk on loopback, every
// figure in one run: a bare node HTTP server answering "ok" as the yardstick,
// one server process on SQLite flat out and paced, then one process on
// PostgreSQL (with Redis for the limits) against two. Each figure is measured
// ROUNDS times, interleaved, and the medians are printed with the load average,
// because a shared machine's load moves between and during runs. Not part of
// the tests.
//   node scripts/bench.js [seconds=10] [rounds=3]   (needs wrk, postgresql, redis-server)
//   BENCH_ONLY=sqlite: skip the PostgreSQL figures.  PACED_RATE (5000): requests/s of the paced run.
//   BENCH_WARMUP (3): seconds of the same load on every server before the first round, so none is
//   measured while its code is still being compiled or its caches are cold.
import { execFile, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { createDatabase, freePort, startPostgres, startRedis } from './services.js';

const serverRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const seconds = Number(process.argv[2] ?? 10);
const rounds = Math.max(1, Number(process.argv[3] ?? 3));
const pacedRate = Number(process.env.PACED_RATE ?? 5000);
const warmup = Number(process.env.BENCH_WARMUP ?? 3);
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

// The request log stays at info, as an operator runs it, into a pipe that is read.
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

// The update a client sends after a mission. Each wrk thread has its own share
// of the accounts, and with 40 connections on 200 accounts no account has two
// updates in flight at once, as with the game (one packet in flight per
// client); otherwise PostgreSQL would measure its row-lock waits. With a rate, each wrk thread
// keeps a schedule of its share of the rate on the monotonic clock and every
// connection waits for its next slot (p99 is then measured from each send).
function script(ids, rate = 0, threads = 4) {
  const file = path.join(work, `update-${Math.random().toString(36).slice(2)}.lua`);
  const pacing = rate > 0 ? `
local ffi = require("ffi")
ffi.cdef[[ typedef struct { long tv_sec; long tv_nsec; } bench_ts; int clock_gettime(int, bench_ts *); ]]
local ts = ffi.new("bench_ts")
local function ms() ffi.C.clock_gettime(1, ts); return tonumber(ts.tv_sec) * 1000 + tonumber(ts.tv_nsec) / 1e6 end
local interval = ${threads} * 1000 / ${rate}
local slot = nil
delay = function()
  local t = ms()
  slot = math.max((slot or t) + interval, t - 5 * interval)
  return math.max(0, math.floor(slot - t + 0.5))
end
` : '';
  fs.writeFileSync(file, `ids = {${ids.map((id) => `"${id}"`).join(',')}}
local threads = 0
setup = function(thread)
  thread:set("part", threads)
  threads = threads + 1
end
local share = math.floor(#ids / ${threads})
local n = 0
request = function()
  n = n + 1
  local body = string.format('{"gold":%d,"score":%d,"wave":%d,"missiles_data":"A%d,U1;A10,U1;%s"}', 1000 + n, n % 50, n % 30, n % 500, string.rep(";", 98))
  return wrk.format("PUT", "/api/skylance/client_id/" .. ids[part * share + (n % share) + 1] .. "?p=${P}", { ["Content-Type"] = "application/json" }, body)
end
${pacing}
done = function(summary, latency)
  io.write(string.format("RESULT %.1f %.3f %d\\n", summary.requests / (summary.duration / 1e6), latency:percentile(99) / 1000,
    summary.errors.status + summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.timeout))
end
`);
  return file;
}

function wrk(port, lua, threads, connections, duration = seconds) {
  return new Promise((resolve, reject) => {
    execFile('wrk', [`-t${threads}`, `-c${connections}`, `-d${duration}s`, '--latency', '-s', lua, `http://127.0.0.1:${port}`], (e, out) => {
      if (e) return reject(e);
      const m = /RESULT (\S+) (\S+) (\d+)/.exec(out);
      resolve({ rps: Number(m[1]), p99: Number(m[2]), errors: Number(m[3]) });
    });
  });
}

// Two wrk at once (2 threads, 20 connections each, each on half the accounts), their sums.
async function pairLoad(ports, luas) {
  const r = await Promise.all([wrk(ports[0], luas[0], 2, 20), wrk(ports[1], luas[1], 2, 20)]);
  return { rps: r[0].rps + r[1].rps, p99: Math.max(r[0].p99, r[1].p99), errors: r[0].errors + r[1].errors };
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const load = () => os.loadavg().map((l) => l.toFixed(1)).join(' ');
const fmt = (r) => `${String(Math.round(r.rps)).padStart(6)} req/s  p99 ${r.p99.toFixed(2).padStart(6)} ms  errors ${r.errors}`;

// name -> results of every round; ratios are taken per round (same moment) and their median reported.
const results = new Map();
const ratios = new Map();
async function measure(name, run) {
  const r = await run();
  if (!results.has(name)) results.set(name, []);
  results.get(name).push(r);
  console.log(`  ${name.padEnd(28)} ${fmt(r)}   load ${load()}`);
  return r;
}
const ratio = (name, value) => {
  if (!ratios.has(name)) ratios.set(name, []);
  ratios.get(name).push(value);
};

let pg;
let redis;
try {
  console.log(`bench: ${rounds} rounds of ${seconds} s, ${os.cpus().length} cores, load ${load()} (1, 5, 15 min)`);
  const barePort = await freePort();
  startNode(['-e', `require('http').createServer((q, s) => { q.resume(); q.on('end', () => { s.writeHead(200, { 'Content-Type': 'text/plain' }); s.end('ok'); }); }).listen(${barePort}, '127.0.0.1')`], {});
  const sqlitePort = await server({ DATA_DIR: path.join(work, 'sqlite') });
  const ids = await accounts(sqlitePort);
  const lua = script(ids);
  const pacedLua = script(ids, pacedRate);

  let pgPorts;
  let pgLua;
  if (process.env.BENCH_ONLY !== 'sqlite') {
    [pg, redis] = await Promise.all([startPostgres(work), startRedis(work)]);
    const url = await createDatabase(pg.url, 'bench');
    const shared = { DATABASE_URL: url, REDIS_URL: redis.url, ACCOUNT_KEY: 'cd'.repeat(32), DATA_DIR: path.join(work, 'pgdata') };
    pgPorts = [await server(shared), await server(shared)];
    const pgIds = await accounts(pgPorts[0]);
    pgLua = [script(pgIds.slice(0, 100), 0, 2), script(pgIds.slice(100), 0, 2)];
  }
  await new Promise((r) => setTimeout(r, 500));
  if (warmup > 0) {
    console.log(`warm-up: ${warmup} s on each server`);
    await wrk(barePort, lua, 4, 40, warmup);
    await wrk(sqlitePort, lua, 4, 40, warmup);
    if (pgPorts) await Promise.all(pgPorts.map((port, i) => wrk(port, pgLua[i], 2, 20, warmup)));
  }

  for (let round = 1; round <= rounds; ++round) {
    console.log(`round ${round}`);
    const bare = await measure('bare node "ok"', () => wrk(barePort, lua, 4, 40));
    const sqlite = await measure('one process, SQLite', () => wrk(sqlitePort, lua, 4, 40));
    ratio('SQLite / bare', sqlite.rps / bare.rps);
    await measure(`SQLite paced at ${pacedRate}/s`, () => wrk(sqlitePort, pacedLua, 4, 40));
    if (pgPorts) {
      const one = await measure('one process, PostgreSQL', () => pairLoad([pgPorts[0], pgPorts[0]], pgLua));
      const two = await measure('two processes, PostgreSQL', () => pairLoad(pgPorts, pgLua));
      ratio('PostgreSQL one / SQLite', one.rps / sqlite.rps);
      ratio('PostgreSQL two / one', two.rps / one.rps);
    }
  }

  console.log(`medians of ${rounds} rounds (load now ${load()}):`);
  for (const [name, rs] of results) {
    const rps = rs.map((r) => r.rps);
    console.log(`  ${name.padEnd(28)} ${fmt({ rps: median(rps), p99: median(rs.map((r) => r.p99)), errors: rs.reduce((a, r) => a + r.errors, 0) })}` +
      `   (req/s from ${Math.round(Math.min(...rps))} to ${Math.round(Math.max(...rps))})`);
  }
  for (const [name, xs] of ratios) {
    console.log(`  ${name.padEnd(28)} ${median(xs).toFixed(2)}   (rounds: ${xs.map((x) => x.toFixed(2)).join(', ')})`);
  }
} finally {
  for (const c of children) c.kill('SIGTERM');
  await new Promise((r) => setTimeout(r, 500));
  await Promise.all([pg?.stop(), redis?.stop()]);
  fs.rmSync(work, { recursive: true, force: true });
}
