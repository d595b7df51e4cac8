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
const ITEM_ARRAYS = { missions_data: 100, fighters_data: 60, missiles_data: 100 };
export const NAME_MAX = 20;

const TYPES = {};
for (const k of DOCUMENT_KEYS) TYPES[k] = 'int';
for (const k of ['notif_id', 'gift_code']) TYPES[k] = 'text';
TYPES.name = 'name';
TYPES.inv_redeem = 'bool';
for (const k of Object.keys(ITEM_ARRAYS)) TYPES[k] = 'items';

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

function parseBool(v) {
  if (typeof v === 'boolean') return v;
  if (v === 'true' || v === 'True') return true;
  if (v === 'false' || v === 'False') return false;
  return undefined;
}

// Names travel into other players' games, whose readers neither unescape JSON nor
// tolerate separators: line feeds and other control characters, ":", ",", ";",
// quotes, "#" and backslashes are removed, and the length is capped.
export function sanitiseName(v) {
  if (typeof v !== 'string') return undefined;
  const cleaned = v.replace(/[\u0000-\u001f\u007f-\u009f\u2028\u2029:,;"'#\\]/g, '').trim();
  return [...cleaned].slice(0, NAME_MAX).join('');
}

function parseText(v, max) {
  if (typeof v !== 'string') v = typeof v === 'number' ? String(v) : undefined;
  if (v === undefined) return undefined;
  // Kept free of characters that would need escaping in the answers.
  v = v.replace(/[\u0000-\u001f\u007f"\\]/g, '');
  return v.length <= max ? v : undefined;
}

// Item arrays are the game's own text form: records of letters, digits, "," and
// "-", each followed by ";".
function parseItems(v, records) {
  if (typeof v !== 'string' || v.length > records * 28) return undefined;
  if (!/^[A-Za-z0-9,;-]*$/.test(v)) return undefined;
  return v;
}

export function parseValue(key, v) {
  switch (TYPES[key]) {
    case 'int': return parseInt32(v);
    case 'bool': return parseBool(v);
    case 'name': return sanitiseName(v);
    case 'text': return parseText(v, TEXT_LIMITS[key]);
    case 'items': return parseItems(v, ITEM_ARRAYS[key]);
    default: return undefined;
  }
}

// The client's entries that may be stored: document keys only, server keys
// ignored, values type-checked. Returns the accepted entries and the names of
// rejected ones (for the log).
export function filterDocument(body) {
  const accepted = {};
  const rejected = [];
  for (const key of DOCUMENT_KEYS) {
    if (SERVER_KEYS.has(key) || !Object.prototype.hasOwnProperty.call(body, key)) continue;
    const value = parseValue(key, body[key]);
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
