// In-memory limits per source: a token bucket for requests and a short replay
// memory for requests the game may send twice (it resends a packet after 10 s
// without an answer). Both are bounded in size.
const MAX_KEYS = 100000;

export class RateLimiter {
  // rate per second (0 = no limit) and burst.
  constructor(rate, burst, clock = () => Date.now()) {
    this.rate = rate;
    this.burst = Math.max(burst, rate, 1);
    this.clock = clock;
    this.buckets = new Map();
  }

  allow(key, cost = 1) {
    if (!this.has(key, cost)) return false;
    this.take(key, cost);
    return true;
  }

  // The bucket of key, filled up to now.
  bucket(key) {
    const t = this.clock();
    let b = this.buckets.get(key);
    if (!b) {
      if (this.buckets.size >= MAX_KEYS) this.prune(true);
      b = { tokens: this.burst, at: t };
      this.buckets.set(key, b);
    }
    b.tokens = Math.min(this.burst, b.tokens + ((t - b.at) / 1000) * this.rate);
    b.at = t;
    return b;
  }

  has(key, cost = 1) {
    return this.rate <= 0 || this.bucket(key).tokens >= cost;
  }

  take(key, cost = 1) {
    if (this.rate > 0) this.bucket(key).tokens -= cost;
  }

  // Drops full buckets (they carry no state); when forced and still full, drops the oldest.
  prune(force = false) {
    const t = this.clock();
    for (const [k, b] of this.buckets) {
      if (b.tokens + ((t - b.at) / 1000) * this.rate >= this.burst) this.buckets.delete(k);
    }
    if (force && this.buckets.size >= MAX_KEYS) {
      const drop = this.buckets.size - MAX_KEYS / 2;
      let i = 0;
      for (const k of this.buckets.keys()) {
        if (i++ >= drop) break;
        this.buckets.delete(k);
      }
    }
  }
}

// Several buckets a request must pass together, checked narrowest first: a
// request refused by one takes nothing from the others, so a client that floods
// spends only its own tokens and leaves its neighbours behind the same address
// (and the rest of the world) theirs. levels: [[limiter, key], ...].
export function allowAll(levels, cost = 1) {
  for (const [limiter, key] of levels) if (key !== undefined && !limiter.has(key, cost)) return false;
  for (const [limiter, key] of levels) if (key !== undefined) limiter.take(key, cost);
  return true;
}

export class ReplayCache {
  constructor(windowSeconds, clock = () => Date.now()) {
    this.windowMs = windowSeconds * 1000;
    this.clock = clock;
    this.entries = new Map();
  }

  get(key) {
    const e = this.entries.get(key);
    if (!e) return undefined;
    if (e.until < this.clock()) {
      this.entries.delete(key);
      return undefined;
    }
    return e.value;
  }

  set(key, value) {
    if (this.windowMs <= 0) return;
    if (this.entries.size >= MAX_KEYS) this.prune();
    if (this.entries.size >= MAX_KEYS) this.entries.delete(this.entries.keys().next().value);
    this.entries.set(key, { value, until: this.clock() + this.windowMs });
  }

  prune() {
    const t = this.clock();
    for (const [k, e] of this.entries) if (e.until < t) this.entries.delete(k);
  }
}
