// State that several server processes must share when REDIS_URL is set: the
// rate-limit buckets, the memory of request keys already answered, and the
// restore back-off. Each is one atomic Redis operation (a script or a single
// command). Without REDIS_URL, or while Redis cannot be reached at run time,
// the same state lives in this process (the limiters and the replay memory) or
// in the account store (the back-off), and a warning says so once per outage.
import { createClient } from 'redis';
import { turnBatcher } from './batch.js';
import { ReplayCache, allowAll } from './limits.js';

// Token buckets for several requests in one call, taken in turn; each request
// all or nothing: refused by one of its buckets, nothing is taken from any.
// ARGV[1]: the number of requests; then per request the number of its
// buckets, its cost, and the rate and burst of each bucket. KEYS: every
// request's buckets, one request after the other. Returns 1 or 0 per request.
const BUCKETS = `
local now = redis.call('TIME')
local t = tonumber(now[1]) * 1000 + math.floor(tonumber(now[2]) / 1000)
-- Every bucket is read in one MGET and written once ("tokens:time", expiring
-- once it would be full again), however many requests share it.
local stored = redis.call('MGET', unpack(KEYS))
local buckets = {}
local function bucket(i, rate, burst)
  local key = KEYS[i]
  local b = buckets[key]
  if not b then
    local tokens, at = burst, t
    if stored[i] then
      local sep = string.find(stored[i], ':', 1, true)
      tokens = tonumber(string.sub(stored[i], 1, sep - 1)) or burst
      at = tonumber(string.sub(stored[i], sep + 1)) or t
    end
    b = { tokens = math.min(burst, tokens + math.max(0, t - at) / 1000 * rate), rate = rate, burst = burst, changed = false }
    buckets[key] = b
  end
  return b
end
local answers = {}
local k = 0
local a = 2
for r = 1, tonumber(ARGV[1]) do
  local n = tonumber(ARGV[a])
  local cost = tonumber(ARGV[a + 1])
  local ok = 1
  for i = 1, n do
    if bucket(k + i, tonumber(ARGV[a + 2 * i]), tonumber(ARGV[a + 2 * i + 1])).tokens < cost then
      ok = 0
      break
    end
  end
  if ok == 1 then
    for i = 1, n do
      local b = buckets[KEYS[k + i]]
      b.tokens = b.tokens - cost
      b.changed = true
    end
  end
  answers[r] = ok
  k = k + n
  a = a + 2 + 2 * n
end
for key, b in pairs(buckets) do
  if b.changed then
    redis.call('SET', key, tostring(b.tokens) .. ':' .. t, 'PX', math.ceil(b.burst / b.rate * 1000) + 1000)
  end
end
return answers
`;

// One restore failure. KEYS[1]: the counter; ARGV: t, maxFails, base, max, forget.
const BACKOFF = `
local t = tonumber(ARGV[1])
local maxFails = math.max(1, tonumber(ARGV[2]))
local base = tonumber(ARGV[3])
local longest = tonumber(ARGV[4])
local forget = tonumber(ARGV[5])
local b = redis.call('HMGET', KEYS[1], 'fails', 'last_fail')
local fails = 1
if b[1] and tonumber(b[2]) + forget > t then fails = tonumber(b[1]) + 1 end
local over = fails - maxFails
local untilT = 0
if over >= 0 then untilT = t + math.min(longest, base * 2 ^ math.min(over, 40)) end
redis.call('HSET', KEYS[1], 'fails', fails, 'last_fail', t, 'blocked_until', untilT)
redis.call('EXPIRE', KEYS[1], math.max(forget, untilT - t) + 1)
return untilT
`;

// Connects to REDIS_URL; an address that does not answer at start is an error
// naming the setting. Once connected, a lost connection is retried for ever in
// the background while callers fall back (see `ready`).
export async function connectShared(url, prefix, log) {
  if (!/^rediss?:\/\//i.test(url)) throw new Error('REDIS_URL must be a redis:// address');
  let connected = false;
  const client = createClient({
    url,
    disableOfflineQueue: true,
    socket: {
      connectTimeout: 3000,
      reconnectStrategy: (retries, cause) => (connected ? Math.min(100 * (retries + 1), 2000) : new Error(cause?.message ?? 'no answer')),
    },
  });
  const state = { down: false };
  client.on('error', (e) => {
    if (connected && !state.down) {
      state.down = true;
      log.warn('Redis connection lost: limits and replay memory in this process until it is back', { error: e.message });
    }
  });
  client.on('ready', () => {
    if (state.down) log.notice('Redis connection back', {});
    state.down = false;
  });
  try {
    await client.connect();
  } catch (e) {
    throw new Error(`REDIS_URL: cannot reach Redis (${e.message})`);
  }
  connected = true;
  const scripts = { buckets: await client.scriptLoad(BUCKETS), backoff: await client.scriptLoad(BACKOFF) };
  return new Shared(client, prefix, scripts, state, log);
}

class Shared {
  constructor(client, prefix, scripts, state, log) {
    this.client = client;
    this.prefix = prefix;
    this.scripts = scripts;
    this.state = state;
    this.log = log;
    this.checks = turnBatcher((batch) => this.checkBuckets(batch));
  }

  get ready() {
    return this.client.isReady;
  }

  // A script by its digest, loaded again when Redis restarted without it.
  async run(name, source, keys, args) {
    try {
      return await this.client.evalSha(this.scripts[name], { keys, arguments: args.map(String) });
    } catch (e) {
      if (!/NOSCRIPT/.test(e.message)) throw e;
      return this.client.eval(source, { keys, arguments: args.map(String) });
    }
  }

  // A failed operation while Redis is up: said once, like a lost connection.
  failed(what, e) {
    if (!this.state.down) {
      this.state.down = true;
      this.log.warn(`Redis ${what} failed: using this process's state`, { error: e.message });
    }
  }

  // levels: [[RateLimiter, key], ...], as allowAll takes them. The requests
  // of one turn of the event loop are checked in one script call: a socket
  // write to Redis costs this process about as much as answering a request.
  allow(levels, cost = 1) {
    const live = levels.filter(([l, key]) => key !== undefined && l.rate > 0);
    if (!live.length) return Promise.resolve(true);
    if (!this.ready) return Promise.resolve(allowAll(levels, cost));
    return this.checks.add({ levels, live, cost });
  }

  async checkBuckets(batch) {
    try {
      if (!this.ready) throw new Error('not connected');
      const keys = [];
      const args = [batch.length];
      for (const { live, cost } of batch) {
        args.push(live.length, cost);
        for (const [l, key] of live) {
          keys.push(`${this.prefix}rl:${l.name}:${key}`);
          args.push(l.rate, l.burst);
        }
      }
      const answers = await this.run('buckets', BUCKETS, keys, args);
      batch.forEach((c, i) => c.resolve(answers[i] === 1));
    } catch (e) {
      if (this.ready) this.failed('rate limit', e);
      for (const c of batch) c.resolve(allowAll(c.levels, c.cost));
    }
  }

  replay(windowSeconds) {
    const local = new ReplayCache(windowSeconds);
    const key = (k) => `${this.prefix}replay:${k}`;
    return {
      get: async (k) => {
        if (!this.ready) return local.get(k);
        try {
          const v = await this.client.get(key(k));
          return v === null ? local.get(k) : JSON.parse(v);
        } catch (e) {
          this.failed('replay memory', e);
          return local.get(k);
        }
      },
      set: async (k, value) => {
        local.set(k, value);
        if (windowSeconds <= 0 || !this.ready) return;
        try {
          await this.client.set(key(k), JSON.stringify(value), { PX: windowSeconds * 1000 });
        } catch (e) {
          this.failed('replay memory', e);
        }
      },
    };
  }

  // The restore back-off in Redis, the store's table while Redis is away.
  backoff(store) {
    const key = (scope, k) => `${this.prefix}backoff:${scope}:${k}`;
    const guarded = async (what, redisOp, storeOp) => {
      if (!this.ready) return storeOp();
      try {
        return await redisOp();
      } catch (e) {
        this.failed(what, e);
        return storeOp();
      }
    };
    return {
      guardBlocked: (scope, k, t) => guarded('restore back-off',
        async () => Number(await this.client.hGet(key(scope, k), 'blocked_until') ?? 0) > t,
        () => store.guardBlocked(scope, k, t)),
      guardFail: (scope, k, rules, t) => guarded('restore back-off',
        async () => Number(await this.run('backoff', BACKOFF, [key(scope, k)],
          [t, rules.maxFails, rules.baseSeconds, rules.maxSeconds, rules.forgetSeconds])),
        () => store.guardFail(scope, k, rules, t)),
      guardClear: (scope, k) => guarded('restore back-off',
        async () => { await this.client.del(key(scope, k)); },
        () => store.guardClear(scope, k)),
    };
  }

  // Quits politely when connected; a connection being retried is just dropped.
  async close() {
    if (!this.client.isOpen) return;
    if (!this.client.isReady) {
      await this.client.disconnect().catch(() => {});
      return;
    }
    await this.client.quit().catch(() => this.client.disconnect().catch(() => {}));
  }
}

// Without REDIS_URL: everything in this process, the back-off in the store.
export const inProcess = {
  ready: false,
  allow: (levels, cost = 1) => allowAll(levels, cost),
  replay: (windowSeconds) => new ReplayCache(windowSeconds),
  backoff: (store) => store,
  close: async () => {},
};
