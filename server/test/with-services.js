// Runs a command (the test runner) with a PostgreSQL and a Redis of its own on
// free loopback ports, data in a temporary folder, and stops both afterwards.
// The suites find them through SKYLANCE_TEST_POSTGRES and SKYLANCE_TEST_REDIS.
// When either cannot start, the run fails with the reason.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { startPostgres, startRedis } from '../scripts/services.js';

const [cmd, ...args] = process.argv.slice(2);
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'skylance-services-'));
fs.chmodSync(dir, 0o755);
let pg;
let redis;
let code = 1;
try {
  try {
    [pg, redis] = await Promise.all([startPostgres(dir), startRedis(dir)]);
  } catch (e) {
    console.error(`with-services: cannot start the test databases: ${e.message}`);
    throw e;
  }
  console.log(`with-services: PostgreSQL on 127.0.0.1:${pg.port}, Redis on 127.0.0.1:${redis.port}`);
  const child = spawn(cmd, args, {
    stdio: 'inherit',
    env: { ...process.env, SKYLANCE_TEST_POSTGRES: pg.url, SKYLANCE_TEST_REDIS: redis.url },
  });
  const stopChild = () => child.kill('SIGTERM');
  process.on('SIGINT', stopChild);
  process.on('SIGTERM', stopChild);
  code = await new Promise((resolve) => child.on('exit', (c, sig) => resolve(c ?? (sig ? 1 : 0))));
} catch {
  code = 1;
} finally {
  await Promise.all([pg?.stop(), redis?.stop()]);
  fs.rmSync(dir, { recursive: true, force: true });
}
process.exit(code);
