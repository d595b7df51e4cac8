// A local cluster: PostgreSQL and Redis from Debian's packages on loopback
// (data in a temporary folder, removed at the end), the migrations, and N
// server processes on consecutive ports from --port (8480). Ctrl-C (or
// SIGTERM) stops everything it started. Other settings (LOG_LEVEL,
// ACCESS_PARAM, ...) pass from the environment to every server.
//   node scripts/cluster.js N [--port=8480] [--keep]   (--keep: leave the data folder)
import { spawn } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { createLogger } from '../src/log.js';
import { openPgStore } from '../src/pgstore.js';
import { createDatabase, startPostgres, startRedis } from './services.js';

const serverRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const args = process.argv.slice(2);
const count = Number(args.find((a) => /^\d+$/.test(a)) ?? 2);
const basePort = Number(/^--port=(\d+)$/.exec(args.find((a) => a.startsWith('--port=')) ?? '')?.[1] ?? 8480);
const keep = args.includes('--keep');
if (!(count >= 1 && count <= 64) || !(basePort > 0 && basePort + count - 1 <= 65535)) {
  console.error('usage: cluster N [--port=8480] [--keep]   (1 <= N <= 64)');
  process.exit(2);
}

const say = (m) => console.log(`cluster: ${m}`);
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'skylance-cluster-'));
fs.chmodSync(dir, 0o755);
const servers = [];
let pg;
let redis;
let stopping = false;

async function stopAll(code) {
  if (stopping) return;
  stopping = true;
  say('stopping');
  await Promise.all(servers.map((child) => new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) resolve();
    else {
      child.once('exit', resolve);
      child.kill('SIGTERM');
    }
  })));
  await Promise.all([pg?.stop(), redis?.stop()]);
  if (keep) say(`data left in ${dir}`);
  else fs.rmSync(dir, { recursive: true, force: true });
  process.exit(code);
}
process.on('SIGINT', () => stopAll(0));
process.on('SIGTERM', () => stopAll(0));

try {
  [pg, redis] = await Promise.all([startPostgres(dir), startRedis(dir)]);
  const url = await createDatabase(pg.url, 'skylance');
  const accountKey = crypto.randomBytes(32).toString('hex');
  const dataDir = path.join(dir, 'server');
  const store = await openPgStore({ url, dataDir, accountKeySetting: accountKey, log: createLogger('warn') });
  await store.close();
  say(`PostgreSQL on 127.0.0.1:${pg.port} (migrated), Redis on 127.0.0.1:${redis.port}, data in ${dir}`);
  fs.writeFileSync(path.join(dir, 'cluster.env'), `DATABASE_URL=${url}\nREDIS_URL=${redis.url}\nACCOUNT_KEY=${accountKey}\n`, { mode: 0o600 });
  say(`settings for admin.js and backups: ${path.join(dir, 'cluster.env')}`);
  for (let i = 0; i < count; ++i) {
    const port = basePort + i;
    const child = spawn(process.execPath, ['src/index.js'], {
      cwd: serverRoot,
      stdio: ['ignore', 'inherit', 'inherit'],
      env: {
        ...process.env, HOST: '127.0.0.1', PORT: String(port), TLS_PORT: '0', DATA_DIR: dataDir,
        DATABASE_URL: url, REDIS_URL: redis.url, ACCOUNT_KEY: accountKey,
      },
    });
    child.once('exit', (code, signal) => {
      if (!stopping) {
        console.error(`cluster: the server on port ${port} ended (${code ?? signal}); stopping the rest`);
        stopAll(1);
      }
    });
    servers.push(child);
  }
  say(`${count} server process(es) on 127.0.0.1:${basePort}${count > 1 ? `-${basePort + count - 1}` : ''}; Ctrl-C stops everything`);
  say(`play against one: SKYLANCE_SERVER=127.0.0.1 SKYLANCE_HTTP_PORT=${basePort} ./play`);
} catch (e) {
  console.error(`cluster: ${e.message}`);
  await stopAll(1);
}
