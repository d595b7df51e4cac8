'use strict';
// Socket.IO 4 peer for the engine's Socket.IO client tests. Listens on
// 127.0.0.1 (port from --port, default any free one; wss with --key/--cert)
// and prints "PORT <n>" once listening. Flags --ping-interval and
// --ping-timeout (ms) shorten the heartbeat.
//   on connect          emits "welcome" {"sid": ...}
//   "echo" data         emits "echo" data back to the sender
//   "burst" {"count":n} emits "tick" {"i": k} for k = 0..n-1
//   "posburst" {"count":n} emits n match-style "pos" samples (ids "p0".., text values)
//   "kick"              disconnects the socket from the server side
const http = require('http');
const https = require('https');
const { Server } = require('socket.io');
const { parseArgs, tlsOptions, announce, exitWithParent } = require('./common');

const args = parseArgs(process.argv.slice(2));
const tls = tlsOptions(args);
const httpServer = tls ? https.createServer(tls) : http.createServer();
const io = new Server(httpServer, {
  transports: ['websocket'],
  pingInterval: Number(args['ping-interval']) || 25000,
  pingTimeout: Number(args['ping-timeout']) || 20000,
});

io.on('connection', (socket) => {
  socket.emit('welcome', { sid: socket.id });
  socket.on('echo', (data) => socket.emit('echo', data));
  socket.on('burst', (data) => {
    const count = Math.min(Number(data && data.count) || 0, 10000);
    for (let i = 0; i < count; i++) socket.emit('tick', { i });
  });
  socket.on('posburst', (data) => {
    const count = Math.min(Number(data && data.count) || 0, 64);
    for (let i = 0; i < count; i++) {
      socket.emit('pos', { match: 'a3f09c12be77', id: `p${i}`, xyz: `${1200.5 + i},${310.25 - i},-842.125` });
    }
  });
  socket.on('kick', () => socket.disconnect(true));
});

httpServer.listen(Number(args.port) || 0, '127.0.0.1', () => announce(httpServer));
exitWithParent();
