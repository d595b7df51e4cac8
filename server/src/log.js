// Structured log lines, one JSON object a line. Callers pass only redacted
// values: account ids, restore codes and the access parameter never reach here.
// "notice" (start and stop of the server) is written at every level but silent.
import fs from 'node:fs';

const LEVELS = { debug: 10, info: 20, warn: 30, error: 40, notice: 50, silent: 100 };

// Standard output, written in batches: the lines of one turn of the event loop
// go out together after it (or at 64 KB), and whatever is left at exit is
// written before the process ends. A write per request line costs a fifth of
// the server's throughput; a batch costs almost nothing.
function bufferedStdout() {
  let pending = [];
  let size = 0;
  let scheduled = false;
  const flush = () => {
    scheduled = false;
    if (!pending.length) return;
    const text = pending.join('');
    pending = [];
    size = 0;
    process.stdout.write(text);
  };
  process.once('exit', () => {
    if (!pending.length) return;
    try {
      fs.writeSync(1, pending.join(''));
    } catch {
      // standard output is gone: nothing left to tell
    }
    pending = [];
  });
  return (line) => {
    pending.push(line);
    size += line.length;
    if (size >= 65536) flush();
    else if (!scheduled) {
      scheduled = true;
      setImmediate(flush);
    }
  };
}

let stdoutWriter;

// Under load many lines share a millisecond: its text is made once.
let stampMs = -1;
let stampText = '';
function timestamp() {
  const ms = Date.now();
  if (ms !== stampMs) {
    stampMs = ms;
    stampText = new Date(ms).toISOString();
  }
  return stampText;
}

export function createLogger(level = 'info', write = (stdoutWriter ??= bufferedStdout())) {
  const min = LEVELS[level] ?? LEVELS.info;
  // The head of a line is put together as text and the fields serialised as
  // they are, with no copy of them made per line. Callers never name a field
  // t, level or msg.
  const emit = (lvl, msg, fields) => {
    if (LEVELS[lvl] < min) return;
    const head = `{"t":"${timestamp()}","level":"${lvl}","msg":${JSON.stringify(String(msg))}`;
    let rest = '}';
    if (fields !== undefined && fields !== null) {
      try {
        const json = JSON.stringify(typeof fields === 'object' && !Array.isArray(fields) ? fields : { ...fields });
        if (json?.startsWith('{') && json.length > 2) rest = ',' + json.slice(1);
      } catch {
        rest = ',"note":"unserialisable fields"}';
      }
    }
    write(head + rest + '\n');
  };
  return {
    debug: (msg, fields) => emit('debug', msg, fields),
    info: (msg, fields) => emit('info', msg, fields),
    warn: (msg, fields) => emit('warn', msg, fields),
    error: (msg, fields) => emit('error', msg, fields),
    notice: (msg, fields) => emit('notice', msg, fields),
  };
}

// Free text from a request (the debug route, raw paths): anything that looks
// like an account id or an old restore code masked, the length capped, and
// every character outside printable ASCII written as a \u escape, so control
// characters, bidirectional overrides and lone surrogates from the network
// never reach a log reader raw.
export function sanitiseForLog(text, max = 200) {
  let s = String(text);
  const cut = s.length > max;
  if (cut) s = s.slice(0, max);
  s = s.replace(/[0-9a-fA-F]{24}/g, '[id]').replace(/[0-9a-zA-Z]{7}-\d{4}/g, '[code]');
  s = s.replace(/[^\x20-\x7e]/g, (c) => '\\u' + c.charCodeAt(0).toString(16).padStart(4, '0'));
  return cut ? s + '…' : s;
}

// A raw request path for the log of a request no route took: no query (it
// holds the access parameter), ids masked, capped.
export function redactRawPath(rawUrl) {
  const q = rawUrl.indexOf('?');
  return sanitiseForLog(q >= 0 ? rawUrl.slice(0, q) : rawUrl, 120);
}
