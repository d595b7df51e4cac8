#!/usr/bin/env bash
# Load measurement of profile updates (PUT client_id/{id}) on loopback: starts a
# server with a fresh store, creates accounts, then runs wrk for a bounded time
# with the transaction bodies the game sends after a mission. Needs wrk
# (Debian package "wrk"). Not part of the test run.
#   RATE (2000): updates per second to hold; each connection waits between its
#     requests so that together they keep about this rate. RATE=0: as fast as
#     the connections can go (the server's ceiling).
#   LOAD_SECONDS (30)  CONNECTIONS (40)  THREADS (4)  ACCOUNTS (200)  LOG_LEVEL (info)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${LOAD_SECONDS:-30}
connections=${CONNECTIONS:-40}
rate=${RATE:-2000}
# wrk's pause after each answer, in whole milliseconds, 3 ms less than the pacing
# interval to make up for the answer's own time and the timer's lateness.
pause=0
if [ "$rate" -gt 0 ]; then pause=$(( connections * 1000 / rate - 3 )); [ "$pause" -ge 1 ] || pause=1; fi
threads=${THREADS:-4}
accounts=${ACCOUNTS:-200}
command -v wrk >/dev/null || { echo "load.sh: wrk is not installed (apt-get install wrk)" >&2; exit 1; }

work=$(mktemp -d)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

project=skylance
access=load-test
(cd "$here" && HOST=127.0.0.1 PORT=0 TLS_PORT=0 DATA_DIR="$work/data" PROJECT_NAME=$project ACCESS_PARAM=$access \
  RATE_LIMIT_RPS=0 ACCOUNTS_PER_MINUTE=100000 LOG_LEVEL=${LOG_LEVEL:-info} exec node src/index.js >"$work/server.log" 2>&1) &
server_pid=$!
for _ in $(seq 50); do
  url=$(grep -o '"msg":"listening","url":"http://127.0.0.1:[0-9]*"' "$work/server.log" 2>/dev/null | grep -o 'http://[^"]*' || true)
  [ -n "$url" ] && break
  sleep 0.1
done
[ -n "$url" ] || { echo "load.sh: server did not start" >&2; cat "$work/server.log" >&2; exit 1; }
base="$url/api/$project"

node - "$base" "$access" "$accounts" >"$work/ids.lua" <<'EOF'
const [base, p, n] = process.argv.slice(2);
const doc = (i) => JSON.stringify({ name: `Load ${i}`, gold: 1000, xp: 10, score: 5, mm_score: i % 100,
  missions_data: 'L1;'.repeat(20) + ';'.repeat(80), fighters_data: 'L1;L1;' + ';'.repeat(58),
  missiles_data: 'A20,U1;A10,U1;' + ';'.repeat(98) });
const ids = [];
for (let i = 0; i < Number(n); ++i) {
  const r = await fetch(`${base}/client?p=${p}`, { method: 'PUT', body: doc(i), headers: { 'Content-Type': 'application/json' } });
  ids.push((await r.json()).client_id);
}
console.log('ids = {' + ids.map((id) => `"${id}"`).join(',') + '}');
EOF

cat >"$work/update.lua" <<EOF
dofile("$work/ids.lua")
local n = 0
request = function()
  n = n + 1
  local id = ids[(n % #ids) + 1]
  local body = string.format(
    '{"gold":%d,"score":%d,"mm_score":%d,"missiles_data":"A%d,U1;A10,U1;%s","wave":%d,"missions_data":"%s"}',
    1000 + n, 5 + n % 50, n % 100, n % 500, string.rep(";", 98), n % 30, string.rep("L1;", 20) .. string.rep(";", 80))
  return wrk.format("PUT", "/api/$project/client_id/" .. id .. "?p=$access",
    { ["Content-Type"] = "application/json" }, body)
end
if $pause > 0 then
  delay = function() return $pause end
end
done = function(summary, latency, requests)
  io.write(string.format("updates/s %.0f  p50 %.2f ms  p99 %.2f ms  max %.2f ms  errors %d\n",
    summary.requests / (summary.duration / 1e6), latency:percentile(50) / 1000, latency:percentile(99) / 1000,
    latency.max / 1000, summary.errors.status + summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.timeout))
end
EOF

echo "load.sh: $accounts accounts, $connections connections (pause ${pause} ms), $threads threads, ${seconds}s against $url"
wrk -t"$threads" -c"$connections" -d"${seconds}s" --latency -s "$work/update.lua" "$url"
answers=$(grep -c '"route":"client_id","status":200.*"answer":"ok"' "$work/server.log" || true)
others=$(grep '"route":"client_id"' "$work/server.log" | grep -vc '"answer":"ok"' || true)
echo "load.sh: the server logged $answers updates answered \"ok\" and $others other answers"
