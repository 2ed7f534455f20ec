// The Web Worker that runs kestrow (kestrow.js, kestrow.wasm) for the page (web/app.js): the
// conversion and its rules are the converter's own C++ (kestrow_convert_font in
// src/web/kestrow_web.cpp), the preview and the C headers kestrow-dump's. This file only moves
// files in and bytes out. The font is mounted with WORKERFS (read where it lies, never copied into
// the WebAssembly memory); the files made are written to MEMFS, drawn there for the preview, and
// kept as their bytes, placed in MEMFS again for later previews and headers, and made a Blob when
// the page asks to download one.
//
// The messages it takes (each with the page's `job` number, which its answers carry):
//   {type: 'convert', file, size, baseline, charset, codes, text, only}: `size` and `baseline` are
//     the page's fields (size null: a field holds no valid value; baseline null: the rule's),
//     `charset` 'jis', 'unicode', 'single' or null (the font's own), `codes` 'unicode' or Shift_JIS
//     for anything else, `only` whether the files are cut to the text;
//   {type: 'preview', text}: the text drawn with the last files;
//   {type: 'file', kind}: the last conversion's file of `kind` ('full' or 'half'), to download;
//   {type: 'header', kind}: the C header of the last conversion's file of `kind`;
//   {type: 'text-header', ask, text}: the C header of the text's codes with the last files;
//   {type: 'share', file, name, settings, part, parts}: from the worker that started this
//     one as its helper (see predraw), share `part` of `parts` of the font's glyphs.
// The messages it posts:
//   {type: 'ready', limits}: the module is instantiated; `limits` are the ranges of the size and
//     the baseline ({size: {low, high}, baseline: {low, high}});
//   {type: 'warm'}: the warm-up is over (a font sent before it waited for it);
//   {type: 'progress', fraction}: how much of the font has been read;
//   {type: 'result', ok, outline, strikes, options, baseline, codes, messages, files, textHeader, textCuts,
//     preview, millis, profile} (`options`: {charset, size, baseline}, which fields go with the
//     font's kind; `profile`: {steps, memory}, the milliseconds of each step, the font's reads
//     (`read`) among them, and the WebAssembly memory's bytes), with `fields: 'invalid'` for an
//     outline font the fields say nothing valid for, and `unreadable: true` when the browser can
//     no longer read the File; each file {kind, name, size, header: {name}, cell, glyphs, blocks,
//     notes, codes};
//   {type: 'preview', preview}: {width, height, pixels, missing} or {error};
//   {type: 'file', kind, name, blob}, {type: 'header', kind, name, blob} and
//     {type: 'text-header', ask, name, blob, messages}, or any of them with {error};
//   to the worker that started it, as a helper: {type: 'share', bytes, millis}, the share's glyphs
//     (no bytes for a font not drawn in shares) and the time it took, or {type: 'share', error}.
'use strict';

importScripts('kestrow.js');

const INPUT_DIR = '/input';
const OUTPUT_DIR = '/out';
const FILES_DIR = '/files';  // the last conversion's files, read again for previews and C headers
// Room reserved for a file as it is written, grown in place (see growInPlace): above the largest
// file kestrow writes (257 MB: every CP932 code at 255x255, gaps filled).
const MAX_FILE_BYTES = 320 << 20;
const TEXT_NAME = 'the text';  // the --c-codes text's file: kestrow-dump's words then speak of "the text"
const TEXT_C_NAME = 'text';   // the prefix of the text's --c-codes header: text_next, text_code, text_glyph
const NONE = -1;  // for kestrow_convert_font: no valid size (the fields hold none), or the rule's baseline

let kestrow = null;    // the instantiated module, null while (re)starting
let current = null;    // the job whose progress is posted
let lastFiles = null;  // {job, half, full, codes, textHeader} of the last conversion: for previews and C headers
let headerParts = null;  // the pieces of the C header being made (Blobs)
let pending = [];      // messages not yet handled: a newer convert supersedes what came before it
let busy = false;
let steps = null;      // the time of each step of the conversion being made, in ms (see measured)

// WebAssembly here has no threads: where the command line draws an outline font's glyphs on two
// threads, the page has this worker start a helper, a second worker on the second processor, that
// draws half of them while this one draws the other half (see predraw). The helper is this same
// script, named HELPER_NAME, which starts no helper of its own; none starts where the browser has
// one processor or a worker cannot start workers.
const HELPER_NAME = 'kestrow-helper';
const isHelper = self.name === HELPER_NAME;
let helper = null;
const helperAnswers = new Map();  // share job -> the function its answer is given to
let shareJob = 0;
let helperWarm = Promise.resolve();  // settled once the helper's warm-up is over, or it stopped
const HELPER_WARM_UP_MILLIS = 10000;   // the longest the page's 'warm' waits for the helper's

function startHelper() {
  if (isHelper || typeof Worker === 'undefined' || !(self.navigator?.hardwareConcurrency >= 2)) return;
  try {
    helper = new Worker('kestrow-worker.js', {name: HELPER_NAME});
  } catch (error) {
    return;
  }
  let warm;
  helperWarm = new Promise((resolve) => { warm = resolve; });
  helper.onmessage = ({data}) => {
    if (data.type === 'warm') warm();
    if (data.type !== 'share' || !helperAnswers.has(data.job)) return;
    helperAnswers.get(data.job)(data);
    helperAnswers.delete(data.job);
  };
  // A helper that cannot run answers nothing again: what it was asked for is drawn here.
  helper.onerror = () => {
    for (const answer of helperAnswers.values()) answer({error: 'the helper stopped'});
    helperAnswers.clear();
    helper.terminate();
    helper = null;
    warm();
  };
}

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
    // The font's reads, and the files' writes and reads back, timed apart from the converter's
    // work around them.
    const timed = (ops, op, name) => {
      const run = ops[op];
      ops[op] = (...args) => {
        const started = performance.now();
        try {
          return run(...args);
        } finally {
          if (steps !== null) steps[name] = (steps[name] ?? 0) + performance.now() - started;
        }
      };
    };
    readAhead(module.WORKERFS);
    timed(module.WORKERFS.stream_ops, 'read', 'read');
    const MEMFS = module.FS.lookupPath('/').node.mount.type;  // the root's file system
    timed(MEMFS.ops_table.file.stream, 'write', 'write');
    timed(MEMFS.ops_table.file.stream, 'read', 'read-back');
    growInPlace(MEMFS);
    module.FS.mkdir(INPUT_DIR);
    module.FS.mkdir(OUTPUT_DIR);
    module.FS.mkdir(FILES_DIR);
    kestrow = module;
  });
}

// MEMFS grows a file being written by an eighth at a time, copying it whole each time: a 72 MB
// file cost some 30 copies of itself, and twice its size at the end. Where the browser has
// resizable ArrayBuffers, a file is instead given room reserved up to MAX_FILE_BYTES (address
// space, not memory) and grown in place.
function growInPlace(MEMFS) {
  const expand = MEMFS.expandFileStorage;
  MEMFS.expandFileStorage = (node, wanted) => {
    const contents = node.contents;
    const capacity = contents ? contents.length : 0;
    if (capacity >= wanted) return;
    if (!ArrayBuffer.prototype.resize || wanted > MAX_FILE_BYTES) return expand(node, wanted);
    const grown = Math.min(MAX_FILE_BYTES, Math.max(wanted, capacity * 2, 1 << 16));
    if (contents && contents.buffer.resizable && contents.byteOffset === 0 &&
        contents.buffer.maxByteLength === MAX_FILE_BYTES) {
      contents.buffer.resize(grown);  // the length-tracking view follows
      return;
    }
    const room = new Uint8Array(new ArrayBuffer(grown, {maxByteLength: MAX_FILE_BYTES}));
    if (node.usedBytes > 0) room.set(contents.subarray(0, node.usedBytes));
    node.contents = room;
  };
}

async function measuredAsync(name, work) {
  const started = performance.now();
  try {
    return await work();
  } finally {
    if (steps !== null) steps[name] = (steps[name] ?? 0) + performance.now() - started;
  }
}

// A browser's synchronous read of a File costs milliseconds whatever its size: WORKERFS's reads,
// one per 256 KiB of a BDF, are served from READ_AHEAD_BYTES read at a time. Beyond that the
// browser's own pace rules: a 147 MB BDF took 1.0 s in 8, 32 or 64 MiB reads alike, and 0.7 to
// 0.85 s read ahead asynchronously (a stream, or whole), which the synchronous conversion could
// only use holding the whole font; reads cannot overlap the conversion, which never yields.
const READ_AHEAD_BYTES = 8 << 20;

function readAhead(WORKERFS) {
  let cached = {node: null, start: 0, bytes: new Uint8Array(0)};
  WORKERFS.stream_ops.read = (stream, buffer, offset, length, position) => {
    const node = stream.node;
    if (position >= node.size) return 0;
    const inCache = cached.node === node && position >= cached.start &&
                    position + Math.min(length, node.size - position) <= cached.start + cached.bytes.length;
    if (!inCache) {
      const end = Math.min(node.size, position + Math.max(length, READ_AHEAD_BYTES));
      cached = {node, start: position,
                bytes: new Uint8Array(WORKERFS.reader.readAsArrayBuffer(node.contents.slice(position, end)))};
    }
    const from = position - cached.start;
    const size = Math.min(length, cached.bytes.length - from);
    buffer.set(cached.bytes.subarray(from, from + size), offset);
    return size;
  };
}

// --- Calling into WebAssembly

// Runs `work`, adding its time to steps[name] and marking it in the worker's performance
// timeline (kestrow-NAME), so that a slow conversion shows where its time went.
function measured(name, work) {
  const started = performance.now();
  try {
    return work();
  } finally {
    const took = performance.now() - started;
    if (steps !== null) steps[name] = (steps[name] ?? 0) + took;
    if (performance.measure) performance.measure('kestrow-' + name, {start: started, duration: took});
  }
}

// Calls the exported C function `name` with `args`: numbers as they are, strings as UTF-8 C
// strings, bytes (a Uint8Array) as their address and length; answers its JSON, parsed.
function call(name, ...args) {
  const allocated = [];
  const allocate = (size) => {
    const p = kestrow._malloc(Math.max(size, 1));
    allocated.push(p);
    return p;
  };
  try {
    const values = args.flatMap((arg) => {
      if (typeof arg === 'number') return [arg];
      if (arg instanceof Uint8Array) {
        const p = allocate(arg.length);
        kestrow.HEAPU8.set(arg, p);
        return [p, arg.length];
      }
      const size = kestrow.lengthBytesUTF8(arg) + 1;
      const p = allocate(size);
      kestrow.stringToUTF8(arg, p, size);
      return [p];
    });
    return JSON.parse(kestrow.UTF8ToString(kestrow['_' + name](...values)));
  } finally {
    allocated.forEach((p) => kestrow._free(p));
  }
}

// `kestrow-dump --c-array` of a file on the file system (the array named after the file), as a
// Blob of its UTF-8 bytes, or {error}.
function cHeader(name) {
  headerParts = [];
  try {
    const made = call('kestrow_header', name);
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
    const made = call('kestrow_codes_header', textName, halfName, fullName, cName, codes);
    return made.error !== undefined ? made : {blob: new Blob(headerParts, {type: 'text/x-c'}), messages: made.messages};
  } finally {
    headerParts = null;
  }
}

// `text` a string: drawn whole, a NUL and what follows it too, as the cut (--only) reads it.
function drawPreview(text, halfName, fullName, codes) {
  const preview = call('kestrow_preview', new TextEncoder().encode(text), halfName, fullName, codes);
  if (preview.error !== undefined) return preview;
  const at = kestrow._kestrow_preview_pixels();
  preview.pixels = kestrow.HEAPU8.slice(at, at + preview.width * preview.height);
  return preview;
}

// --- Files

// Blobs ({name, data}) where kestrow reads them, as files in `folder`: mounted with WORKERFS in a
// browser (read where they lie, in large reads), written to MEMFS where there is no
// FileReaderSync (Node, for the tests).
async function mountBlobs(folder, blobs) {
  const FS = kestrow.FS;
  if (typeof FileReaderSync !== 'undefined') {
    FS.mount(kestrow.WORKERFS, {blobs}, folder);
    return;
  }
  for (const {name, data} of blobs) FS.writeFile(folder + '/' + name, new Uint8Array(await data.arrayBuffer()));
}

function unmountBlobs(folder) {
  const FS = kestrow.FS;
  if (typeof FileReaderSync !== 'undefined') {
    try { FS.unmount(folder); } catch (e) { /* nothing mounted */ }
    return;
  }
  for (const name of FS.readdir(folder)) if (name !== '.' && name !== '..') FS.unlink(folder + '/' + name);
}

// A font up to this size is read in one go into MEMFS (the file system takes the bytes, no copy):
// a browser's synchronous reads of a File, which WORKERFS makes, cost far more than one
// asynchronous read (ipag.ttf, 6 MB: some 600 ms against a few). A binary font is read whole
// into WebAssembly's memory anyway; a larger BDF is read where it lies, 256 KiB at a time.
const READ_WHOLE_BYTES = 32 << 20;

async function mountFont(file, fontName) {
  if (file.size > READ_WHOLE_BYTES) return mountBlobs(INPUT_DIR, [{name: fontName, data: file}]);
  const bytes = new Uint8Array(await measuredAsync('read', () => file.arrayBuffer()));
  kestrow.FS.writeFile(INPUT_DIR + '/' + fontName, bytes, {canOwn: true});
}

// An outline font's glyphs are drawn ahead in two shares at once, this worker's and the
// helper's, and the conversion takes them instead of drawing them (they are most of its time).
// The helper is sent the File as soon as it comes (not one read where it lies, which is no
// outline font kestrow shares), and reads it while this worker does; which fonts are drawn in
// shares is kestrow's to say (kestrow_shares_font, kestrow_draw_share). Answers the helper's
// answer to come, or null. Whatever the helper answers, or fails to, the files are the same: a
// glyph no share holds is drawn here.
function askHelper(request, file, fontName) {
  if (helper === null || file.size > READ_WHOLE_BYTES) return null;
  const job = ++shareJob;
  const answered = new Promise((resolve) => helperAnswers.set(job, resolve));
  helper.postMessage({type: 'share', job, file, name: fontName, settings: shareSettings(request), part: 1, parts: 2});
  return answered;
}

// The page's fields as kestrow_shares_font and kestrow_draw_share take them: size, baseline,
// only, codes (see convertFont).
function shareSettings(request) {
  return [Number.isInteger(request.size) ? request.size : NONE, Number.isInteger(request.baseline) ? request.baseline : NONE,
          request.only ? 1 : 0, request.codes ?? ''];
}

// The helper's share is waited for at most this many times as long as this worker's took (and
// at least a second): a helper that cannot answer (its module failed to start) costs no more.
const HELPER_PATIENCE = 3;

async function predraw(request, fontName, answered) {
  if (answered === null) return;
  const started = performance.now();
  const drawn = measured('share', () => call('kestrow_draw_share', INPUT_DIR, fontName, ...shareSettings(request), 0, 2));
  if (!drawn.share) return;
  const patience = Math.max(1000, HELPER_PATIENCE * (performance.now() - started));
  const answer = await measuredAsync('helper', () => Promise.race([
    answered, new Promise((resolve) => setTimeout(() => resolve({error: 'no answer in time'}), patience))]));
  if (steps !== null && answer.millis !== undefined) steps['helper-share'] = answer.millis;
  if (answer.bytes?.length > 0) measured('take', () => call('kestrow_take_share', answer.bytes));
}

// The helper's part: share `part` of `parts` of the font's glyphs, drawn and handed over as bytes
// (none for a font that is not drawn in shares, told from its first bytes before it is read).
async function share({file, name, settings, part, parts}) {
  const path = INPUT_DIR + '/' + name;
  unmountFont();
  try {
    kestrow.FS.writeFile(path, new Uint8Array(await file.slice(0, FIRST_BYTES).arrayBuffer()));
    if (!call('kestrow_shares_font', INPUT_DIR, name, ...settings).share) return new Uint8Array(0);
    kestrow.FS.writeFile(path, new Uint8Array(await file.arrayBuffer()), {canOwn: true});
    return helperShare(name, settings, part, parts);
  } finally {
    unmountFont();
  }
}

// Share `part` of `parts` of the font `name` in INPUT_DIR, drawn and encoded as the helper hands
// it over.
function helperShare(name, settings, part, parts) {
  call('kestrow_draw_share', INPUT_DIR, name, ...settings, part, parts);
  const at = kestrow._kestrow_share_bytes();
  return kestrow.HEAPU8.slice(at, at + kestrow._kestrow_share_size());
}

// Enough of a font's first bytes to tell its format by.
const FIRST_BYTES = 64;

function unmountFont() {
  unmountBlobs(INPUT_DIR);
  const FS = kestrow.FS;
  for (const name of FS.readdir(INPUT_DIR)) if (name !== '.' && name !== '..') FS.unlink(INPUT_DIR + '/' + name);
}

function removeOutputs() {
  const FS = kestrow.FS;
  for (const name of FS.readdir(OUTPUT_DIR)) if (name !== '.' && name !== '..') FS.unlink(OUTPUT_DIR + '/' + name);
}

// The files kestrow listed, each with its bytes instead of its path in the file system: the one
// copy that the worker keeps (for previews, C headers and the page's downloads); the file
// system's own is dropped with the file. A Blob is made only when the page asks for the file
// (blobOf): making one copies the bytes out of the worker, some 600 ms for a 72 MB file.
function takeFiles(listed) {
  return listed.map(({path, ...file}) => {
    const node = kestrow.FS.lookupPath(path).node;
    // The room grown in place (see growInPlace) past the file's end stays: memory the file never
    // touched is only address space, and shrinking the buffer costs a 72 MB file some 250 ms.
    return {...file, bytes: node.contents.subarray(0, node.usedBytes), blob: null};
  });
}

// The Blob of a kept file (made once).
function blobOf(file) {
  // A Blob is not made from a resizable buffer: its bytes become a fixed buffer (moved where the
  // browser can, else copied), which previews go on reading.
  if (file.bytes.buffer.resizable) {
    const {buffer, length} = file.bytes;
    file.bytes = buffer.transferToFixedLength ? new Uint8Array(buffer.transferToFixedLength(length)) : file.bytes.slice();
  }
  file.blob ??= new Blob([file.bytes], {type: 'application/octet-stream'});
  return file.blob;
}

// A file as the page is told of it: its facts and its size, not its bytes.
function offered({bytes, blob, ...file}) {
  return {...file, size: bytes.length};
}

// The path of the listed file of `kind`, or ''.
function pathOf(listed, kind) {
  return listed.find((f) => f.kind === kind)?.path ?? '';
}

// --- The requests

// The text as UTF-8 would carry it: a lone UTF-16 surrogate (a paste can bring one) becomes
// U+FFFD, as TextEncoder makes it for the conversion, so the preview and the cut read the same
// characters.
function wellFormed(text) {
  return typeof text === 'string' ? new TextDecoder().decode(new TextEncoder().encode(text)) : '';
}

// Null when the browser can still read the File, else the error that reading it gave: it reads
// one byte, which fails when the file was changed or removed on disk since it was chosen, or is a
// folder.
async function readError(file) {
  try {
    await file.slice(0, 1).arrayBuffer();
    return null;
  } catch (error) {
    if (isUnreadable(error)) return error;
    throw error;
  }
}

// The converter's run on the mounted font: its result (see kestrow_convert_font), files by path.
function convertFont(request, fontName) {
  const only = Boolean(request.only);
  return call('kestrow_convert_font', Number.isInteger(request.size) ? request.size : NONE,
              Number.isInteger(request.baseline) ? request.baseline : NONE, only ? 1 : 0,
              new TextEncoder().encode(only ? request.text ?? '' : ''), INPUT_DIR, fontName,
              request.charset ?? '', request.codes ?? '', OUTPUT_DIR);
}

// The result of a 'convert', as posted without its type and job.
async function convert(request) {
  const {job, file} = request;
  lastFiles = null;  // a new font: the earlier files are no longer shown
  removeOutputs();
  unmountFont();
  const unreadable = await readError(file);
  if (unreadable) return {ok: false, messages: unreadableMessage(file, unreadable), unreadable: true};
  const fontName = (file.name || 'font').replace(/\//g, '_');
  steps = {};
  // The warm-up asks no helper (which is warming up too); some of its rounds draw the helper's share
  // here (warmShares), so that taking shares is compiled before the first font.
  let answered = job !== null ? askHelper(request, file, fontName) : null;
  await mountFont(file, fontName);
  if (request.warmShares) answered = Promise.resolve({bytes: helperShare(fontName, shareSettings(request), 1, 2)});
  const started = performance.now();
  await predraw(request, fontName, answered);
  current = job;
  let result;
  let files;
  let preview;
  try {
    result = measured('convert', () => convertFont(request, fontName));
    if (result.error !== undefined) throw new Error(result.error);
    // The text drawn with the files where they were written.
    if (result.ok) {
      preview = measured('preview', () => drawPreview(wellFormed(request.text), pathOf(result.files, 'half'),
                                                      pathOf(result.files, 'full'), result.codes));
    }
    files = measured('files', () => takeFiles(result.files));
  } finally {
    current = null;
    removeOutputs();
    unmountFont();
  }
  if (result.fields === 'invalid') return result;
  const millis = performance.now() - started;
  if (!result.ok) return {...result, millis};
  lastFiles = {job, half: files.find((f) => f.kind === 'half'), full: files.find((f) => f.kind === 'full'),
               codes: result.codes, textHeader: result.textHeader};
  return {...result, files: files.map(offered), millis, preview};
}

// The last files (of lastFiles' kinds) and `more` blobs mounted in FILES_DIR, the files by their
// 8.3 names; answers what `work` does there, with the files' paths ({half, full}, '' for none).
async function withLastFiles(more, work) {
  const paths = {half: '', full: ''};
  const files = [...more];
  for (const kind of ['half', 'full']) {
    if (!lastFiles[kind]) continue;
    paths[kind] = FILES_DIR + '/' + lastFiles[kind].name;
    files.push(lastFiles[kind]);
  }
  placeFiles(files);
  try {
    return work(paths);
  } finally {
    removeFiles();
  }
}

// Kept files ({name, bytes}) in FILES_DIR, where kestrow reads them: the file system takes the
// bytes as they are (no copy; kestrow only reads them).
function placeFiles(files) {
  for (const {name, bytes} of files) kestrow.FS.writeFile(FILES_DIR + '/' + name, bytes, {canOwn: true});
}

function removeFiles() {
  const FS = kestrow.FS;
  for (const name of FS.readdir(FILES_DIR)) if (name !== '.' && name !== '..') FS.unlink(FILES_DIR + '/' + name);
}

// The text drawn with the last files.
async function previewOf(text) {
  if (lastFiles === null) return {error: 'no font has been converted'};
  return withLastFiles([], (paths) => drawPreview(text, paths.half, paths.full, lastFiles.codes));
}

// The --c-codes header of the text with the files of the last conversion (both when there are
// two): the files written back by their 8.3 names and the text as TEXT_NAME, in one folder, so
// that the header and kestrow-dump's words speak of "the text", as the --only messages do.
async function textHeaderFor(request) {
  if (lastFiles === null || lastFiles.job !== request.job) {
    return {error: 'no such file: the files have been converted again since'};
  }
  const FS = kestrow.FS;
  const name = (kind) => lastFiles[kind] ? lastFiles[kind].name : '';
  const text = {name: TEXT_NAME, bytes: new TextEncoder().encode(wellFormed(request.text))};
  return withLastFiles([text], () => {
    FS.chdir(FILES_DIR);
    try {
      return {name: lastFiles.textHeader.name,
              ...codesHeader(TEXT_NAME, name('half'), name('full'), TEXT_C_NAME, lastFiles.codes)};
    } finally {
      FS.chdir('/');
    }
  });
}

// The C header of a file of the last conversion: the file written back to the file system and
// given to kestrow-dump --c-array by its 8.3 name in its folder, as the page names it.
async function headerFor(request) {
  const file = lastFiles !== null && lastFiles.job === request.job ? lastFiles[request.kind] : undefined;
  if (!file) return {error: 'no such file: the files have been converted again since'};
  const FS = kestrow.FS;
  placeFiles([file]);
  FS.chdir(FILES_DIR);
  try {
    return {name: file.header.name, ...cHeader(file.name)};
  } finally {
    FS.chdir('/');
    removeFiles();
  }
}

// A file of the last conversion as a Blob, for the page to download.
function fileFor(request) {
  const file = lastFiles !== null && lastFiles.job === request.job ? lastFiles[request.kind] : undefined;
  if (!file) return {error: 'no such file: the files have been converted again since'};
  return {name: file.name, blob: blobOf(file)};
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

// The browser cannot read the File: it was changed (NotReadableError) or removed (NotFoundError)
// on disk since it was chosen, or it is a folder, which a browser hands over as a File that
// cannot be read (NotFoundError). The page tells a dropped folder itself; from the picker a
// folder and a removed file look alike.
function isUnreadable(error) {
  return Boolean(error) && ['NotReadableError', 'NotFoundError'].includes(error.name);
}

function unreadableMessage(file, error) {
  return error.name === 'NotFoundError'
    ? `cannot read ${file.name}: it is a folder, or it was moved or removed since it was chosen; choose a font file\n`
    : `cannot read ${file.name} any more: it was changed since it was chosen; choose it again\n`;
}

// The page's own folders: where the worker mounts the font, writes the files and reads them back,
// and the warm-up's fonts. No words the page shows name them: kestrow's replies name a file in one
// by its own name and a folder as PAGE_FOLDER_WORDS (src/web/kestrow_web.cpp), and pageWords does
// the same to any other words it is given (the file system's, a failure's).
const PAGE_FOLDERS = [INPUT_DIR, OUTPUT_DIR, FILES_DIR, '/warm-up'];
const PAGE_FOLDER_WORDS = "(the page's memory)";

function pageWords(text) {
  if (typeof text !== 'string') return text;
  for (const folder of PAGE_FOLDERS) {
    text = text.replace(new RegExp(`(^|[^\\w./-])${folder}(?:/|(?![\\w./-]))`, 'g'),
                        (found, before) => before + (found.endsWith('/') ? '' : PAGE_FOLDER_WORDS));
  }
  return text;
}

// A message to the page, its words (messages, an error) as pageWords gives them.
function toPage(message) {
  const words = {...message};
  for (const key of ['messages', 'error']) if (key in words) words[key] = pageWords(words[key]);
  if (words.preview?.error !== undefined) words.preview = {...words.preview, error: pageWords(words.preview.error)};
  return words;
}

// A 'result' message: what a convert gives, over what a failed one has.
function resultMessage(job, result) {
  return {type: 'result', job, ok: false, outline: false, strikes: [], baseline: null, files: [], messages: '',
          preview: null, millis: 0, ...result};
}

// A trap, an abort or an exception out of WebAssembly leaves the module unusable: it is reported
// (a failed allocation as kestrow reports it), and the module started again.
async function failed(request, error) {
  const words = typeof error === 'number' ? 'C++ exception ' + thrownTypeName(error) : String(error && error.message || error);
  const unreadable = request.type === 'convert' && isUnreadable(error);
  const messages = unreadable
    ? unreadableMessage(request.file, error)
    : /out of memory|bad_alloc|Cannot enlarge memory/i.test(words) ? 'out of memory\n' : 'kestrow stopped: ' + words + '\n';
  if (request.type === 'convert') {
    postMessage(toPage(resultMessage(request.job, {messages, ...(unreadable ? {unreadable: true} : {})})));
  } else if (request.type === 'share') {
    postMessage({type: 'share', job: request.job, error: messages.trim()});
  } else if (request.type === 'file' || request.type === 'header' || request.type === 'text-header') {
    postMessage(toPage({type: request.type, job: request.job, kind: request.kind, ask: request.ask, error: messages.trim()}));
  } else {
    postMessage(toPage({type: 'preview', job: request.job, preview: {error: messages.trim()}}));
  }
  lastFiles = null;
  await start();
}

async function handle(request) {
  try {
    if (request.type === 'convert') {
      // The files' bytes stay in the worker (a 255x255 font's file is 72 MB): the page is told
      // their facts, and asks for a file when it is downloaded.
      const result = await convert(request);
      // How long each step took, and the WebAssembly memory at its peak (it only grows).
      const profile = {steps, memory: kestrow.HEAPU8.length};
      steps = null;
      postMessage(toPage(resultMessage(request.job, {...result, profile})));
    } else if (request.type === 'share') {
      const started = performance.now();
      const bytes = await share(request);
      postMessage({type: 'share', job: request.job, bytes, millis: performance.now() - started}, [bytes.buffer]);
    } else if (request.type === 'preview') {
      postMessage(toPage({type: 'preview', job: request.job, preview: await previewOf(wellFormed(request.text))}));
    } else if (request.type === 'file') {
      postMessage(toPage({type: 'file', job: request.job, kind: request.kind, ...fileFor(request)}));
    } else if (request.type === 'header') {
      postMessage(toPage({type: 'header', job: request.job, kind: request.kind, ...await headerFor(request)}));
    } else if (request.type === 'text-header') {
      postMessage(toPage({type: 'text-header', job: request.job, ask: request.ask, ...await textHeaderFor(request)}));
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
// a hinted TrueType font of 1,000 glyphs, a gzipped BDF font of wide glyphs), so that the
// code of every path is compiled before the first font the user gives: WebAssembly is compiled a
// function at a time, on its first call, by a quick compiler, and its busy functions again,
// optimized, only once they have run a good while (V8 counts the code each function ran). A
// single conversion of the hinted font optimized a few dozen functions; the first real font then
// ran most of its hot ones unoptimized (ipag.ttf at 16 px: about 2.5 times its later
// conversions). The hinted font, converted WARM_UP_ROUNDS times, runs FreeType's TrueType
// interpreter, its map, its loading and its mono rasterizer, the measuring, the writing and the
// result's notes long enough for that. A font sent meanwhile ends the warm-up at the next
// conversion: it is not kept waiting for all of it.
const WARM_UP_ROUNDS = 10;

// The wide BDF font (warm-up/wide.bdf.gz, 16 glyphs of 255x255) is read this many times: a BDF
// font is read in one call into WebAssembly, and V8 gives a function its optimized code only on a
// call after the one that made it busy, so a first large BDF font would be read whole by the quick
// compiler's code (the 147 MB test font: 930 ms in the page against 610 ms with its reading
// optimized). Read three times first, its rows make the reading busy enough.
const WIDE_BDF_ROUNDS = 3;

async function warmUp() {
  const FS = kestrow.FS;
  const text = '日本語 OK';
  const warmUpFont = (name) => Object.assign(new Blob([FS.readFile('/warm-up/' + name)]), {name});
  for (const name of FS.readdir('/warm-up')) {
    if (name === '.' || name === '..' || name === 'hinted.ttf' || name === 'wide.bdf.gz') continue;
    for (const only of [false, true]) await convert({job: null, file: warmUpFont(name), size: 16, baseline: null, text, only});
  }
  const wide = warmUpFont('wide.bdf.gz');
  for (let round = 0; round < WIDE_BDF_ROUNDS && pending.length === 0; ++round) {
    await convert({job: null, file: wide, size: 16, baseline: null, text, only: false});
  }
  const hinted = warmUpFont('hinted.ttf');
  await convert({job: null, file: hinted, size: 16, baseline: null, text, only: true});
  for (let round = 0; round < WARM_UP_ROUNDS && pending.length === 0; ++round) {
    await convert({job: null, file: hinted, size: round % 4 === 3 ? 24 : 16, baseline: null, text, only: false,
                   warmShares: helper !== null && round % 2 === 1});
  }
  lastFiles = null;
  steps = null;
}

// 'ready' as soon as the module is instantiated; the warm-up runs after it, and a request that
// comes meanwhile waits for it in `pending` (its millis count its own conversion only).
async function boot() {
  startHelper();
  await start().catch(() => start());
  postMessage({type: 'ready', limits: call('kestrow_limits')});
  busy = true;
  try {
    await warmUp();
  } catch (error) {
    lastFiles = null;
    await start();  // a module that failed its warm-up is not trusted with a font
  } finally {
    busy = false;
  }
  drain();  // a font sent meanwhile (its share ends the helper's warm-up too)
  // Warm once the helper is too (or it has not said so in a while: a helper that cannot start).
  await Promise.race([helperWarm, new Promise((resolve) => setTimeout(resolve, HELPER_WARM_UP_MILLIS))]);
  postMessage({type: 'warm'});
}

boot();
