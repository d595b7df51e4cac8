// The served files: the dictionaries, the career script and the game database
// by a fixed list of names, and pictures from Textures/. A name from a request
// is only ever compared with the list or checked against a strict pattern, and
// the resolved path must stay inside the folder.
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';

const LANGUAGES = ['fa', 'ar', 'en', 'fr', 'it', 'es', 'gr', 'jp', 'ch', 'ru'];
const PICTURE_NAME = /^[A-Za-z0-9][A-Za-z0-9_-]{0,120}(\.[A-Za-z0-9_-]{1,16}){0,3}\.(jpg|jpeg|png)$/i;
const MAX_TEXT_FILE = 32 * 1024 * 1024;

export class FileServer {
  constructor(filesDir, dbFile, log) {
    this.dir = filesDir;
    this.dbFile = dbFile;
    this.log = log;
    this.names = new Set([...LANGUAGES.map((l) => `Dic${l}.txt`), 'Career.txt', dbFile]);
    this.cache = new Map(); // name -> { key, bytes, stamp }
    this.checked = new Map(); // name -> entry (or null: missing) already looked at in this turn of the event loop
  }

  isServedName(name) {
    return this.names.has(name);
  }

  // { bytes, stamp } of a listed file, or undefined when it is missing. Cached
  // until the file's size, times or inode change; bytes and stamp always match.
  // A file is looked at once per turn of the event loop: under load every
  // profile update needs the database's ranges, and one stat for all requests
  // of a turn is enough to see a file replaced between two requests.
  readListed(name) {
    if (!this.isServedName(name)) return undefined;
    const seen = this.checked.get(name);
    if (seen !== undefined) return seen ?? undefined;
    const entry = this.lookUp(name);
    if (this.checked.size === 0) setImmediate(() => this.checked.clear());
    this.checked.set(name, entry ?? null);
    return entry;
  }

  lookUp(name) {
    const file = path.join(this.dir, name);
    let st;
    try {
      st = fs.statSync(file);
    } catch (e) {
      if (e.code === 'ENOENT' || e.code === 'ENOTDIR') return undefined;
      throw e;
    }
    if (!st.isFile()) return undefined;
    if (st.size > MAX_TEXT_FILE) throw new Error(`served file ${name} is larger than ${MAX_TEXT_FILE} bytes`);
    const key = `${st.size}:${st.mtimeMs}:${st.ctimeMs}:${st.ino}`;
    const hit = this.cache.get(name);
    if (hit && hit.key === key) return hit;
    const bytes = fs.readFileSync(file);
    const entry = { key, bytes, stamp: crypto.createHash('sha256').update(bytes).digest('hex') };
    this.cache.set(name, entry);
    this.checkText(name, bytes);
    return entry;
  }

  // The game reads these texts line by line without removing carriage returns
  // or a byte-order mark: warn the operator, serve the bytes unchanged.
  checkText(name, bytes) {
    const problems = [];
    if (bytes.length >= 3 && bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf) problems.push('byte-order mark');
    if (bytes.includes(0x0d)) problems.push('carriage returns');
    if (problems.length) this.log.warn('served file needs fixing', { file: name, problems });
  }

  databaseText() {
    const entry = this.readListed(this.dbFile);
    if (!entry) return undefined;
    entry.text ??= entry.bytes.toString('utf8');
    return { text: entry.text, stamp: entry.stamp };
  }

  // The game uses a terrain tile only when it is longer than 512000 bytes and
  // fetches a shorter one again on every run: tell the operator once per tile.
  checkTerrain(name, size) {
    if (!/^Lv\d+-\d+x\d+\.jpg$/i.test(name) || size > 512000) return;
    this.warnedTiles ??= new Set();
    if (this.warnedTiles.has(name)) return;
    this.warnedTiles.add(name);
    this.log.warn('terrain tile too small for the game', { file: name, bytes: size, needs_more_than: 512000 });
  }

  // Absolute path of a picture inside Textures/, or undefined.
  picturePath(name) {
    if (!PICTURE_NAME.test(name) || name.includes('..')) return undefined;
    const root = path.join(this.dir, 'Textures');
    let realRoot;
    let real;
    try {
      realRoot = fs.realpathSync(root);
      real = fs.realpathSync(path.join(root, name));
    } catch {
      return undefined;
    }
    if (path.dirname(real) !== realRoot) return undefined;
    try {
      return fs.statSync(real).isFile() ? real : undefined;
    } catch {
      return undefined;
    }
  }
}
