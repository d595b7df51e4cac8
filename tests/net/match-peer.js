// A scripted match participant for the realtime tests: joins the pool of
// operation 2 and then plays one part, printing one JSON line per event it
// receives. Usage: node match-peer.js <server folder> <port> <part> <seconds>
//   silent-host  hosts a match with the game and never starts it
//   double-host  starts its match three times (twice its own, once a foreign id),
//                then reports positions until the time is up
//   leaving-guest  reports positions for two seconds of the started match, then leaves
//   intruder     hosts and starts a match of its own with bots, then reports positions
//                in it and, forged, in the match named by a fifth argument
'use strict';
const path = require('path');
const { io } = require(path.join(process.argv[2], 'node_modules', 'socket.io-client'));

const port = process.argv[3];
const part = process.argv[4];
const seconds = Number(process.argv[5] || 20);
const foreign = process.argv[6] || '';
const id = require('crypto').randomBytes(12).toString('hex');
const me = { id, name: 'Peer', team: 0, league: 0, fighter: 0, slot1: 0, slot2: 5, slot3: 10, mm_score: 0 };
const serial = JSON.stringify(me).replace(/"/g, "'");

const socket = io(`http://127.0.0.1:${port}`, { transports: ['websocket'], reconnection: false });
const say = (event, data) => console.log(JSON.stringify({ event, ...data }));
let timer = null;
const heard = {};  // positions received, by sender
let done = false;
const quit = () => {
  if (done) return;
  done = true;
  if (part === 'intruder') say('heard', { from: heard });
  clearInterval(timer);
  socket.close();
  setTimeout(() => process.exit(0), 100);
};
setTimeout(quit, seconds * 1000);

const report = (match) => {
  let t = 0;
  timer = setInterval(() => {
    t += 0.2;
    socket.volatile.emit('pos', { match, xyz: `${(100 + 40 * t).toFixed(2)},600,100` });
    if (foreign) socket.volatile.emit('pos', { match: foreign, xyz: '100,600,100' });
  }, 200);
};

let kept = '';  // the match this peer plays in
const ask = () => socket.emit('requestMatch', {
  game: 'skylance', operation: '2', id, mmscore: '0', timeout: '5', playersCnt: '1', playerData: serial,
});
socket.on('connected', ask);
socket.on('requestMatch', (m) => {
  const people = String(m.playersData).split('#').filter((s) => s && !s.includes("'bot-")).length;
  // A host wants the game in its match: a match of itself and bots is given up
  // and the request made again, so the peer stays first in the pool until the game asks.
  if (part !== 'leaving-guest' && part !== 'intruder' && people < 2) {
    socket.emit('cancelMatch', { match: m.match });
    return ask();
  }
  kept = m.match;
  say('requestMatch', { match: m.match, host: m.host === m.you, you: m.you });
  if ((part !== 'double-host' && part !== 'intruder') || m.host !== m.you) return;
  // Bots get a name and the loadout the game gives them; people stay as the server wrote them.
  const roster = String(m.playersData).split('#').filter((s) => s).map((s) => {
    const p = JSON.parse(s.replace(/'/g, '"'));
    if (String(p.id).startsWith('bot-')) Object.assign(p, { name: `Bot ${p.id.slice(4)}`, fighter: 1, slot1: 0, slot2: 5, slot3: 10 });
    return JSON.stringify(p).replace(/"/g, "'") + '#';
  }).join('');
  const start = (match) => socket.emit('startMatch', { match, operation: '2', sceneNo: '1', playersData: roster });
  start(m.match);
  if (part === 'intruder') return;
  start(m.match);
  start('f'.repeat(m.match.length));
});
socket.on('startMatch', (m) => {
  say('startMatch', { match: m.match });
  if (part === 'double-host' || part === 'intruder') report(m.match);
  if (part === 'leaving-guest') {
    report(m.match);
    setTimeout(quit, 2000);
  }
});
for (const event of ['matchCancelled', 'playerLeft', 'error'])
  socket.on(event, (m) => (!m.match || m.match === kept) && say(event, m));
socket.on('pos', (m) => {
  heard[m.id] = (heard[m.id] || 0) + 1;
});
// Its part is over when its match is cancelled or the server goes.
socket.on('matchCancelled', (m) => m.match === kept && quit());
socket.on('disconnect', quit);
socket.on('connect_error', (e) => say('connect_error', { message: e.message }));
