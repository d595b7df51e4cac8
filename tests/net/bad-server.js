'use strict';
// A server that answers every request of the game with one kind of bad answer:
//   node bad-server.js <log file> html|garbage|huge|array|status500
// It writes "listening <port>" to the log file once it listens on 127.0.0.1.
const http = require('http');
const fs = require('fs');

const [logFile, mode] = process.argv.slice(2);
const bodies = {
  html: '<!DOCTYPE html><html><body><h1>502 Bad Gateway</h1></body></html>',
  garbage: '\u0000\u00ff{{{"client_id": nope',
  array: '["5f0c1e2d3a4b5c6d7e8f9a0b", 1, null]',
};
const server = http.createServer((req, res) => {
  req.resume();
  req.on('end', () => {
    if (mode === 'status500') {
      res.writeHead(500);
      return res.end('internal');
    }
    res.writeHead(200, { 'Content-Type': 'text/html' });
    if (mode === 'huge') {
      const block = Buffer.alloc(1024 * 1024, 'y');
      let left = 24;
      const pump = () => {
        while (left-- > 0) if (!res.write(block)) return res.once('drain', pump);
        res.end();
      };
      return pump();
    }
    res.end(bodies[mode] ?? 'none');
  });
});
server.listen(0, '127.0.0.1', () => fs.appendFileSync(logFile, `listening ${server.address().port}\n`));
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
