// A game client for the realtime tests: every event it receives, in order,
// and waits on them; plus the roster's serial form as the game writes it.
import crypto from 'node:crypto';
import { io } from 'socket.io-client';

export const serial = (e) => JSON.stringify(e).replace(/"/g, "'");
export const roster = (text) => text.split('#').filter(Boolean).map((p) => JSON.parse(p.replace(/'/g, '"')));
export const joinRoster = (entries) => entries.map((e) => serial(e) + '#').join('');
export const tick = () => new Promise((r) => setImmediate(r));

export class Client {
  constructor(url, { account = crypto.randomBytes(12).toString('hex'), name = 'Pilot' } = {}) {
    this.account = account;
    this.name = name;
    this.events = [];
    this.waiters = [];
    this.fences = 0;
    this.socket = io(url, { transports: ['websocket'], reconnection: false, forceNew: true });
    this.socket.onAny((ev, payload) => this.push(ev, payload));
    this.socket.on('disconnect', (reason) => this.push('disconnect', { reason }));
  }

  push(ev, payload) {
    this.events.push({ ev, payload });
    for (const w of [...this.waiters]) w();
  }

  of(ev) {
    return this.events.filter((e) => e.ev === ev).map((e) => e.payload);
  }

  // The n-th (from 1) event of a kind that passes `pred`, once it has come.
  waitFor(ev, pred = () => true, n = 1) {
    return new Promise((resolve) => {
      const check = () => {
        const hits = this.of(ev).filter(pred);
        if (hits.length < n) return;
        this.waiters.splice(this.waiters.indexOf(check), 1);
        resolve(hits[n - 1]);
      };
      this.waiters.push(check);
      check();
    });
  }

  async ready() {
    await this.waitFor('connected');
    return this;
  }

  playerData(overrides = {}) {
    return serial({ id: this.account, name: this.name, team: 0, league: 2, fighter: 1, slot1: 1, slot2: 6, slot3: 11, mm_score: 40, ...overrides });
  }

  request(game, overrides = {}) {
    this.socket.emit('requestMatch', {
      game, operation: '2', id: this.account, mmscore: '40', timeout: '2', playersCnt: '1', playerData: this.playerData(), ...overrides,
    });
  }

  async matched(n = 1) {
    this.match = await this.waitFor('requestMatch', () => true, n);
    return this.match;
  }

  emit(ev, payload) {
    this.socket.emit(ev, payload);
  }

  // A respawn of our own, seen back by us and by `others`: everything this
  // client sent before it has been handled, and what the server relayed to
  // them before has arrived.
  async fence(others = []) {
    const n = ++this.fences;
    const me = this.match.you;
    this.emit('respawn', { match: this.match.match });
    await Promise.all([this, ...others].map((c) => c.waitFor('respawn', (p) => p.id === me, n)));
  }

  close() {
    this.socket.close();
  }
}
