// Reads the constants the server needs from the game database it serves, so
// the invitation rules follow the same data the players' games download.
function findSectionRows(text, name) {
  const header = '#' + name;
  let found = false;
  const content = [];
  for (const line of text.split('\n')) {
    if (line.length === 0) continue;
    if (!found) {
      if (line === header) found = true;
      continue;
    }
    if (line.startsWith('#')) break;
    content.push(line);
  }
  if (!found) return undefined;
  return content.join('\n').trim().split('\n').slice(1).map((r) => r.trim());
}

function intColumn(cols, i) {
  const s = (cols[i] ?? '').trim();
  return /^-?\d{1,10}$/.test(s) ? Number(s) : undefined;
}

// { maxInviteCount, inviteRedeemGold } from "Game Constants" (columns 6 and 7),
// or undefined members when the text does not hold them.
export function readInviteConstants(text) {
  const rows = findSectionRows(String(text), 'Game Constants');
  if (!rows || rows.length === 0) return { maxInviteCount: undefined, inviteRedeemGold: undefined };
  const cols = rows[0].split(',');
  return { maxInviteCount: intColumn(cols, 6), inviteRedeemGold: intColumn(cols, 7) };
}

const rowCount = (text, name) => {
  const rows = findSectionRows(text, name);
  const n = rows ? rows.filter((r) => r.length > 0).length : 0;
  return n > 0 ? n : undefined;
};

// The ranges a profile document is checked against: the row counts of
// "Fighters", "Missiles" and "Leagues" and AvatarCount ("Game Constants" column
// 11); undefined members when the text does not hold them.
export function readDocumentLimits(text) {
  const s = String(text);
  const constants = findSectionRows(s, 'Game Constants');
  const avatars = constants && constants.length ? intColumn(constants[0].split(','), 11) : undefined;
  return {
    fighters: rowCount(s, 'Fighters'),
    missiles: rowCount(s, 'Missiles'),
    leagues: rowCount(s, 'Leagues'),
    avatars: avatars > 0 ? avatars : undefined,
  };
}
