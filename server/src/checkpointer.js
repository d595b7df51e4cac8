// Runs WAL checkpoints on a worker thread with its own connection, so copying
// pages back into the database file (and its fsync) never stalls a request.
import { Worker } from 'node:worker_threads';

const WORKER_SOURCE = `
const { parentPort, workerData } = require('node:worker_threads');
const Database = require(workerData.module);
const db = new Database(workerData.file);
db.pragma('busy_timeout = 1000');
const timer = setInterval(() => {
  try {
    db.pragma('wal_checkpoint(PASSIVE)');
  } catch (e) {
    parentPort.postMessage({ error: e.message });
  }
}, workerData.intervalMs);
parentPort.on('message', (m) => {
  if (m === 'stop') {
    clearInterval(timer);
    try { db.pragma('wal_checkpoint(PASSIVE)'); } catch {}
    db.close();
    parentPort.close();
  }
});
`;

export function startCheckpointer(file, modulePath, log, intervalMs = 500) {
  const worker = new Worker(WORKER_SOURCE, { eval: true, workerData: { file, module: modulePath, intervalMs } });
  worker.on('message', (m) => { if (m.error) log.warn('checkpoint failed', { error: m.error }); });
  worker.on('error', (e) => log.error('checkpoint worker failed', { error: e.message }));
  let exited = false;
  worker.on('exit', () => { exited = true; });
  worker.unref();
  return {
    // Held open while stopping, so the final checkpoint finishes before the caller goes on.
    stop: () => (exited ? Promise.resolve() : stopWorker(worker, 2000)),
  };
}

// Asks a worker to finish ("stop") and resolves once it has exited; held open
// meanwhile, and ended after ms if it does not go by itself.
export function stopWorker(worker, ms) {
  return new Promise((resolve) => {
    worker.ref();
    const force = setTimeout(() => worker.terminate(), ms);
    worker.once('exit', () => {
      clearTimeout(force);
      resolve();
    });
    worker.postMessage('stop');
  });
}
