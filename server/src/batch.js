// Calls made in one turn of the event loop, handed over together after it:
// the SQLite store commits the profile updates of a turn in one transaction
// instead of one per request, the PostgreSQL store sends them as one statement
// and the Redis limits check them in one script call (a round trip to another
// process costs about as much as answering a request). Each caller gets a
// promise that run settles through the item's resolve and reject.
export function turnBatcher(run, max = 256) {
  let pending = [];
  const flush = () => {
    if (!pending.length) return;
    const batch = pending;
    pending = [];
    run(batch);
  };
  return {
    // item: a fresh object of the caller's, which carries its settlers.
    add: (item) => new Promise((resolve, reject) => {
      item.resolve = resolve;
      item.reject = reject;
      pending.push(item);
      if (pending.length >= max) flush();
      else if (pending.length === 1) setImmediate(flush);
    }),
    flush,
  };
}
