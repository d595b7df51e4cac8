// Invitation codes: the account number in seven base-36 characters. The tables
// live in the data file the game reads too, so both sides build the same codes
// (the old restore code is the invitation code, "-" and a four-digit password).
import fs from 'node:fs';

const mod36 = (v) => ((v % 36) + 36) % 36;

function inverse36(u) {
  for (let x = 1; x < 36; ++x) if ((u * x) % 36 === 1) return x;
  return -1;
}

const isIntArray = (a, n) => Array.isArray(a) && a.length === n && a.every(Number.isInteger);

export function loadCodeTables(file) {
  const j = JSON.parse(fs.readFileSync(file, 'utf8'));
  const inv = j.invite;
  if (!inv || !isIntArray(inv.order, 6) || !isIntArray(inv.add, 6) || !isIntArray(inv.check_weights, 6) ||
      !Number.isInteger(inv.check_add) || !Array.isArray(inv.mix) || inv.mix.length !== 6 ||
      !inv.mix.every((row) => isIntArray(row, 6))) {
    throw new Error(`${file}: "invite" needs order, add, mix (6x6), check_add and check_weights`);
  }
  if ([...inv.order].sort().join() !== '0,1,2,3,4,5') throw new Error(`${file}: invite order is not a permutation`);
  for (let i = 0; i < 6; ++i) {
    if (inverse36(mod36(inv.mix[i][i])) < 0) throw new Error(`${file}: invite mix diagonal must be coprime with 36`);
    for (let k = i + 1; k < 6; ++k) if (inv.mix[i][k] !== 0) throw new Error(`${file}: invite mix must be lower triangular`);
  }
  return { order: inv.order, add: inv.add, mix: inv.mix, checkAdd: inv.check_add, checkWeights: inv.check_weights };
}

const codeToChar = (v) => (v < 10 ? String.fromCharCode(48 + v) : String.fromCharCode(87 + v));

export function clientNoToInvId(tables, no) {
  if (!Number.isInteger(no) || no < 0) return '-';
  const d = [];
  let rest = no;
  for (let i = 0; i < 6; ++i) {
    const w = 36 ** (5 - i);
    d.push(Math.floor(rest / w));
    rest %= w;
  }
  const c = [];
  let check = tables.checkAdd;
  for (let i = 0; i < 6; ++i) {
    let v = tables.add[i];
    for (let j = 0; j <= i; ++j) v += tables.mix[i][j] * d[tables.order[j]];
    c.push(mod36(v));
    check += tables.checkWeights[i] * c[i];
  }
  c.push(mod36(check));
  return c.map(codeToChar).join('');
}

export function invIdToClientNo(tables, code) {
  if (typeof code !== 'string') return -1;
  const s = code.toLowerCase();
  if (!/^[0-9a-z]{7}$/.test(s)) return -1;
  const c = [...s].map((ch) => (ch.charCodeAt(0) < 58 ? ch.charCodeAt(0) - 48 : ch.charCodeAt(0) - 87));
  let check = tables.checkAdd;
  for (let i = 0; i < 6; ++i) check += tables.checkWeights[i] * c[i];
  if (mod36(check) !== c[6]) return -1;
  const d = new Array(6).fill(0);
  for (let i = 0; i < 6; ++i) {
    let known = tables.add[i];
    for (let j = 0; j < i; ++j) known += tables.mix[i][j] * d[tables.order[j]];
    d[tables.order[i]] = mod36(inverse36(mod36(tables.mix[i][i])) * mod36(c[i] - known));
  }
  const result = d.reduce((acc, v) => acc * 36 + v, 0);
  return result > 2147483647 ? -1 : result;
}
