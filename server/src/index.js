// Entry point: `npm start` (which execs node, so signals reach this process).
// Settings from the environment, or flags of the same names (--port=8480).
// SIGTERM and SIGINT stop it cleanly however it was started: the listeners
// close, requests in flight get STOP_GRACE_SECONDS to finish and are then cut
// off, the store closes, and the process exits 0. A second signal, or a stop
// that hangs past its bound, ends the process at once with status 1.
import { start } from './server.js';

let server;
let stopping = false;

function stop(signal) {
  if (stopping) {
    process.exit(1);
  }
  stopping = true;
  if (!server) return; // still starting: stopped as soon as it listens
  server.log.notice('stopping', { signal });
  const graceMs = server.config.STOP_GRACE_SECONDS * 1000;
  setTimeout(() => {
    server.log.error('stop did not finish in time', {});
    process.exit(1);
  }, graceMs + 5000).unref();
  server.close(graceMs).then(() => process.exit(0), (e) => {
    server.log.error('stop failed', { error: e.message });
    process.exit(1);
  });
}

process.on('SIGTERM', () => stop('SIGTERM'));
process.on('SIGINT', () => stop('SIGINT'));

async function main() {
  try {
    server = await start({ argv: process.argv.slice(2) });
  } catch (e) {
    process.stderr.write(JSON.stringify({ t: new Date().toISOString(), level: 'error', msg: 'cannot start', error: e.message }) + '\n');
    process.exit(1);
  }
  if (stopping) {
    stopping = false;
    stop('signal during start');
  }
}

main();
