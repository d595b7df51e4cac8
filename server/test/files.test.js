import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { P, PROJECT, startServer } from './helpers.js';

const sha256 = (b) => crypto.createHash('sha256').update(b).digest('hex');

// A raw request line, for targets an HTTP client library would refuse or rewrite.
function rawRequest(port, target) {
  return new Promise((resolve, reject) => {
    const s = net.connect(port, '127.0.0.1', () => s.end(`GET ${target} HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n`));
    let out = '';
    s.on('data', (d) => { out += d.toString('latin1'); });
    s.on('end', () => resolve({ status: Number(/^HTTP\/1\.1 (\d+)/.exec(out)?.[1] ?? 0), text: out }));
    s.on('error', reject);
  });
}

describe('clock, files and pictures', () => {
  let t;
  before(async () => { t = await startServer(); });
  after(() => t.stop());

  test('ping answers the UTC time as YYYY-MM-DD HH:MM:SS', async () => {
    const before = Date.now();
    const res = await t.request('GET', t.api('ping'));
    assert.equal(res.status, 200);
    assert.match(res.text, /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/);
    const served = Date.parse(res.text.replace(' ', 'T') + 'Z');
    assert.ok(Math.abs(served - before) < 5000, `server time ${res.text} is near now`);
  });

  test('the project segment is matched case-insensitively, the access parameter exactly', async () => {
    for (const project of [PROJECT, PROJECT.toLowerCase(), PROJECT.toUpperCase()]) {
      assert.equal((await t.request('GET', `/api/${project}/ping?p=${P}`)).status, 200, project);
    }
    const cases = [
      [`/api/${PROJECT}/ping`, 403],
      [`/api/${PROJECT}/ping?p=wrong`, 403],
      [`/api/${PROJECT}/ping?p=${P.toUpperCase()}`, 403],
      [`/api/${PROJECT}/ping?p=`, 403],
      [`/api/other/ping?p=${P}`, 404],
      [`/api/${PROJECT}/nosuchroute?p=${P}`, 404],
      [`/api/${PROJECT}/client_id/${'a'.repeat(24)}?p=wrong`, 403],
    ];
    for (const [target, status] of cases) assert.equal((await t.request('GET', target)).status, status, target);
    assert.equal((await t.request('POST', t.api('ping'))).status, 405);
    assert.equal((await t.request('DELETE', t.api(`client_id/${'a'.repeat(24)}`))).status, 405);
  });

  test('a file and its stamp: the SHA-256 of its bytes, changing with the content', async () => {
    const file = path.join(t.fx.files, 'commondb.dat');
    const stamp = await t.request('GET', t.api('files/commondb.dat', '&time=1'));
    assert.equal(stamp.status, 200);
    assert.equal(stamp.text, sha256(fs.readFileSync(file)));
    const body = await t.request('GET', t.api('files/commondb.dat'));
    assert.equal(body.status, 200);
    assert.deepEqual(body.buf, fs.readFileSync(file));
    // Byte-stable: asked again, the same text.
    assert.equal((await t.request('GET', t.api('files/commondb.dat', '&time=1'))).text, stamp.text);

    fs.appendFileSync(file, '#Extra\ntitle\n');
    const changed = await t.request('GET', t.api('files/commondb.dat', '&time=1'));
    assert.notEqual(changed.text, stamp.text);
    assert.equal(changed.text, sha256(fs.readFileSync(file)));
    assert.match((await t.request('GET', t.api('files/commondb.dat'))).text, /#Extra/);
  });

  test('a missing file gets 404 on both the stamp and the fetch', async () => {
    for (const name of ['Dicfa.txt', 'Dicxx.txt', 'codes.json', 'nothing.txt']) {
      assert.equal((await t.request('GET', t.api(`files/${name}`, '&time=1'))).status, 404, name);
      assert.equal((await t.request('GET', t.api(`files/${name}`))).status, 404, name);
    }
    assert.equal((await t.request('GET', t.api('files/Dicen.txt', '&time=1'))).status, 200);
    assert.equal((await t.request('GET', t.api('files/Career.txt'))).text, 'Missions$one');
  });

  test('pictures are served from Textures as JPEG bytes', async () => {
    const res = await t.request('GET', `/api/${PROJECT.toLowerCase()}/files/Textures/Lv2-0x0.jpg?p=${P}`);
    assert.equal(res.status, 200);
    assert.equal(res.headers['content-type'], 'image/jpeg');
    assert.deepEqual(res.buf, t.fx.jpeg);
    assert.equal((await t.request('GET', t.api('files/Textures/Lv3-0x0.jpg'))).status, 404);
  });

  test('no path trick reaches a file outside the list or the Textures folder', async () => {
    const tricks = [
      'files/../secret.txt', 'files/..%2Fsecret.txt', 'files/%2e%2e%2fsecret.txt', 'files/%2E%2E/secret.txt',
      'files/..%5Csecret.txt', 'files/%2Fetc%2Fpasswd', 'files//etc/passwd', 'files/Textures/..%2F..%2Fsecret.txt',
      'files/Textures/../../secret.txt', 'files/Textures/%2e%2e%2f%2e%2e%2fsecret.txt', 'files/Textures/escape.jpg',
      'files/Textures/..%5C..%5Csecret.txt', 'files/Textures/%00.jpg', 'files/Textures/a%00.jpg', 'files/%',
      'files/Textures/%zz.jpg', 'files/codes.json', 'files/Textures/', 'files/commondb.dat%00',
      'files/Textures/Lv2-0x0.jpg/..', 'files/Textures/Lv2-0x0.jpg%2F..%2F..%2Fsecret.txt',
    ];
    for (const trick of tricks) {
      const res = await rawRequest(t.server.http.port, t.api(trick));
      assert.ok([400, 404].includes(res.status), `${trick} gave ${res.status}`);
      assert.doesNotMatch(res.text, /outside the served folder|root:/, trick);
    }
  });

  test('request lines node refuses, or garbage, get 400 and the server keeps serving', async () => {
    for (const line of ['GET /api/x y z HTTP/1.1', 'NOT-HTTP', 'GET ' + '/a'.repeat(20000) + ' HTTP/1.1']) {
      const res = await new Promise((resolve) => {
        const s = net.connect(t.server.http.port, '127.0.0.1', () => s.end(line + '\r\n\r\n'));
        let out = '';
        s.on('data', (d) => { out += d; });
        s.on('close', () => resolve(out));
        s.on('error', () => resolve(out));
      });
      assert.match(res, /^HTTP\/1\.1 4\d\d/, line.slice(0, 40));
    }
    assert.equal((await t.request('GET', t.api('ping'))).status, 200);
  });

  test('healthz answers without the access parameter', async () => {
    const res = await t.request('GET', '/healthz');
    assert.equal(res.status, 200);
    assert.equal(JSON.parse(res.text).status, 'ok');
  });
});
