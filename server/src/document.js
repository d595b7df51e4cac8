// The profile document: 24 keys in a fixed order. Only these keys are stored,
// each checked against its type; "client_old_id" and "inv_cnt" belong to the
// server and are never taken from a request.
export const DOCUMENT_KEYS = [
  'client_old_id', 'notif_id', 'name', 'avatar_no', 'xp', 'score', 'wave', 'gold', 'mm_score', 'inv_cnt',
  'pack_flags', 'inv_redeem', 'gift_code', 'fighter_id', 'missile_slot_1', 'missile_slot_2', 'missile_slot_3',
  'reward_day', 'reward_finish', 'energy_time', 'sw_spins', 'missions_data', 'fighters_data', 'missiles_data',
];

export const SERVER_KEYS = new Set(['client_old_id', 'inv_cnt']);

const TEXT_LIMITS = { notif_id: 256, gift_code: 64 };
// The game's own capacities of its item arrays and index fields, used when the
// served database does not say how many rows a section has.
const ITEM_ARRAYS = { missions_data: 100, fighters_data: 60, missiles_data: 100 };
const FIGHTER_CAPACITY = 60;
const MISSILE_CAPACITY = 100;
export const NAME_MAX = 20;

const TYPES = {};
for (const k of DOCUMENT_KEYS) TYPES[k] = 'count';
for (const k of ['notif_id', 'gift_code']) TYPES[k] = 'text';
TYPES.name = 'name';
TYPES.inv_redeem = 'bool';
// The trophy score keeps the whole 32-bit range the game's document allows.
TYPES.score = 'int';
TYPES.client_old_id = 'int';
TYPES.avatar_no = 'avatar';
TYPES.fighter_id = 'fighter';
for (const k of ['missile_slot_1', 'missile_slot_2', 'missile_slot_3']) TYPES[k] = 'missile';
for (const k of Object.keys(ITEM_ARRAYS)) TYPES[k] = 'items';

// The kind of value a key holds, for tools that write documents: 'int', 'bool' or 'text'.
export function valueKind(key) {
  const t = TYPES[key];
  if (t === 'bool') return 'bool';
  if (t === 'name' || t === 'text' || t === 'items') return 'text';
  return t === undefined ? undefined : 'int';
}

const INT_MIN = -2147483648;
const INT_MAX = 2147483647;

// An integer as the game reads it: a JSON number or its text; 32-bit signed.
export function parseInt32(v) {
  let n;
  if (typeof v === 'number') n = v;
  else if (typeof v === 'string' && /^\s*-?\d{1,10}\s*$/.test(v)) n = Number(v);
  else return undefined;
  return Number.isInteger(n) && n >= INT_MIN && n <= INT_MAX ? n : undefined;
}

// A 32-bit integer in [lo, hi), or undefined.
export function parseIntIn(v, lo, hi = INT_MAX + 1) {
  const n = parseInt32(v);
  return n !== undefined && n >= lo && n < hi ? n : undefined;
}

function parseBool(v) {
  if (typeof v === 'boolean') return v;
  if (v === 'true' || v === 'True') return true;
  if (v === 'false' || v === 'False') return false;
  return undefined;
}

// Characters a name never keeps: control characters (C0, C1, line and paragraph
// separators), bidirectional marks, embeddings, overrides and isolates (they
// turn the text around them in other players' screens), lone surrogates (no
// UTF-8 form), and the separators the game's readers neither unescape nor
// tolerate: ":", ",", ";", quotes, "#" and backslashes.
// eslint-disable-next-line no-control-regex -- control characters are what this removes
const NAME_DROP = /[\u0000-\u001f\u007f-\u009f\u061c\u200e\u200f\u2028-\u202e\u2066-\u2069:,;"'#\\]|[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g;

// The one name sanitiser for every name the server stores or queues: the
// cleaned, trimmed name of at most NAME_MAX characters, or undefined when it is
// not a text or nothing is left.
export function sanitiseName(v) {
  if (typeof v !== 'string') return undefined;
  const cleaned = [...v.replace(NAME_DROP, '').trim()].slice(0, NAME_MAX).join('').trim();
  return cleaned.length > 0 ? cleaned : undefined;
}

function parseText(v, max) {
  if (typeof v !== 'string') v = typeof v === 'number' ? String(v) : undefined;
  if (v === undefined) return undefined;
  // Kept free of characters that would need escaping in the answers.
// eslint-disable-next-line no-control-regex -- control characters are what this removes
  v = v.replace(/[\u0000-\u001f\u007f"\\]/g, '');
  return v.length <= max ? v : undefined;
}

// One owned record of an item array as the game writes it: "L<level>" for
// missions and fighters, "A<ammo>,U<unlocked>" for missiles (an empty record
// is an item not owned). The number is captured: only a ten-digit one can pass
// the 32-bit range.
const NUMBER = '(0|[1-9]\\d{0,9})';
const RECORD = {
  missions_data: new RegExp(`^L${NUMBER}$`),
  fighters_data: new RegExp(`^L${NUMBER}$`),
  missiles_data: new RegExp(`^A${NUMBER},U[01]$`),
};

// Item arrays: records each followed by ";", at most the game's capacity, owned
// records only at rows the served database has (rows: undefined when unknown).
function parseItems(key, v, rows) {
  const capacity = ITEM_ARRAYS[key];
  if (typeof v !== 'string' || v.length > capacity * 28) return undefined;
  if (v === '') return v;
  if (!v.endsWith(';')) return undefined;
  const record = RECORD[key];
  // Walked in place: most rows are not owned (empty) and need no text of their own.
  for (let i = 0, start = 0; start < v.length; ++i) {
    if (i >= capacity) return undefined;
    // An item not owned: an empty record.
    if (v.charCodeAt(start) === 59) {
      ++start;
      continue;
    }
    if (rows !== undefined && i >= rows) return undefined;
    // Found: the text ends with ";".
    const end = v.indexOf(';', start);
    const m = record.exec(v.slice(start, end));
    if (m === null || (m[1].length === 10 && Number(m[1]) > INT_MAX)) return undefined;
    start = end + 1;
  }
  return v;
}

// limits: { fighters, missiles, avatars } row counts of the served database
// (readDocumentLimits); a missing member falls back to the game's capacity.
export function parseValue(key, v, limits = {}) {
  switch (TYPES[key]) {
    case 'int': return parseInt32(v);
    case 'count': return parseIntIn(v, 0);
    case 'avatar': return parseIntIn(v, 0, limits.avatars);
    case 'fighter': return parseIntIn(v, 0, limits.fighters ?? FIGHTER_CAPACITY);
    case 'missile': return parseIntIn(v, 0, limits.missiles ?? MISSILE_CAPACITY);
    case 'bool': return parseBool(v);
    case 'name': return sanitiseName(v);
    case 'text': return parseText(v, TEXT_LIMITS[key]);
    case 'items': return parseItems(key, v,
      key === 'fighters_data' ? limits.fighters : key === 'missiles_data' ? limits.missiles : undefined);
    default: return undefined;
  }
}

// The client's entries that may be stored: document keys only, server keys
// ignored, values checked against their type and the served database's ranges.
// Returns the accepted entries and the names of rejected ones (for the log).
export function filterDocument(body, limits = {}) {
  const accepted = {};
  const rejected = [];
  for (const key of DOCUMENT_KEYS) {
    if (SERVER_KEYS.has(key) || !Object.prototype.hasOwnProperty.call(body, key)) continue;
    const value = parseValue(key, body[key], limits);
    if (value === undefined) rejected.push(key);
    else accepted[key] = value;
  }
  return { accepted, rejected };
}

// The stored document in key order, with the server's own entries.
export function orderedDocument(doc, serverFields) {
  const out = {};
  for (const key of DOCUMENT_KEYS) {
    if (key === 'client_old_id') out[key] = serverFields.client_old_id;
    else if (key === 'inv_cnt') out[key] = serverFields.inv_cnt;
    else if (Object.prototype.hasOwnProperty.call(doc, key)) out[key] = doc[key];
  }
  return out;
}

export function asTexts(obj) {
  const out = {};
  for (const [k, v] of Object.entries(obj)) out[k] = String(v);
  return out;
}
