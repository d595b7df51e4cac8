// Entry point: `npm start`. Settings from the environment, or flags of the same
// names (--port=8480). Stops cleanly on SIGTERM and SIGINT.
import { start } from './server.js';

async function main() {
  let server;
  try {
    server = await start({ argv: process.argv.slice(2) });
  } catch (e) {
    process.stderr.write(JSON.stringify({ t: new Date().toISOString(), level: 'error', msg: 'cannot start', error: e.message }) + '\n');
    process.exit(1);
  }
  const stop = (signal) => {
    server.log.notice('stopping', { signal });
    server.close().then(() => process.exit(0), () => process.exit(1));
  };
  process.once('SIGTERM', () => stop('SIGTERM'));
  process.once('SIGINT', () => stop('SIGINT'));
}

main();
