// The Web Worker that runs kestrow (kestrow.js, kestrow.wasm) for the page, as the worker protocol
// says: it converts the dropped font with the converter's own code and draws the preview with
// kestrow-dump's. The font is mounted with WORKERFS (read where it lies, never copied into the
// WebAssembly memory); the files made are written to MEMFS and removed once read.
// Beyond the protocol's words: a convert's `charset` ('jis', 'unicode', 'single' or null) is
// passed as --charset for a bitmap font; `size` null means the page's size or baseline field is
// wrong: a bitmap font is converted all the same, an outline font is not (the result has
// `fields: 'invalid'`); a convert's `codes` 'unicode' passes --codes unicode to both runs and
// draws the previews and the text's C header by code point (anything else: Shift_JIS, kestrow's
// default, with no option); a File the browser can no longer read gives `unreadable: true` and the
// message "cannot read NAME any more: ...". With `only`, a single-byte bitmap font, which
// kestrow does not cut, is converted whole.
'use strict';

importScripts('kestrow.js');

const INPUT_DIR = '/input';
const OUTPUT_DIR = '/out';
const TEXT_NAME = 'the text';  // the --only file: the messages then speak of "the characters of the text"
const TEXT_C_NAME = 'text';   // the prefix of the text's --c-codes header: text_next, text_code, text_glyph
const USAGE_STATUS = 19;  // kestrow's status for options it refuses together
const OUTLINE_MAGIC = ['wOFF', 'wOF2', 'OTTO', 'true', 'ttcf', '\x00\x01\x00\x00'];

let kestrow = null;    // the instantiated module, null while (re)starting
let current = null;    // the job whose progress is posted
let lastFiles = null;  // {job, half, full, codes, textHeader} of the last conversion: for previews and C headers
let headerParts = null;  // the pieces of the C header being made (Blobs)
let pending = [];      // messages not yet handled: a newer convert supersedes what came before it
let busy = false;

function start() {
  kestrow = null;
  return createKestrow({
    onProgress: (fraction) => {
      if (current !== null) postMessage({type: 'progress', job: current, fraction: Math.min(1, Math.max(0, fraction))});
    },
    onHeaderPart: (bytes) => headerParts.push(new Blob([bytes])),  // copied before WebAssembly goes on
    print: () => {},
    printErr: () => {},
  }).then((module) => {
    module.FS.mkdir(INPUT_DIR);
    module.FS.mkdir(OUTPUT_DIR);
    kestrow = module;
  });
}

// --- Calling into WebAssembly

function call(name, strings, numbers) {
  const pointers = strings.map((s) => {
    const size = kestrow.lengthBytesUTF8(s) + 1;
    const p = kestrow._malloc(size);
    kestrow.stringToUTF8(s, p, size);
    return p;
  });
  try {
    return kestrow.UTF8ToString(kestrow['_' + name](...(numbers || []), ...pointers));
  } finally {
    pointers.forEach((p) => kestrow._free(p));
  }
}

// kestrow's command line, run on the files of the file system: {status, outline, strikes,
// baseline, glyphs, messages}.
function runKestrow(args) {
  const argv = ['kestrow', ...args];
  const pointers = argv.map((s) => {
    const size = kestrow.lengthBytesUTF8(s) + 1;
    const p = kestrow._malloc(size);
    kestrow.stringToUTF8(s, p, size);
    return p;
  });
  const array = kestrow._malloc(4 * pointers.length);
  pointers.forEach((p, i) => kestrow.HEAPU32[(array >> 2) + i] = p);
  try {
    return JSON.parse(kestrow.UTF8ToString(kestrow._kestrow_convert(pointers.length, array)));
  } finally {
    pointers.forEach((p) => kestrow._free(p));
    kestrow._free(array);
  }
}

function describe(name) {
  return JSON.parse(call('kestrow_describe', [name]));
}

// `kestrow-dump --c-array` of a file on the file system, as a Blob of its UTF-8 bytes, or {error}.
function cHeader(name, arrayName) {
  headerParts = [];
  try {
    const made = JSON.parse(call('kestrow_header', [name, arrayName]));
    return made.error !== undefined ? made : {blob: new Blob(headerParts, {type: 'text/x-c'})};
  } finally {
    headerParts = null;
  }
}

// `kestrow-dump --codes CODES --c-codes NAME TEXT FULL [HALF]` of files on the file system, as
// a Blob of its UTF-8 bytes with kestrow-dump's messages, or {error}.
function codesHeader(textName, halfName, fullName, cName, codes) {
  headerParts = [];
  try {
    const made = JSON.parse(call('kestrow_codes_header', [textName, halfName, fullName, cName, codes]));
    return made.error !== undefined ? made : {blob: new Blob(headerParts, {type: 'text/x-c'}), messages: made.messages};
  } finally {
    headerParts = null;
  }
}

function drawPreview(text, halfName, fullName, codes) {
  const preview = JSON.parse(call('kestrow_preview', [text, halfName, fullName, codes]));
  if (preview.error !== undefined) return preview;
  const at = kestrow._kestrow_preview_pixels();
  preview.pixels = kestrow.HEAPU8.slice(at, at + preview.width * preview.height);
  return preview;
}

// --- Files

// The font (and the --only text) where kestrow reads them: mounted with WORKERFS in a browser,
// written to MEMFS where there is no FileReaderSync (Node, for the tests).
async function mountInput(file, fontName, text) {
  const FS = kestrow.FS;
  const blobs = [{name: fontName, data: file}];
  if (text !== null) blobs.push({name: TEXT_NAME, data: new Blob([text])});
  if (typeof FileReaderSync !== 'undefined') {
    FS.mount(kestrow.WORKERFS, {blobs}, INPUT_DIR);
    return;
  }
  for (const blob of blobs) FS.writeFile(INPUT_DIR + '/' + blob.name, new Uint8Array(await blob.data.arrayBuffer()));
}

function unmountInput() {
  const FS = kestrow.FS;
  if (typeof FileReaderSync !== 'undefined') {
    try { FS.unmount(INPUT_DIR); } catch (e) { /* nothing mounted */ }
    return;
  }
  for (const name of FS.readdir(INPUT_DIR)) if (name !== '.' && name !== '..') FS.unlink(INPUT_DIR + '/' + name);
}

function removeOutputs() {
  const FS = kestrow.FS;
  for (const name of FS.readdir(OUTPUT_DIR)) if (name !== '.' && name !== '..') FS.unlink(OUTPUT_DIR + '/' + name);
}

// The 8.3 name: the font file's name up to its first dot, letters and digits only, upper-cased,
// without digits at its end that equal the cell height, cut so that it, the height and the
// letter fit 8 characters; then the height, and Z (double-byte), H (single-byte) or T (the
// text's --c-codes header).
function shortName(fileName, height, kind) {
  let stem = fileName.split('.')[0].replace(/[^A-Za-z0-9]/g, '').toUpperCase();
  const digits = /[0-9]+$/.exec(stem);
  if (digits && Number(digits[0]) === height) stem = stem.slice(0, digits.index);
  stem = stem.slice(0, Math.max(0, 8 - String(height).length - 1));
  return stem + height + {full: 'Z', half: 'H', text: 'T'}[kind];
}

function arrayNameOf(name) {
  const lower = name.toLowerCase();
  if (lower === '') return 'font';
  return /^[0-9]/.test(lower) ? 'f' + lower : lower;
}

// A file kestrow wrote, as the page gets it; the file is removed from the file system afterwards.
function takeFile(path, fontName, run) {
  const FS = kestrow.FS;
  const fields = fontxFields(path);
  const kind = fields.singleByte ? 'half' : 'full';
  const stem = shortName(fontName, fields.height, kind);
  const name = stem + '.FNT';
  FS.rename(path, OUTPUT_DIR + '/' + name);
  FS.chdir(OUTPUT_DIR);  // so that kestrow-dump names the file as the page does
  let info;
  try {
    info = describe(name);
  } finally {
    FS.chdir(INPUT_DIR);
  }
  if (info.error !== undefined) throw new Error(info.error);
  return {
    kind, name, bytes: FS.readFile(OUTPUT_DIR + '/' + name),
    header: {name: stem + '.H'},  // made when the page asks for it (a 'header' request)
    cell: info.cell, glyphs: info.glyphs, blocks: kind === 'full' ? info.blocks : 0,
    notes: info.notes, status: run.status,
    // A single-byte file has 256 slots; kestrow's `single-byte:N` says how many hold a glyph.
    ...(kind === 'half' && run.singleByteCodes !== null ? {codes: run.singleByteCodes} : {}),
  };
}

// --- The requests

async function isOutline(file) {
  const head = new Uint8Array(await file.slice(0, 4).arrayBuffer());
  const magic = String.fromCharCode(...head);
  return OUTLINE_MAGIC.includes(magic);
}

// The text as UTF-8 would carry it: a lone UTF-16 surrogate (a paste can bring one) becomes
// U+FFFD, as the --only file's Blob makes it, so the preview and the cut read the same characters.
function wellFormed(text) {
  return typeof text === 'string' ? new TextDecoder().decode(new TextEncoder().encode(text)) : '';
}

// The result when the page's size or baseline field holds no valid value (size null): a bitmap
// font, which uses neither, is converted; an outline font is not.
function fieldsMissing(strikes) {
  return {ok: false, outline: true, strikes, baseline: null, files: [], messages: '', preview: null, millis: 0,
          fields: 'invalid'};
}

async function convert(request) {
  const {job, file} = request;
  const sizeGiven = Number.isInteger(request.size);
  const size = sizeGiven ? request.size : 16;
  const text = wellFormed(request.text);
  const fontName = (file.name || 'font').replace(/\//g, '_');
  // The font's path for kestrow: `-` alone would be standard input; `./-` names the file, as on
  // the command line in its folder.
  const fontPath = fontName === '-' ? './-' : fontName;
  const textName = fontName === TEXT_NAME ? 'the text.txt' : TEXT_NAME;
  const charset = ['jis', 'unicode', 'single'].includes(request.charset) ? ['--charset', request.charset] : [];
  const codes = request.codes === 'unicode' ? 'unicode' : 'sjis';
  const coded = codes === 'unicode' ? ['--codes', 'unicode'] : [];  // Shift_JIS: today's command line
  const FS = kestrow.FS;
  lastFiles = null;  // a new font: the earlier files are no longer shown
  removeOutputs();
  unmountInput();
  let outline;
  try {
    outline = await isOutline(file);  // the first read of the File: it tells whether it can still be read
  } catch (error) {
    if (!isUnreadable(error)) throw error;
    return {ok: false, outline: false, strikes: [], baseline: null, files: [], messages: unreadableMessage(file),
            preview: null, millis: 0, unreadable: true};
  }
  if (outline && !sizeGiven) return fieldsMissing([]);
  await mountInput(file, fontName, request.only ? text : null);
  current = job;
  FS.chdir(INPUT_DIR);
  const started = performance.now();
  try {
    const only = request.only ? ['--only', textName] : [];
    const outlineAsked = (outline, baseline) =>
      outline ? ['--size', String(size), ...(baseline === null || baseline === undefined ? [] : ['--baseline', String(baseline)])]
              : charset;
    const fullRun = (outline, only) =>
      runKestrow([...outlineAsked(outline, request.baseline), ...coded, ...only, '--', fontPath, OUTPUT_DIR + '/full']);
    let full = fullRun(outline, only);
    if (full.outline && !outline) {  // an outline font inside gzip data
      outline = true;
      if (!sizeGiven) return fieldsMissing(full.strikes);
      full = fullRun(true, only);
    }
    if (!outline && only.length > 0 && full.status === USAGE_STATUS) {
      // kestrow refuses --only for a single-byte font: its file is made whole, as the outline
      // font's single-byte file is. Taken only when that run makes a single-byte file.
      const whole = fullRun(false, []);
      if (whole.status === 0 && fontxFields(OUTPUT_DIR + '/full').singleByte) full = whole;
    }
    const runs = [{path: OUTPUT_DIR + '/full', run: full}];
    if (full.outline && full.status === 0) {
      // The baseline the rule chose for the double-byte file is the one it chooses for the
      // single-byte file: given, it spares measuring every glyph again. --only keeps double-byte
      // characters, so the single-byte file is made whole.
      runs.push({path: OUTPUT_DIR + '/half',
                 run: runKestrow(['--size', String(size), '--baseline', String(full.baseline), '--single-byte',
                                  ...coded, '--', fontPath, OUTPUT_DIR + '/half'])});
    }
    const millis = performance.now() - started;
    const messages = runs.map((r) => r.run.messages).join('');
    if (full.status !== 0) {
      lastFiles = null;
      return {ok: false, outline: full.outline, strikes: full.strikes, baseline: null, files: [], messages, preview: null, millis};
    }
    const files = runs.filter((r) => r.run.status === 0).map((r) => takeFile(r.path, fontName, r.run));
    files.sort((a, b) => (a.kind === 'full' ? 0 : 1) - (b.kind === 'full' ? 0 : 1));
    // The text's header is named as the files are, with T: IPAG16T.H beside IPAG16Z.FNT.
    const textHeader = {name: shortName(fontName, files[0].cell.height, 'text') + '.H'};
    lastFiles = {job, half: files.find((f) => f.kind === 'half'), full: files.find((f) => f.kind === 'full'), codes,
                 textHeader};
    const preview = previewOf(text);
    return {ok: true, outline: full.outline, strikes: full.strikes, baseline: full.outline ? full.baseline : null,
            files, textHeader, codes, messages, preview, millis};
  } finally {
    current = null;
    FS.chdir('/');
    removeOutputs();
    unmountInput();
  }
}

// A FONTX2 file's cell height and code kind: bytes 15 and 16 of its header (0: single-byte).
function fontxFields(path) {
  const stream = kestrow.FS.open(path, 'r');
  try {
    const bytes = new Uint8Array(2);
    kestrow.FS.read(stream, bytes, 0, 2, 15);
    return {height: bytes[0], singleByte: bytes[1] === 0};
  } finally {
    kestrow.FS.close(stream);
  }
}

// The text drawn with the last files, written back to the file system for the drawing.
function previewOf(text) {
  if (lastFiles === null) return {error: 'no font has been converted'};
  const FS = kestrow.FS;
  const paths = {};
  for (const kind of ['half', 'full']) {
    paths[kind] = '';
    if (!lastFiles[kind]) continue;
    paths[kind] = OUTPUT_DIR + '/preview-' + kind;
    FS.writeFile(paths[kind], lastFiles[kind].bytes);
  }
  try {
    return drawPreview(text, paths.half, paths.full, lastFiles.codes);
  } finally {
    removeOutputs();
  }
}

// The --c-codes header of the text with the files of the last conversion (both when there are
// two): the files written back by their 8.3 names and the text as TEXT_NAME, in one folder, so
// that the header and kestrow-dump's words speak of "the text", as the --only messages do.
function textHeaderFor(request) {
  if (lastFiles === null || lastFiles.job !== request.job) {
    return {error: 'no such file: the files have been converted again since'};
  }
  const FS = kestrow.FS;
  const names = {};
  for (const kind of ['half', 'full']) {
    names[kind] = lastFiles[kind] ? lastFiles[kind].name : '';
    if (lastFiles[kind]) FS.writeFile(OUTPUT_DIR + '/' + names[kind], lastFiles[kind].bytes);
  }
  FS.writeFile(OUTPUT_DIR + '/' + TEXT_NAME, wellFormed(request.text));
  FS.chdir(OUTPUT_DIR);
  try {
    return {name: lastFiles.textHeader.name,
            ...codesHeader(TEXT_NAME, names.half, names.full, TEXT_C_NAME, lastFiles.codes)};
  } finally {
    FS.chdir('/');
    removeOutputs();
  }
}

// The C header of a file of the last conversion: the file written back to the file system and
// given to kestrow-dump --c-array by its 8.3 name in its folder, as the page names it.
function headerFor(request) {
  const file = lastFiles !== null && lastFiles.job === request.job ? lastFiles[request.kind] : undefined;
  if (!file) return {error: 'no such file: the files have been converted again since'};
  const FS = kestrow.FS;
  FS.writeFile(OUTPUT_DIR + '/' + file.name, file.bytes);
  FS.chdir(OUTPUT_DIR);
  try {
    const made = cHeader(file.name, arrayNameOf(file.name.replace(/\.FNT$/, '')));
    return {name: file.header.name, ...made};
  } finally {
    FS.chdir('/');
    removeOutputs();
  }
}

// The type of a C++ exception thrown out of WebAssembly (built without catching them, emscripten
// throws the exception's address): its mangled name, from the type_info that emscripten 3.1's
// exception header (16 bytes before it) points to.
function thrownTypeName(address) {
  try {
    const type = kestrow.HEAP32[(address - 16 + 4) >> 2];
    return kestrow.UTF8ToString(kestrow.HEAP32[(type + 4) >> 2]);
  } catch (e) {
    return '';
  }
}

// The browser can no longer read the File: it was changed or removed on disk since it was chosen.
function isUnreadable(error) {
  return Boolean(error) && ['NotReadableError', 'NotFoundError'].includes(error.name);
}

function unreadableMessage(file) {
  return `cannot read ${file.name} any more: it was changed or removed since it was chosen; choose it again\n`;
}

// A trap, an abort or an exception out of WebAssembly leaves the module unusable: it is reported
// (a failed allocation as kestrow reports it), and the module started again.
async function failed(request, error) {
  const words = typeof error === 'number' ? 'C++ exception ' + thrownTypeName(error) : String(error && error.message || error);
  const unreadable = request.type === 'convert' && isUnreadable(error);
  const messages = unreadable
    ? unreadableMessage(request.file)
    : /out of memory|bad_alloc|Cannot enlarge memory/i.test(words) ? 'out of memory\n' : 'kestrow stopped: ' + words + '\n';
  if (request.type === 'convert') {
    postMessage({type: 'result', job: request.job, ok: false, outline: false, strikes: [], baseline: null, files: [],
                 messages, preview: null, millis: 0, ...(unreadable ? {unreadable: true} : {})});
  } else if (request.type === 'header' || request.type === 'text-header') {
    postMessage({type: request.type, job: request.job, kind: request.kind, ask: request.ask, error: messages.trim()});
  } else {
    postMessage({type: 'preview', job: request.job, preview: {error: messages.trim()}});
  }
  lastFiles = null;
  await start();
}

async function handle(request) {
  try {
    if (request.type === 'convert') {
      // The files' bytes go to the page as copies it is handed (transferred, not cloned on its
      // thread: a 255x255 font's file is 72 MB); the worker keeps its own for headers and previews.
      const result = await convert(request);
      const files = result.files.map((f) => ({...f, bytes: f.bytes.slice()}));
      postMessage({type: 'result', job: request.job, ...result, files}, files.map((f) => f.bytes.buffer));
    } else if (request.type === 'preview') {
      postMessage({type: 'preview', job: request.job, preview: previewOf(wellFormed(request.text))});
    } else if (request.type === 'header') {
      postMessage({type: 'header', job: request.job, kind: request.kind, ...headerFor(request)});
    } else if (request.type === 'text-header') {
      postMessage({type: 'text-header', job: request.job, ask: request.ask, ...textHeaderFor(request)});
    }
  } catch (error) {
    await failed(request, error);
  }
}

// Handles what came in while the last request ran: of several converts only the newest, and only
// the previews that came after it.
async function drain() {
  if (busy || kestrow === null) return;
  busy = true;
  try {
    while (pending.length > 0) {
      const lastConvert = pending.map((r) => r.type).lastIndexOf('convert');
      const batch = lastConvert >= 0 ? pending.slice(lastConvert) : pending;
      pending = [];
      for (const request of batch) {
        if (request.type === 'preview' && batch.indexOf(request) < batch.length - 1 &&
            batch.slice(batch.indexOf(request) + 1).some((r) => r.type === 'preview')) continue;
        await handle(request);
      }
    }
  } finally {
    busy = false;
  }
}

self.onmessage = (event) => {
  pending.push(event.data);
  setTimeout(drain, 0);
};

// Converts the fonts built into kestrow.wasm for this (a BDF, a gzipped PCF, a TrueType font,
// a hinted TrueType font of 1,000 glyphs), so that the code of every path is compiled before the
// first font the user gives: WebAssembly is compiled a function at a time, on its first call,
// by a quick compiler, and its busy functions again, optimized, once they have run a while. The
// hinted font, at two sizes, runs FreeType's TrueType interpreter and rasterizer long enough for
// that: a hinted font's first conversion then takes about 1.3 times its later ones, not twice.
async function warmUp() {
  const FS = kestrow.FS;
  for (const name of FS.readdir('/warm-up')) {
    if (name === '.' || name === '..') continue;
    const file = Object.assign(new Blob([FS.readFile('/warm-up/' + name)]), {name});
    const sizes = name === 'hinted.ttf' ? [16, 32] : [16];
    for (const size of sizes) {
      for (const only of [false, true]) await convert({job: null, file, size, baseline: null, text: '日本語 OK', only});
    }
  }
  lastFiles = null;
}

// 'ready' as soon as the module is instantiated; the warm-up runs after it, and a request that
// comes meanwhile waits for it in `pending` (its millis count its own conversion only).
async function boot() {
  await start().catch(() => start());
  postMessage({type: 'ready'});
  busy = true;
  try {
    await warmUp();
  } catch (error) {
    lastFiles = null;
    await start();  // a module that failed its warm-up is not trusted with a font
  } finally {
    busy = false;
  }
  drain();
}

boot();
