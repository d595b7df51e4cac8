// Calls made in one turn of the event loop, handed over together after it:
// the SQLite store commits the profile updates of a turn in one transaction
// instead of one per request. Each caller gets a promise that run settles
// through the item's resolve and reject. (PostgreSQL gains nothing from it:
// its pool already overlaps the commits, and batches there only queue on each
// other's row locks and fsyncs.)
export function turnBatcher(run, max = 256) {
  let pending = [];
  const flush = () => {
    if (!pending.length) return;
    const batch = pending;
    pending = [];
    run(batch);
  };
  return {
    add: (item) => new Promise((resolve, reject) => {
      pending.push({ ...item, resolve, reject });
      if (pending.length >= max) flush();
      else if (pending.length === 1) setImmediate(flush);
    }),
    flush,
  };
}
