// Profile updates are written on a worker thread with a connection of its own,
// so their statements and commits run beside the request handling instead of
// inside it. The main thread sends the updates of one turn of the event loop
// as one message ([id hash, entries as JSON, mm_score or null] each); the
// worker applies them in one transaction and answers "ok", "none", "locked" or
// { error } for each once they are committed. A batch that fails is applied
// again update by update, so a fault answers only the update that causes it.
import { Worker } from 'node:worker_threads';
import { stopWorker } from './checkpointer.js';

const WORKER_SOURCE = `
const { parentPort, workerData } = require('node:worker_threads');
const Database = require(workerData.module);
const db = new Database(workerData.file);
db.pragma('synchronous = NORMAL');
db.pragma('foreign_keys = ON');
db.pragma('busy_timeout = 2000');
const plain = db.prepare(workerData.sql.update);
const scored = db.prepare(workerData.sql.updateScore);
const lockedState = db.prepare(workerData.sql.lockedState).pluck();
function apply([h, json, mm], t) {
  const r = mm === null ? plain.run(json, t, h) : scored.run(json, mm, t, h);
  if (r.changes > 0) return 'ok';
  return lockedState.get(h) === undefined ? 'none' : 'locked';
}
const all = db.transaction((items, t) => items.map((u) => apply(u, t)));
parentPort.on('message', (m) => {
  if (m === 'stop') {
    db.close();
    parentPort.close();
    return;
  }
  let results;
  try {
    results = all(m.items, m.t);
  } catch {
    results = m.items.map((u) => {
      try {
        return apply(u, m.t);
      } catch (e) {
        return { error: e.message };
      }
    });
  }
  parentPort.postMessage({ seq: m.seq, results });
});
`;

// sql: the statements update, updateScore (with mm_score) and lockedState.
// write(items, t) resolves with one answer per item; once the worker is gone
// (it failed), write rejects and `alive` is false, so the caller writes itself.
export function startWriter(file, modulePath, sql, log) {
  const worker = new Worker(WORKER_SOURCE, { eval: true, workerData: { file, module: modulePath, sql } });
  const pending = new Map();
  let seq = 0;
  let alive = true;
  const fail = (e) => {
    if (!alive) return;
    alive = false;
    log.error('profile writer failed: updates are written on the main thread', { error: e.message });
    for (const p of pending.values()) p.reject(e);
    pending.clear();
  };
  worker.on('message', (m) => {
    const p = pending.get(m.seq);
    pending.delete(m.seq);
    p?.resolve(m.results);
    if (pending.size === 0) worker.unref();
  });
  worker.on('error', fail);
  worker.on('exit', (code) => fail(new Error(`the writer exited (${code})`)));
  worker.unref();
  return {
    // The thread itself, for tests that make it fail.
    worker,
    get alive() {
      return alive;
    },
    write(items, t) {
      if (!alive) return Promise.reject(new Error('the writer is gone'));
      return new Promise((resolve, reject) => {
        pending.set(++seq, { resolve, reject });
        // Held open while an answer is owed.
        worker.ref();
        worker.postMessage({ seq, items, t });
      });
    },
    // Once every owed answer has come, the worker closes its connection.
    stop() {
      if (!alive) return Promise.resolve();
      alive = false;
      return stopWorker(worker, 5000);
    },
  };
}
