'use strict';
// Shared by the test peers: command-line flags, TLS material and the rule that
// a peer lives only as long as the test that started it keeps its stdin open.
const fs = require('fs');

function parseArgs(argv) {
  const args = {};
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (!a.startsWith('--')) continue;
    const next = argv[i + 1];
    if (next === undefined || next.startsWith('--')) {
      args[a.slice(2)] = true;
    } else {
      args[a.slice(2)] = next;
      i++;
    }
  }
  return args;
}

// --key and --cert name PEM files; both or neither.
function tlsOptions(args) {
  if (!args.key && !args.cert) return null;
  if (!args.key || !args.cert) throw new Error('--key and --cert go together');
  return { key: fs.readFileSync(args.key), cert: fs.readFileSync(args.cert) };
}

// The test harness reads the first stdout line to learn the port.
function announce(server) {
  const { port } = server.address();
  process.stdout.write(`PORT ${port}\n`);
}

function exitWithParent() {
  process.stdin.on('end', () => process.exit(0));
  process.stdin.on('error', () => process.exit(0));
  process.stdin.resume();
  process.on('SIGTERM', () => process.exit(0));
}

module.exports = { parseArgs, tlsOptions, announce, exitWithParent };
