// Starts PostgreSQL and Redis from Debian's packages for tests and for a local
// cluster: loopback only, data in a folder the caller gives (a temporary one),
// random passwords, no system service touched. Run as root, PostgreSQL runs as
// the "postgres" user through runuser (it refuses to run as root).
import { execFileSync, spawn } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';

const isRoot = process.getuid?.() === 0;

export function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// The newest installed PostgreSQL's programs.
function pgBin() {
  const root = '/usr/lib/postgresql';
  const versions = fs.existsSync(root) ? fs.readdirSync(root).filter((v) => /^\d+$/.test(v)).sort((a, b) => b - a) : [];
  for (const v of versions) {
    const bin = path.join(root, v, 'bin');
    if (fs.existsSync(path.join(bin, 'postgres'))) return bin;
  }
  throw new Error('PostgreSQL is not installed (Debian package "postgresql"; scripts/setup installs it)');
}

const asPostgres = (cmd, args) => (isRoot ? ['runuser', ['-u', 'postgres', '--', cmd, ...args]] : [cmd, args]);

function waitFor(check, what, child, ms = 20000) {
  const started = Date.now();
  return new Promise((resolve, reject) => {
    let output = '';
    child.stdout?.on('data', (d) => { output += d; });
    child.stderr?.on('data', (d) => { output += d; });
    child.once('exit', (code) => reject(new Error(`${what} exited (${code}) while starting: ${output.slice(-800)}`)));
    const tick = async () => {
      if (child.exitCode !== null) return;
      if (await check().catch(() => false)) {
        child.removeAllListeners('exit');
        resolve();
      } else if (Date.now() - started > ms) {
        child.kill('SIGKILL');
        reject(new Error(`${what} did not start within ${ms / 1000} s: ${output.slice(-800)}`));
      } else setTimeout(tick, 100);
    };
    tick();
  });
}

// target(signal) signals the service itself: for PostgreSQL under runuser that
// is the postmaster, since runuser does not pass every signal on.
function stopper(child, signal, target = (sig) => child.kill(sig)) {
  return () => new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) {
      resolve();
      return;
    }
    const force = setTimeout(() => target('SIGKILL'), 10000);
    child.once('exit', () => {
      clearTimeout(force);
      resolve();
    });
    target(signal);
  });
}

function postmasterSignal(data, child) {
  return (sig) => {
    try {
      const pid = Number(fs.readFileSync(path.join(data, 'postmaster.pid'), 'utf8').split('\n')[0]);
      if (pid > 0) {
        process.kill(pid, sig);
        return;
      }
    } catch {
      // no pid file yet or any more: the wrapper is all there is
    }
    child.kill(sig);
  };
}

// { url, port, stop() }: a fresh cluster in dir with the superuser "skylance".
export async function startPostgres(dir, { port } = {}) {
  const bin = pgBin();
  port ??= await freePort();
  const data = path.join(dir, 'pg');
  const sockets = path.join(dir, 'pg-socket');
  fs.mkdirSync(sockets, { recursive: true });
  const password = crypto.randomBytes(16).toString('hex');
  const pwfile = path.join(dir, 'pg-password');
  fs.writeFileSync(pwfile, password + '\n', { mode: 0o600 });
  if (isRoot) execFileSync('chown', ['-R', 'postgres:postgres', dir]);
  const [cmd, args] = asPostgres(path.join(bin, 'initdb'), ['-D', data, '-U', 'skylance', '-E', 'UTF8', '--no-locale',
    '--auth-local=trust', '--auth-host=scram-sha-256', `--pwfile=${pwfile}`]);
  try {
    execFileSync(cmd, args, { stdio: 'pipe' });
  } catch (e) {
    throw new Error(`initdb failed: ${String(e.stderr ?? e.message).slice(-800)}`);
  }
  fs.rmSync(pwfile);
  const [pcmd, pargs] = asPostgres(path.join(bin, 'postgres'), ['-D', data, '-h', '127.0.0.1', '-p', String(port), '-k', sockets,
    '-c', 'max_connections=300', '-c', 'shared_buffers=64MB', '-c', 'log_min_messages=warning']);
  const child = spawn(pcmd, pargs, { stdio: ['ignore', 'pipe', 'pipe'] });
  const url = `postgres://skylance:${password}@127.0.0.1:${port}/postgres`;
  const pg = (await import('pg')).default;
  await waitFor(async () => {
    const c = new pg.Client({ connectionString: url, connectionTimeoutMillis: 1000 });
    try {
      await c.connect();
      await c.query('SELECT 1');
      return true;
    } finally {
      await c.end().catch(() => {});
    }
  }, 'PostgreSQL', child);
  // Fast shutdown: open sessions are ended, the data is consistent.
  return { url, port, child, stop: stopper(child, 'SIGINT', postmasterSignal(data, child)) };
}

// A new empty database on a running server; its URL.
export async function createDatabase(adminUrl, name) {
  const pg = (await import('pg')).default;
  const c = new pg.Client({ connectionString: adminUrl });
  await c.connect();
  try {
    await c.query(`CREATE DATABASE ${name}`);
  } finally {
    await c.end();
  }
  const u = new URL(adminUrl);
  u.pathname = '/' + name;
  return u.toString();
}

// { url, port, stop() }: Redis without persistence (it holds only short-lived limits).
export async function startRedis(dir, { port } = {}) {
  port ??= await freePort();
  const password = crypto.randomBytes(16).toString('hex');
  const conf = path.join(dir, 'redis.conf');
  fs.writeFileSync(conf, [`port ${port}`, 'bind 127.0.0.1', 'protected-mode yes', `dir ${dir}`, 'save ""', 'appendonly no',
    `requirepass ${password}`, 'daemonize no', 'loglevel warning'].join('\n') + '\n', { mode: 0o600 });
  let bin = 'redis-server';
  if (!fs.existsSync('/usr/bin/redis-server')) {
    try {
      execFileSync('sh', ['-c', 'command -v redis-server'], { stdio: 'pipe' });
    } catch {
      throw new Error('Redis is not installed (Debian package "redis-server"; scripts/setup installs it)');
    }
  } else bin = '/usr/bin/redis-server';
  const child = spawn(bin, [conf], { stdio: ['ignore', 'pipe', 'pipe'] });
  const url = `redis://:${password}@127.0.0.1:${port}`;
  const { createClient } = await import('redis');
  await waitFor(async () => {
    const c = createClient({ url, socket: { connectTimeout: 1000, reconnectStrategy: false } });
    c.on('error', () => {});
    try {
      await c.connect();
      return (await c.ping()) === 'PONG';
    } finally {
      await c.disconnect().catch(() => {});
    }
  }, 'Redis', child);
  return { url, port, child, stop: stopper(child, 'SIGTERM') };
}
