// Load on the match server: simulated players in full matches, each sending
// "pos" once a second and a shot every few seconds, while the tool measures
// the echo latency of both (p50, p99), every message that did not reach each
// participant of its match (lost) or reached a client outside it (crossing),
// and the server's resident memory.
//   node scripts/match-load.js [clients=2000] [matches=250] [seconds=20] [--url=http://host:port[,...]]
//                              [--processes=1] [--workers=4]
// Without --url it starts servers of its own (SQLite in a temporary folder);
// with --processes=N, N of them on one Redis (started here too), and the
// players of every match are dealt over them in turn, so matches span processes.
// Several --url addresses are dealt the same way.
// The whole run is bounded: it gives up after seconds + 120 s.
import { fork, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { io } from 'socket.io-client';
import { startRedis } from './services.js';

const self = fileURLToPath(import.meta.url);
const serverRoot = path.resolve(path.dirname(self), '..');
const PLAYERS = 8;

// ----- the parent: server, workers, figures -----

async function main() {
  const args = process.argv.slice(2);
  const numbers = args.filter((a) => /^\d+$/.test(a)).map(Number);
  const flag = (name) => /^--[a-z]+=(.*)$/.exec(args.find((a) => a.startsWith(`--${name}=`)) ?? '')?.[1];
  const [clients = 2000, matches = 250, seconds = 20] = numbers;
  const workers = Number(flag('workers') ?? Math.min(4, Math.max(1, os.availableParallelism() - 2)));
  if (!(matches >= 1 && clients >= matches && clients <= matches * PLAYERS && seconds >= 1 && seconds <= 600 && workers >= 1)) {
    throw new Error('usage: match-load [clients] [matches] [seconds] (matches <= clients <= 8 x matches, seconds <= 600)');
  }
  const deadline = setTimeout(() => {
    console.error('match-load: the run did not finish in its bound');
    cleanup().finally(() => process.exit(1));
  }, (seconds + 120) * 1000);

  const processes = Number(flag('processes') ?? 1);
  if (!(processes >= 1 && processes <= 16)) throw new Error('--processes: 1 to 16');
  const servers = [];
  let redis;
  let tmp;
  const children = [];
  // The servers are awaited: they write their last log lines on the way out.
  const cleanup = async () => {
    for (const c of children) c.kill('SIGKILL');
    await Promise.all(servers.filter((s) => s.child.exitCode === null).map((s) => {
      const gone = new Promise((r) => s.child.once('exit', r));
      s.child.kill('SIGTERM');
      return gone;
    }));
    await redis?.stop();
    if (tmp) fs.rmSync(tmp, { recursive: true, force: true });
  };
  process.on('SIGINT', () => { cleanup().finally(() => process.exit(130)); });

  let urls = flag('url')?.split(',').filter(Boolean);
  if (!urls) {
    tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'skylance-match-load-'));
    fs.chmodSync(tmp, 0o755);
    if (processes > 1) redis = await startRedis(tmp);
    for (let i = 0; i < processes; ++i) servers.push(await startServer(path.join(tmp, `server${i}`), redis?.url));
    urls = servers.map((s) => `http://127.0.0.1:${s.port}`);
  }
  const rss = servers.map(() => 0);
  const sample = () => servers.forEach((s, i) => { rss[i] = Math.max(rss[i], residentBytes(s.child.pid)); });
  const sampler = setInterval(sample, 250);
  console.log(`match-load: ${clients} clients in ${matches} matches for ${seconds} s against ${urls.join(' ')} (${workers} worker processes)`);

  // Whole matches per worker, so each worker can count its own deliveries.
  const sizes = Array.from({ length: matches }, (_, m) => Math.floor(clients / matches) + (m < clients % matches ? 1 : 0));
  const plans = Array.from({ length: workers }, () => []);
  sizes.forEach((n, m) => plans[m % workers].push({ game: `load${m}`, players: n }));
  const started = Date.now();
  const results = await new Promise((resolve, reject) => {
    let ready = 0;
    const out = [];
    for (const plan of plans.filter((p) => p.length)) {
      const child = fork(self, ['--worker', JSON.stringify({ urls, plan, seconds })], { stdio: 'inherit' });
      children.push(child);
      child.on('message', (m) => {
        if (m.ready && ++ready === children.length) {
          console.log(`match-load: all matches started after ${((Date.now() - started) / 1000).toFixed(1)} s`);
          for (const c of children) c.send({ go: true });
        }
        if (m.result) {
          out.push(m.result);
          if (out.length === children.length) resolve(out);
        }
        if (m.error) reject(new Error(m.error));
      });
      child.on('exit', (code) => { if (code) reject(new Error(`a worker ended with ${code}`)); });
    }
  });
  clearInterval(sampler);
  sample();
  clearTimeout(deadline);

  const sum = (k) => results.reduce((n, r) => n + r[k], 0);
  const pos = results.flatMap((r) => r.posLatency).sort((a, b) => a - b);
  const shot = results.flatMap((r) => r.shotLatency).sort((a, b) => a - b);
  const pct = (xs, p) => (xs.length ? xs[Math.min(xs.length - 1, Math.floor((p / 100) * xs.length))] : NaN);
  const figures = {
    clients, matches, seconds,
    posSent: sum('posSent'), posExpected: sum('posExpected'), posDelivered: sum('posDelivered'),
    shotSent: sum('shotSent'), shotExpected: sum('shotExpected'), shotDelivered: sum('shotDelivered'),
    lost: sum('posExpected') - sum('posDelivered') + sum('shotExpected') - sum('shotDelivered'),
    crossing: sum('crossing'), disconnects: sum('disconnects'),
    posEchoMs: { p50: round(pct(pos, 50)), p99: round(pct(pos, 99)), max: round(pos.at(-1)) },
    shotEchoMs: { p50: round(pct(shot, 50)), p99: round(pct(shot, 99)), max: round(shot.at(-1)) },
    serverRssMB: servers.length ? rss.map((b) => Math.round(b / 1048576)) : undefined,
  };
  console.log(JSON.stringify(figures, null, 2));
  const ok = figures.posEchoMs.p99 <= 20 && figures.lost === 0 && figures.crossing === 0 && rss.every((b) => b <= 300 * 1048576);
  console.log(`match-load: ${ok ? 'within' : 'OUTSIDE'} the targets (echo p99 <= 20 ms, nothing lost or crossing, each server <= 300 MB)`);
  await cleanup();
  process.exit(ok ? 0 : 1);
}

const round = (x) => (Number.isFinite(x) ? Math.round(x * 100) / 100 : null);

function residentBytes(pid) {
  try {
    const m = /VmRSS:\s+(\d+) kB/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'));
    return m ? Number(m[1]) * 1024 : 0;
  } catch {
    return 0;
  }
}

function startServer(dir, redisUrl) {
  const env = {
    ...process.env, HOST: '127.0.0.1', PORT: '0', TLS_PORT: '0', DATA_DIR: path.join(dir, 'data'), LOG_LEVEL: 'warn',
    // Every simulated player comes from loopback.
    MAX_CONNECTIONS: '100000', MAX_CONNECTIONS_PER_SOURCE: '100000', REDIS_URL: redisUrl ?? '', REDIS_PREFIX: 'match-load:',
  };
  delete env.DATABASE_URL;
  const child = spawn(process.execPath, ['src/index.js'], { cwd: serverRoot, env, stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = /"msg":"listening","url":"http:\/\/127\.0\.0\.1:(\d+)"/.exec(out);
      if (m) {
        child.stdout.removeAllListeners('data');
        child.stdout.resume();
        resolve({ child, port: Number(m[1]) });
      }
    });
    child.once('exit', (code) => reject(new Error(`the server ended (${code}) before listening`)));
  });
}

// ----- a worker: its share of the matches -----

async function worker({ urls, plan, seconds }) {
  const players = [];
  const perMatch = new Map(); // game -> { players, match, handles }
  let crossing = 0;
  let disconnects = 0;
  let sending = false;
  try {
    // Connected a few dozen at a time, then every match asked for at once.
    const all = plan.flatMap(({ game, players: n }) => Array.from({ length: n }, (_, i) => ({ game, index: i })));
    for (let i = 0; i < all.length; i += 50) {
      await Promise.all(all.slice(i, i + 50).map((p) => connect(urls[p.index % urls.length], p).then((c) => players.push(c))));
    }
    for (const p of players) {
      let entry = perMatch.get(p.game);
      if (!entry) perMatch.set(p.game, (entry = { players: [], posSent: 0, shotSent: 0 }));
      entry.players.push(p);
    }
    await Promise.all(players.map((p) => new Promise((resolve) => {
      p.socket.once('startMatch', () => resolve());
      p.socket.on('requestMatch', (m) => {
        p.match = m.match;
        p.you = m.you;
        p.handles = new Set(m.playersData.split('#').filter(Boolean).map((e) => JSON.parse(e.replace(/'/g, '"')).id));
        p.ids = [...p.handles];
        if (m.host === m.you) {
          const roster = m.playersData.split('#').filter(Boolean).map((e) => e.replace("'name':''", "'name':'Robo'") + '#').join('');
          p.socket.emit('startMatch', { match: m.match, operation: m.operation, sceneNo: '1', playersData: roster });
        }
      });
      p.socket.emit('requestMatch', {
        game: p.game, operation: '2', id: p.account, mmscore: '50', timeout: '5', playersCnt: '1',
        playerData: `{'id':'${p.account}','name':'Load ${p.index}','team':0,'league':1,'fighter':0,'slot1':0,'slot2':5,'slot3':10,'mm_score':50}`,
      });
    })));
    for (const p of players) {
      p.socket.on('pos', (m) => {
        if (m.match !== p.match || !p.handles.has(m.id)) ++crossing;
        else if (sending || p.counting) {
          ++p.posDelivered;
          if (m.id === p.you) {
            const at = p.posAt.get(m.xyz);
            if (at !== undefined) {
              p.posLatency.push(performance.now() - at);
              p.posAt.delete(m.xyz);
            }
          }
        }
      });
      p.socket.on('shot', (m) => {
        if (m.match !== p.match || !p.handles.has(m.id)) ++crossing;
        else {
          ++p.shotDelivered;
          if (m.id === p.you && p.shotAt.length) p.shotLatency.push(performance.now() - p.shotAt.shift());
        }
      });
      p.socket.on('disconnect', () => { ++disconnects; });
    }
  } catch (e) {
    process.send({ error: e.message });
    return;
  }
  process.send({ ready: true });
  await new Promise((resolve) => process.once('message', resolve));

  sending = true;
  const timers = [];
  for (const p of players) {
    p.counting = true;
    const entry = perMatch.get(p.game);
    let seq = 0;
    const sendPos = () => {
      // The sequence number rides in the position, so each echo finds its send time.
      const xyz = `${++seq}.5,${p.index},-${seq % 1000}`;
      p.posAt.set(xyz, performance.now());
      p.socket.emit('pos', { match: p.match, xyz });
      ++entry.posSent;
    };
    const sendShot = () => {
      const target = p.ids[Math.floor(Math.random() * p.ids.length)];
      p.shotAt.push(performance.now());
      p.socket.emit('shot', { match: p.match, slot: '2', target });
      ++entry.shotSent;
    };
    const phase = Math.random() * 1000;
    timers.push(setTimeout(() => {
      sendPos();
      timers.push(setInterval(sendPos, 1000));
    }, phase));
    timers.push(setTimeout(function shoot() {
      sendShot();
      timers.push(setTimeout(shoot, 3000 + Math.random() * 2000));
    }, 1000 + Math.random() * 3000));
  }
  await new Promise((r) => setTimeout(r, seconds * 1000));
  for (const t of timers) clearTimeout(t);
  sending = false;
  await new Promise((r) => setTimeout(r, 2000)); // the last echoes
  const result = { posSent: 0, posExpected: 0, posDelivered: 0, shotSent: 0, shotExpected: 0, shotDelivered: 0, crossing, disconnects, posLatency: [], shotLatency: [] };
  for (const entry of perMatch.values()) {
    result.posSent += entry.posSent;
    result.shotSent += entry.shotSent;
    result.posExpected += entry.posSent * entry.players.length;
    result.shotExpected += entry.shotSent * entry.players.length;
  }
  for (const p of players) {
    result.posDelivered += p.posDelivered;
    result.shotDelivered += p.shotDelivered;
    result.posLatency.push(...p.posLatency.map((x) => Math.round(x * 100) / 100));
    result.shotLatency.push(...p.shotLatency.map((x) => Math.round(x * 100) / 100));
    p.socket.close();
  }
  process.send({ result });
  process.disconnect();
}

let accounts = 0;

function connect(url, { game, index }) {
  return new Promise((resolve, reject) => {
    const socket = io(url, { transports: ['websocket'], reconnection: false, forceNew: true, timeout: 20000 });
    const account = `${process.pid.toString(16).padStart(8, '0')}${(++accounts).toString(16).padStart(16, '0')}`.slice(-24);
    socket.once('connected', () => resolve({
      socket, game, index, account, posAt: new Map(), shotAt: [], posLatency: [], shotLatency: [], posDelivered: 0, shotDelivered: 0,
    }));
    socket.once('connect_error', (e) => reject(new Error(`connect: ${e.message}`)));
  });
}

if (process.argv[2] === '--worker') worker(JSON.parse(process.argv[3]));
else main().catch((e) => {
  console.error(`match-load: ${e.message}`);
  process.exit(1);
});
