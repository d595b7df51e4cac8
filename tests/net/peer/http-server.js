'use strict';
// HTTP (or HTTPS with --key/--cert) peer for the engine's HTTP client tests.
// Listens on 127.0.0.1 (port from --port, default any free one) and prints
// "PORT <n>" on stdout once listening.
//   /echo            200, JSON {method, url, headers, body, bodyLength}
//   /delay?ms=N      waits N ms, then answers like /echo
//   /status/N        answers status N with the text "status N"
//   /huge?bytes=N    200 with N bytes of 'x' (chunked unless &length=1)
//   /bytes           200 with the bytes 0..255 (binary body)
const http = require('http');
const https = require('https');
const { parseArgs, tlsOptions, announce, exitWithParent } = require('./common');

const args = parseArgs(process.argv.slice(2));
const tls = tlsOptions(args);

function echo(req, res, body) {
  const text = JSON.stringify({
    method: req.method,
    url: req.url,
    headers: req.headers,
    body: body.toString('utf8'),
    bodyLength: body.length,
  });
  res.writeHead(200, { 'Content-Type': 'application/json' });
  res.end(text);
}

function huge(res, bytes, withLength) {
  const headers = { 'Content-Type': 'application/octet-stream' };
  if (withLength) headers['Content-Length'] = String(bytes);
  res.writeHead(200, headers);
  const block = Buffer.alloc(64 * 1024, 'x');
  let left = bytes;
  const pump = () => {
    while (left > 0) {
      const n = Math.min(left, block.length);
      left -= n;
      if (!res.write(n === block.length ? block : block.subarray(0, n))) {
        res.once('drain', pump);
        return;
      }
    }
    res.end();
  };
  res.on('error', () => {});
  pump();
}

function handle(req, res) {
  const chunks = [];
  req.on('data', (c) => chunks.push(c));
  req.on('end', () => {
    const body = Buffer.concat(chunks);
    const url = new URL(req.url, 'http://peer');
    const path = url.pathname;
    if (path === '/echo') return echo(req, res, body);
    if (path === '/delay') {
      const ms = Math.min(Number(url.searchParams.get('ms')) || 0, 60000);
      const timer = setTimeout(() => echo(req, res, body), ms);
      res.on('close', () => clearTimeout(timer));
      return undefined;
    }
    const status = /^\/status\/(\d{3})$/.exec(path);
    if (status) {
      res.writeHead(Number(status[1]), { 'Content-Type': 'text/plain' });
      return res.end(`status ${status[1]}`);
    }
    if (path === '/huge') {
      const bytes = Math.min(Number(url.searchParams.get('bytes')) || 0, 256 * 1024 * 1024);
      return huge(res, bytes, url.searchParams.get('length') === '1');
    }
    if (path === '/bytes') {
      const all = Buffer.alloc(256);
      for (let i = 0; i < 256; i++) all[i] = i;
      res.writeHead(200, { 'Content-Type': 'application/octet-stream' });
      return res.end(all);
    }
    res.writeHead(404, { 'Content-Type': 'text/plain' });
    return res.end('no such route');
  });
}

const server = tls ? https.createServer(tls, handle) : http.createServer(handle);
server.keepAliveTimeout = 60000;
server.listen(Number(args.port) || 0, '127.0.0.1', () => announce(server));
exitWithParent();
