// Runs the browser's worker (build-web/site/kestrow-worker.js and kestrow.wasm) in Node and checks
// it against the native programs: every file it makes equals the native kestrow's output byte for
// byte (an outline font's pair that of one `kestrow --pair` run), in both codings, its status and
// messages are that run's, its preview equals `kestrow-dump --text`, its C headers kestrow-dump's
// --c-array and --c-codes, and fonts kestrow refuses give its own words.
// Prints the worker's conversion times beside the native command line's.
//
//   node --no-experimental-fetch tests/web/smoke.js [build-web/site] [build]
'use strict';
const assert = require('assert');
const {execFileSync, spawnSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const vm = require('vm');
const zlib = require('zlib');

const root = path.resolve(__dirname, '..', '..');
const site = path.resolve(process.argv[2] || path.join(root, 'build-web', 'site'));
const nativeBuild = path.resolve(process.argv[3] || path.join(root, 'build'));
const KESTROW = path.join(nativeBuild, 'kestrow');
const KESTROW_DUMP = path.join(nativeBuild, 'kestrow-dump');
const SHINONOME = '/usr/share/fonts/X11/misc/shnmk16.pcf.gz';
const SHINONOME_SINGLE = '/usr/share/fonts/X11/misc/shnm8x16r.pcf.gz';
const IPA_GOTHIC = '/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf';
const TEXT = 'こんにちは、世界！ Hello ｶﾀｶﾅ 𠀋';
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrow-web-'));

// --- The worker, in this process: what it posts is collected per job.
const posted = [];
let waiting = null;
process.chdir(site);  // where kestrow.js, run as in a worker, looks for kestrow.wasm
globalThis.self = globalThis;
globalThis.require = require;
globalThis.__dirname = site;
globalThis.importScripts = (name) => vm.runInThisContext(fs.readFileSync(path.join(site, name), 'utf8'), {filename: name});
globalThis.postMessage = (message) => {
  posted.push(message);
  if (waiting && waiting.accepts(message)) {
    const w = waiting;
    waiting = null;
    w.resolve(message);
  }
};
function reply(accepts) {
  return new Promise((resolve) => {
    const found = posted.find(accepts);
    if (found) resolve(found);
    else waiting = {accepts, resolve};
  });
}
// The helper the worker starts to draw half of an outline font's glyphs (Node has no Web Workers),
// stood in for by one that never gives a usable share: by turns bytes kestrow refuses, no bytes,
// an error, and no answer at all (the worker waits a while, then goes on), so that every outline
// font here is made of the worker's own half and the rest drawn again, and must still equal the
// command line's files. `stop()` makes it fail as a
// helper that cannot run does.
const helperStandIn = {asked: 0, worker: null};
globalThis.navigator = {hardwareConcurrency: 2};
globalThis.Worker = class {
  constructor() {
    helperStandIn.worker = this;
    setTimeout(() => this.onmessage({data: {type: 'warm'}}), 0);
  }
  postMessage({type, job, part, parts}) {
    assert.strictEqual(type, 'share');
    // The worker draws share 0 of 2 itself: the helper is asked for the other one.
    assert.deepStrictEqual([part, parts], [1, 2]);
    // Five kinds, so that each of the conversions whose files are checked (every fourth) meets
    // each in turn.
    const answers = [{bytes: new Uint8Array([1, 2, 3, 4, 5, 6, 7, 8])}, {bytes: new Uint8Array(0)}, {error: 'no'}, null,
                     {bytes: new Uint8Array(64)}];
    const answer = answers[helperStandIn.asked++ % answers.length];
    if (answer !== null) setTimeout(() => this.onmessage({data: {type: 'share', job, ...answer}}), 0);
  }
  terminate() {}
};
importScripts('kestrow-worker.js');

let nextJob = 1;
async function convert(fontPath, options, name = path.basename(fontPath)) {
  const job = nextJob++;
  const file = Object.assign(new Blob([fs.readFileSync(fontPath)]), {name});
  self.onmessage({data: {type: 'convert', job, file, size: 16, baseline: null, text: TEXT, only: false, ...options}});
  return reply((m) => m.type === 'result' && m.job === job);
}

// kestrow ARGS in the scratch folder: {status, out, err} (its standard output and error), and the
// command, for the checks' words.
function native(args) {
  const run = spawnSync(KESTROW, args, {cwd: scratch, maxBuffer: 1 << 30});
  return {status: run.status, out: run.stdout.toString(), err: run.stderr.toString(),
          command: ['kestrow', ...args].join(' ')};
}

// The font `fontPath` in the scratch folder under its own name, as the worker reads it in its
// folder, so that kestrow's words name it as the page's do: that name.
function placed(fontPath) {
  const name = path.basename(fontPath);
  const there = path.join(scratch, name);
  if (path.resolve(fontPath) !== there && !fs.existsSync(there)) fs.symlinkSync(path.resolve(fontPath), there);
  return name;
}

// A bitmap font's one file: kestrow ARGS (the font among them) into native.fnt; native's answer
// with the file's bytes (null when none was made).
function nativeFile(args) {
  const out = path.join(scratch, 'native.fnt');
  fs.rmSync(out, {force: true});
  const run = native([...args, out]);
  return {...run, command: ['kestrow', ...args].join(' '), bytes: fs.existsSync(out) ? fs.readFileSync(out) : null};
}

// An outline font's files as the page makes them: one `kestrow --pair ARGS FONT FOLDER` run, the
// font placed; native's answer with `files`, {name: bytes} of what it wrote in its own new folder.
let pairs = 0;
function nativePair(args, fontPath) {
  const folder = path.join(scratch, `pair-${++pairs}`);
  fs.mkdirSync(folder);
  const run = native(['--pair', ...args, placed(fontPath), folder]);
  const files = {};
  for (const name of fs.readdirSync(folder)) files[name] = fs.readFileSync(path.join(folder, name));
  return {...run, command: ['kestrow', '--pair', ...args, path.basename(fontPath)].join(' '), files};
}

// kestrow's standard output as the page shows it (WebEvents): each run of per-glyph progress
// entries (a code in hex, sixteen spaces and a carriage return) becomes one line, "converted N
// glyphs", N the run's entries; the `error :` lines among them are kept before that line, each
// without the newline before it (which ends a glyph's code line); nothing else changes. Each
// conversion's glyphs make one run (its cell line comes first, and nothing else is printed while
// they are read), so N counts one conversion's glyphs, as the page counts them for each: two runs
// for --pair's two files.
function messagesOf(nativeOut) {
  return nativeOut.replace(/(?:[0-9a-f]+ {16}\r(?:\nerror : [^\n]*\n)*)+/g, (run) => {
    const errors = run.match(/error : [^\n]*\n/g) || [];
    return `${errors.join('')}converted ${run.split('\r').length - 1} glyphs\n`;
  });
}

// The page's result ends as kestrow's run `said` did: its status (or `status`, where the page's
// parts from kestrow's on purpose), and kestrow's standard output as the page words it
// (messagesOf); kestrow writes nothing on standard error.
function checkSaid(result, said, status = said.status) {
  assert.strictEqual(result.status, status, `the page's status, against ${said.command}'s ${said.status}`);
  assert.strictEqual(result.messages, messagesOf(said.out), `the page's messages, against ${said.command}'s`);
  assert.strictEqual(said.err, '', `${said.command} on standard error`);
}

// The best of five runs of kestrow ARGS OUT (a file, or --pair's folder).
function nativeMillis(args, out = path.join(scratch, 'timed.fnt')) {
  let best = Infinity;
  for (let i = 0; i < 5; ++i) {
    const started = process.hrtime.bigint();
    native([...args, out]);
    best = Math.min(best, Number(process.hrtime.bigint() - started) / 1e6);
  }
  return best;
}

// The first conversion's time (with WebAssembly's code still being compiled) and the best of
// three more.
async function workerMillis(first, fontPath, options) {
  let best = Infinity;
  for (let i = 0; i < 3; ++i) best = Math.min(best, (await convert(fontPath, options)).millis);
  return `${first.millis.toFixed(1)} ms (then ${best.toFixed(1)} ms)`;
}

// A font the page's tests draw (tests/web/test_fonts.py KIND), at `file` in the scratch folder.
function drawFont(kind, file) {
  const font = path.join(scratch, file);
  execFileSync('/usr/bin/python3', [path.join(root, 'tests', 'web', 'test_fonts.py'), kind, font]);
  return font;
}

// A path in one of the worker's own folders, which no words it gives the page may name.
const PAGE_FOLDER = /(^|[^\w./-])\/(input|out|files|warm-up)(\/|(?![\w./-]))/;

// `kestrow-dump --text` drawn as text, from the worker's pixels.
function previewAsText(preview) {
  let text = '';
  for (let y = 0; y < preview.height; ++y) {
    for (let x = 0; x < preview.width; ++x) text += preview.pixels[y * preview.width + x] ? '#' : '.';
    text += '\n';
  }
  return text;
}

// A file of the result (type 'file') or its C header ('header'), asked for as the page asks when
// its link is followed: {name, blob} or {error}.
async function ask(type, result, kind) {
  self.onmessage({data: {type, job: result.job, kind}});
  return reply((m) => m.type === type && m.job === result.job && m.kind === kind && !m.seen && (m.seen = true));
}
const header = (result, kind) => ask('header', result, kind);

// The option a convert's `codes` stands for: none for Shift_JIS, kestrow's default.
const coded = (codes) => (codes === 'unicode' ? ['--codes', 'unicode'] : []);

// A file the page offers against `expected`, the bytes that `command` made: downloaded as the
// page asks for it, of the kind its header's code flag (byte 16) says, with kestrow-dump's notes
// and C header. Answers where it is saved in the scratch folder.
async function checkFile(result, file, expected, command, codes = 'sjis') {
  assert.ok(expected, `${command} made no ${file.name}`);
  const downloaded = await ask('file', result, file.kind);
  assert.strictEqual(downloaded.name, file.name);
  const bytes = Buffer.from(await downloaded.blob.arrayBuffer());
  assert.ok(bytes.equals(expected), `${file.name} differs from ${command}'s`);
  assert.strictEqual(bytes[16], file.kind === 'half' ? 0 : 1, `${file.name}: its kind, ${file.kind}`);
  assert.strictEqual(file.size, bytes.length);
  const saved = path.join(scratch, file.name);
  fs.writeFileSync(saved, bytes);
  // The notes are the `note:` lines of kestrow-dump's check of the file.
  const check = execFileSync(KESTROW_DUMP, [...coded(codes), file.name], {cwd: scratch, maxBuffer: 1 << 30}).toString();
  assert.deepStrictEqual(file.notes, check.split('\n').filter((line) => line.startsWith('note: ')),
                         `${file.name}: the notes differ from kestrow-dump's`);
  const arrayName = file.header.name.replace(/\.H$/, '').toLowerCase().replace(/^([0-9])/, 'f$1');
  const expectedHeader = execFileSync(KESTROW_DUMP, ['--c-array', arrayName, file.name], {cwd: scratch, maxBuffer: 1 << 30});
  assert.strictEqual(file.header.text, undefined, 'the C header is made only when asked for');
  const made = await header(result, file.kind);
  assert.strictEqual(made.name, file.header.name);
  assert.ok(Buffer.from(await made.blob.arrayBuffer()).equals(expectedHeader),
            `${file.header.name} differs from kestrow-dump --c-array`);
  return saved;
}

// A bitmap font's one file against plain kestrow ARGS, and the page's status and messages against
// that run's. Answers where the file is saved.
async function checkPlainFile(result, file, args, codes = 'sjis') {
  const said = nativeFile(args);
  assert.strictEqual(said.status, 0, said.command);
  checkSaid(result, said);
  return checkFile(result, file, said.bytes, said.command, codes);
}

// An outline font's files against `kestrow --pair` (nativePair's `pair`): the same names, each
// file byte for byte; the page's status (or `status`: see checkSaid) and messages are the run's.
// Answers where the files are saved, by kind ({full, half}).
async function checkPair(result, pair, codes = 'sjis', status = pair.status) {
  assert.ok(Object.keys(pair.files).length > 0, `${pair.command} made no file: ${pair.out}`);
  checkSaid(result, pair, status);
  assert.deepStrictEqual(result.files.map((f) => f.name).sort(), Object.keys(pair.files).sort(),
                         `the page's files, against ${pair.command}'s`);
  const saved = {};
  for (const file of result.files) {
    saved[file.kind] = await checkFile(result, file, pair.files[file.name], pair.command, codes);
  }
  return saved;
}

function checkPreview(result, files, codes = 'sjis') {
  let expected;
  try {
    expected = execFileSync(KESTROW_DUMP, [...coded(codes), '--text', TEXT, ...files],
                             {cwd: scratch, maxBuffer: 1 << 30}).toString();
  } catch (e) {
    expected = e.stdout.toString();  // a character drawn as an empty box: status 1
  }
  const picture = expected.split('\n').filter((line) => /^[#.]+$/.test(line)).join('\n') + '\n';
  assert.strictEqual(previewAsText(result.preview), picture, 'the preview differs from kestrow-dump --text');
}

// The text's --c-codes header, asked for as the page asks, against `kestrow-dump --c-codes text
// 'the text' FILE...` (the text's file is written by main) and its words on standard error.
let textHeaderAsks = 0;
async function checkTextHeader(result, files, codes) {
  const ask = ++textHeaderAsks;
  self.onmessage({data: {type: 'text-header', job: result.job, ask, text: TEXT}});
  const made = await reply((m) => m.type === 'text-header' && m.ask === ask);
  const native = require('child_process').spawnSync(
      KESTROW_DUMP, [...coded(codes), '--c-codes', 'text', 'the text', ...files], {cwd: scratch, maxBuffer: 1 << 30});
  assert.strictEqual(native.status, 0, native.stderr.toString());
  assert.strictEqual(made.name, result.textHeader.name);
  assert.ok(Buffer.from(await made.blob.arrayBuffer()).equals(native.stdout),
            `${made.name} differs from kestrow-dump ${coded(codes).join(' ')} --c-codes`);
  assert.strictEqual(made.messages, native.stderr.toString());
}

async function main() {
  await reply((m) => m.type === 'ready');
  // The warm-up's conversions draw every glyph here: the helper, warming up too, is asked nothing.
  await reply((m) => m.type === 'warm');
  assert.strictEqual(helperStandIn.asked, 0, 'the warm-up asks the helper for nothing');
  fs.writeFileSync(path.join(scratch, 'the text'), TEXT);

  // Shinonome 16: one double-byte file; with the text, the file cut to it.
  // Coded by Unicode, a bitmap font's file too.
  for (const [only, codes] of [[false, 'sjis'], [true, 'sjis'], [false, 'unicode'], [true, 'unicode']]) {
    const result = await convert(SHINONOME, {only, codes});
    assert.ok(result.ok, result.messages);
    assert.deepStrictEqual([result.outline, result.strikes, result.baseline], [false, [], null]);
    assert.deepStrictEqual(result.files.map((f) => f.name), ['SHNMK16Z.FNT']);
    assert.deepStrictEqual([result.codes, result.textHeader.name], [codes, 'SHNMK16T.H']);
    const args = [...coded(codes), ...(only ? ['--only', 'the text'] : []), placed(SHINONOME)];
    const saved = await checkPlainFile(result, result.files[0], args, codes);
    checkPreview(result, [saved], codes);
    await checkTextHeader(result, [saved], codes);
    console.log(`shnmk16.pcf.gz ${args.slice(0, -1).join(' ')}: ${result.files[0].glyphs} glyphs, ` +
                `${await workerMillis(result, SHINONOME, {only, codes})} in the worker, ${nativeMillis(args).toFixed(1)} ms native`);
  }

  // A single-byte font with the text on, its character set the font's own or given as single:
  // converted whole (the text keeps double-byte characters), the file the command line makes
  // without --only, and its words alone (the page's first try, with the text, is not shown).
  for (const charset of [null, 'single']) {
    const result = await convert(SHINONOME_SINGLE, {only: true, charset});
    assert.ok(result.ok, `${charset}: ${result.messages}`);
    assert.strictEqual(result.textCuts, false);
    assert.deepStrictEqual(result.files.map((f) => f.name), ['SHNM816H.FNT']);
    await checkPlainFile(result, result.files[0], [...(charset ? ['--charset', charset] : []), placed(SHINONOME_SINGLE)]);
  }

  // The wide BDF font the warm-up reads (warm-up/wide.bdf.gz in kestrow.wasm): a clean font, every
  // glyph a row of exactly its digits (the reading the warm-up is there to make busy), that gives
  // the command line's file and nothing to say but the cell and its one block.
  {
    const wide = path.join(scratch, 'wide.bdf.gz');
    fs.writeFileSync(wide, kestrow.FS.readFile('/warm-up/wide.bdf.gz'));
    const rows = zlib.gunzipSync(fs.readFileSync(wide)).toString().split('\n').filter((line) => /^[0-9A-F]+$/.test(line));
    assert.deepStrictEqual([rows.length, new Set(rows.map((row) => row.length))], [16 * 255, new Set([64])]);
    const result = await convert(wide, {});
    assert.ok(result.ok, result.messages);
    assert.deepStrictEqual(result.files.map((f) => [f.name, f.glyphs]), [['WIDE255Z.FNT', 16]]);
    await checkPlainFile(result, result.files[0], [placed(wide)]);
    const said = native([placed(wide), path.join(scratch, 'x.fnt')]);
    assert.deepStrictEqual([said.status, said.out.replace(/[0-9a-f]+ {16}\r/g, '')], [0, '255x255\n\ntable:1\n']);
  }

  // IPA Gothic at 16: the pair, by the rule and with a baseline given, as kestrow --pair makes it
  // with the page's options.
  for (const [only, baseline, codes] of [[false, null, 'sjis'], [true, null, 'sjis'], [false, 12, 'sjis'],
                                         [false, null, 'unicode'], [true, 12, 'unicode']]) {
    const result = await convert(IPA_GOTHIC, {only, baseline, codes});
    assert.ok(result.ok, result.messages);
    assert.strictEqual(result.outline, true);
    // The double-byte file first.
    assert.deepStrictEqual(result.files.map((f) => f.kind), ['full', 'half']);
    const given = baseline === null ? [] : ['--baseline', String(baseline)];
    const args = ['--size', '16', ...given, ...coded(codes), ...(only ? ['--only', 'the text'] : [])];
    const pair = nativePair(args, IPA_GOTHIC);
    const {full, half} = await checkPair(result, pair, codes);
    checkPreview(result, [half, full], codes);
    await checkTextHeader(result, [half, full], codes);
    assert.deepStrictEqual(result.preview.missing, ['𠀋']);
    // The single-byte file's glyphs as kestrow counts them (the pair's second report), beside its
    // 256 slots.
    assert.deepStrictEqual([result.files[1].codes, result.files[1].glyphs],
                           [Number(/\nsingle-byte:([0-9]+)\n/.exec(pair.out)[1]), 256]);
    assert.strictEqual(result.files[0].codes, undefined);
    if (baseline !== null) assert.strictEqual(result.baseline, baseline);
    const timed = path.join(scratch, 'timed');
    fs.mkdirSync(timed, {recursive: true});
    console.log(`ipag.ttf ${args.join(' ')}: ` +
                `baseline ${result.baseline}, ${await workerMillis(result, IPA_GOTHIC, {only, baseline, codes})} in the worker ` +
                `(both files), ` +
                `${nativeMillis(['--pair', ...args, IPA_GOTHIC], timed).toFixed(1)} ms native (both files, kestrow --pair)`);
  }

  assert.ok(helperStandIn.asked >= 5, 'the worker asks its helper for half of an outline font');
  // A helper that stops: the worker draws every glyph itself from then on.
  helperStandIn.worker.onerror();
  {
    const asked = helperStandIn.asked;
    const result = await convert(IPA_GOTHIC, {});
    await checkPair(result, nativePair(['--size', '16'], IPA_GOTHIC));
    assert.strictEqual(helperStandIn.asked, asked);
  }

  // A preview of the last files with another text, without converting again.
  self.onmessage({data: {type: 'preview', job: 99, text: 'ABC'}});
  const redrawn = await reply((m) => m.type === 'preview' && m.job === 99);
  assert.deepStrictEqual([redrawn.preview.width, redrawn.preview.height, redrawn.preview.missing], [24, 16, []]);

  // IPA Gothic at 40, cut to the text: a cell above 32x32, which kestrow-dump notes.
  {
    const result = await convert(IPA_GOTHIC, {only: true, size: 40});
    assert.ok(result.ok, result.messages);
    await checkPair(result, nativePair(['--size', '40', '--only', 'the text'], IPA_GOTHIC));
    assert.ok(result.files[0].notes.some((note) => note.startsWith('note: the cell is 40x40')), result.files[0].notes);
  }

  // Fonts kestrow refuses: its own words, and the worker goes on.
  const notAFont = path.join(scratch, 'notes.txt');
  fs.writeFileSync(notAFont, 'hello\n');
  const member = zlib.gzipSync(Buffer.alloc(1 << 20));
  const bomb = path.join(scratch, 'bomb.bdf.gz');
  fs.writeFileSync(bomb, Buffer.concat(Array(600).fill(member)));
  for (const refused of [notAFont, bomb]) {
    const result = await convert(refused, {});
    assert.strictEqual(result.ok, false);
    checkSaid(result, native([path.basename(refused), 'x.fnt']));
    console.log(`refused as kestrow refuses it: ${result.messages.trim().split('\n').pop()}`);
  }
  // A font with no character of a double-byte file (drawn here: A and B under a Mac Roman map).
  // Here the page and kestrow --pair part: --pair refuses the font, as kestrow refuses its
  // double-byte file; the page shows that refusal and still makes the single-byte file, on the
  // baseline the refused run chose, as kestrow --single-byte with that baseline makes it, and its
  // status is that file's.
  {
    const mac = path.join(scratch, 'mac.ttf');
    execFileSync('/usr/bin/python3', [path.join(root, 'tests', 'mac_roman_font.py'), mac]);
    const result = await convert(mac, {});
    assert.ok(result.ok, result.messages);
    assert.deepStrictEqual(result.files.map((f) => f.name), ['MAC16H.FNT']);
    const pair = nativePair(['--size', '16'], mac);
    assert.ok(pair.status !== 0 && Object.keys(pair.files).length === 0, pair.out);
    assert.ok(pair.out.endsWith('its character map has none of the characters of a Shift_JIS double-byte file\n'),
              pair.out);
    const half = nativeFile(['--size', '16', '--baseline', String(result.baseline), '--single-byte', 'mac.ttf']);
    assert.strictEqual(half.status, 0, half.command);
    await checkFile(result, result.files[0], half.bytes, half.command);
    assert.strictEqual(result.messages, messagesOf(pair.out) + messagesOf(half.out));
    assert.deepStrictEqual([result.status, pair.err, half.err], [half.status, '', '']);
    console.log('a font without double-byte characters: its single-byte file, and kestrow\'s refusal of the other');
  }
  await checkDrawnAsOn64Bits();
  await checkBeyond32Bits();
  await checkNamesInJson();
  await checkCharacterBoundaries();
  await checkPageFolders();

  // A name that would read as an option, cut to 8.3; and the worker goes on after refusals.
  const odd = await convert(SHINONOME, {}, '--odd name.pcf.gz');
  assert.ok(odd.ok, odd.messages);
  assert.deepStrictEqual([odd.files[0].name, odd.files[0].header.name], ['ODDNA16Z.FNT', 'ODDNA16Z.H']);
  const oddHeader = await header(odd, 'full');
  assert.ok((await oddHeader.blob.text()).includes('static const uint8_t oddna16z['));
  // The files of an earlier conversion are gone: the worker says so.
  assert.ok((await header({job: odd.job - 1}, 'full')).error);
  console.log('the worker agrees with the native programs');
}

// Fonts that the page once drew otherwise than the command line, or refused, its FreeType's
// longs having 32 bits where the command line's have 64 (web/freetype-wasm.patch): the one glyph
// of 100 thin bars (the slow font's: drawn in the same bands), lines wider than 128 pixels at
// sizes below 24 (their step's remainder computed in 64 bits), and a CFF font of 64 units per em
// (its font matrix checked with a scale beyond 32 bits). In both codings, and all drawn in this
// worker: the helper here gives no usable share.
// The bars and the wide lines have no single-byte character: here the page and kestrow --pair
// part. --pair writes the double-byte file, then refuses the single-byte one and ends with that
// refusal's status; the page offers the double-byte file alone, with its status, 0, and shows the
// refusal among kestrow's words.
async function checkDrawnAsOn64Bits() {
  for (const [kind, file, sizes, singleByte] of [['bars', 'bars.ttf', [16], false],
                                                 ['wide', 'wide.ttf', [8, 16, 23], false],
                                                 ['cff64', 'cff64.otf', [16], true]]) {
    const font = drawFont(kind, file);
    for (const codes of ['sjis', 'unicode']) {
      for (const size of sizes) {
        const result = await convert(font, {codes, size});
        assert.ok(result.ok, `${file} at ${size}, ${codes}: ${result.messages}`);
        assert.deepStrictEqual(result.files.map((f) => f.kind), singleByte ? ['full', 'half'] : ['full']);
        const pair = nativePair(['--size', String(size), ...coded(codes)], font);
        assert.strictEqual(pair.status === 0, singleByte, pair.out);
        await checkPair(result, pair, codes, 0);
      }
    }
  }
  console.log('drawn as the command line draws them: 100 thin bars, lines wider than 128 pixels, a CFF font of ' +
              '64 units per em');
}

// A font whose drawing takes a number beyond 32 bits, which the command line keeps: the page says
// why it offers no file (and nothing of its own run, which may differ too), whether the converter
// went on to make the double-byte file (the command line does) or refused the font (at a glyph
// FreeType cannot draw, after). The glyph is in the share this worker draws ahead: a helper is
// asked for the other (the stand-in, which gives nothing usable).
// Here the page and kestrow --pair part on purpose. --pair writes beyond.ttf's double-byte file
// (and then refuses its single-byte one: it has no single-byte character), and none of
// beyond-broken.ttf's; both end with status 1.
async function checkBeyond32Bits() {
  if (helper === null) startHelper();
  for (const [kind, made] of [['beyond', 1], ['beyond-broken', 0]]) {
    const font = drawFont(kind, `${kind}.ttf`);
    const asked = helperStandIn.asked;
    const result = await convert(font, {});
    assert.strictEqual(helperStandIn.asked, asked + 1, 'drawn in shares');
    const pair = nativePair(['--size', '16'], font);
    assert.deepStrictEqual([pair.status, Object.keys(pair.files).length], [1, made], pair.out);
    assert.deepStrictEqual([result.ok, result.files, result.outline], [false, [], true]);
    assert.strictEqual(result.messages,
                       `cannot convert ${kind}.ttf in the page: drawing it took numbers beyond the 32 bits of the ` +
                       'page\'s FreeType (the command line\'s has 64), so its files could differ from kestrow\'s; ' +
                       'convert it with kestrow\n');
  }
  // The worker goes on: the next font is converted.
  assert.ok((await convert(SHINONOME, {})).ok);
  console.log('a font beyond 32 bits: no file, and why');
}

// Names with a backslash and quotes, which the page's replies (JSON) carry: a font's files are the
// command line's, and a file that is no font is refused in the command line's words, which name it.
async function checkNamesInJson() {
  const name = 'back\\slash "quoted".pcf.gz';
  fs.copyFileSync(SHINONOME, path.join(scratch, name));
  const result = await convert(SHINONOME, {}, name);
  assert.ok(result.ok, result.messages);
  assert.deepStrictEqual([result.files[0].name, result.textHeader.name], ['BACKS16Z.FNT', 'BACKS16T.H']);
  await checkPlainFile(result, result.files[0], [name]);
  const notAFont = 'not\\a "font".bdf';
  fs.writeFileSync(path.join(scratch, notAFont), 'hello\n');
  const refused = await convert(path.join(scratch, notAFont), {});
  const said = native([notAFont, 'x.fnt']);
  assert.ok(!refused.ok && said.out.includes(notAFont), said.out);
  checkSaid(refused, said);
  console.log(`names with a backslash and quotes: ${name}, ${notAFont}`);
}

// The characters the files lack, listed by the preview, at each boundary of UTF-8's lengths: one,
// two, three and four bytes.
async function checkCharacterBoundaries() {
  const result = await convert(SHINONOME, {});
  const saved = await checkPlainFile(result, result.files[0], [placed(SHINONOME)]);
  const text = '\u007f\u0080\u07ff\u0800\uffff\u{10000}';
  const lacking = [...text].filter((c) => {
    try {
      execFileSync(KESTROW_DUMP, ['--text', c, saved], {cwd: scratch});
      return false;
    } catch (e) {
      return e.stdout.toString().includes('no glyph for 1 characters');
    }
  });
  assert.deepStrictEqual(lacking, [...text], 'Shinonome 16 alone has none of these');
  self.onmessage({data: {type: 'preview', job: 101, text}});
  const drawn = await reply((m) => m.type === 'preview' && m.job === 101);
  assert.deepStrictEqual(drawn.preview.missing, lacking);
  console.log('the characters lacking listed at each UTF-8 length: ' +
              lacking.map((c) => 'U+' + c.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')).join(' '));
}

// Whatever fails, the words the page shows name no folder of the worker's own: a file by the name
// the page gives it, a folder as the page's memory. kestrow's replies say so themselves: they are
// checked here without the worker's last guard (pageWords, checked on its own first), and once
// with it.
async function checkPageFolders() {
  assert.deepStrictEqual(
      ['kestrow stopped: /out/full: x', 'no folder /input', 'read /files/A16Z.FNT', 'in /out: full', '/warm-up/a.ttf',
       'a/out/b /output'].map(pageWords),
      ['kestrow stopped: full: x', "no folder (the page's memory)", 'read A16Z.FNT', "in (the page's memory): full",
       'a.ttf', 'a/out/b /output']);
  assert.deepStrictEqual(
      toPage({type: 'x', messages: '/out/full', error: 'in /out', preview: {error: '/files/A.FNT: x'}, path: '/out/a'}),
      {type: 'x', messages: 'full', error: "in (the page's memory)", preview: {error: 'A.FNT: x'}, path: '/out/a'});
  const guard = globalThis.pageWords;
  globalThis.pageWords = (text) => text;
  try {
    await checkReplyWords();
  } finally {
    globalThis.pageWords = guard;
  }
  const blank = await convert(path.join(scratch, 'blank.bdf'), {codes: 'unicode'});
  assert.ok(!blank.ok && !PAGE_FOLDER.test(blank.messages), blank.messages);
}

async function checkReplyWords() {

  // 512 empty glyphs of 255x255, coded by code point: a file larger than kestrow-dump reads.
  const blank = drawFont('blank-bdf', 'blank.bdf');
  const said = native(['--codes', 'unicode', 'blank.bdf', 'BLAN255Z.FNT']);
  fs.rmSync(path.join(scratch, 'BLAN255Z.FNT'), {force: true});
  const big = await convert(blank, {codes: 'unicode'});
  assert.ok(!big.ok && !PAGE_FOLDER.test(big.messages) && big.messages.startsWith(messagesOf(said.out)),
            big.messages);
  assert.ok(big.messages.endsWith('\nBLAN255Z.FNT: file size: the header and block table call for 270513198 bytes ' +
                                  '(33151 glyphs of 8160 bytes), more than the 268435456 bytes kestrow-dump reads\n') ||
            said.status !== 0, big.messages);

  // A file that cannot be written (no room: ENOSPC for the files the worker writes, from the
  // `first`th on), or not even created: named as the page names it.
  const MEMFS = kestrow.FS.lookupPath('/').node.mount.type;
  const {write} = MEMFS.ops_table.file.stream;
  const withoutRoom = async (first, font) => {
    const files = [];
    MEMFS.ops_table.file.stream.write = function (stream, ...rest) {
      if (stream.path.startsWith('/out/') && !files.includes(stream.path)) files.push(stream.path);
      if (files.indexOf(stream.path) + 1 >= first) throw new kestrow.FS.ErrnoError(51);
      return write.call(this, stream, ...rest);
    };
    try {
      return await convert(font, {});
    } finally {
      MEMFS.ops_table.file.stream.write = write;
    }
  };
  let result = await withoutRoom(1, SHINONOME);
  assert.strictEqual(result.messages,
                     messagesOf(native([SHINONOME, '/dev/full']).out).replace('/dev/full', 'SHNMK16Z.FNT'));
  result = await withoutRoom(1, SHINONOME_SINGLE);
  assert.strictEqual(result.messages,
                     messagesOf(native([SHINONOME_SINGLE, '/dev/full']).out).replace('/dev/full', 'SHNM816H.FNT'));
  result = await withoutRoom(2, IPA_GOTHIC);
  assert.ok(result.messages.endsWith('\ncannot write IPAG16H.FNT: No space left on device\n'), result.messages);
  const {mknod} = MEMFS.ops_table.dir.node;
  MEMFS.ops_table.dir.node.mknod = function (parent, ...rest) {
    if (parent.name === 'out') throw new kestrow.FS.ErrnoError(63);  // EPERM
    return mknod.call(this, parent, ...rest);
  };
  try {
    result = await convert(SHINONOME, {});
  } finally {
    MEMFS.ops_table.dir.node.mknod = mknod;
  }
  assert.ok(result.messages.endsWith('\ncannot write SHNMK16Z.FNT: cannot create a file in the folder ' +
                                     "(the page's memory): Operation not permitted\n"), result.messages);

  // Kept files that cannot be read back: the preview and the C header name them by their names.
  result = await convert(SHINONOME, {});
  lastFiles.full.bytes = new Uint8Array(40);
  self.onmessage({data: {type: 'preview', job: 102, text: 'x'}});
  const preview = (await reply((m) => m.type === 'preview' && m.job === 102)).preview;
  assert.ok(preview.error.startsWith('SHNMK16Z.FNT: ') && !PAGE_FOLDER.test(preview.error), preview.error);
  const made = await header(result, 'full');
  assert.ok(made.error.startsWith('SHNMK16Z.FNT: ') && !PAGE_FOLDER.test(made.error), made.error);
  self.onmessage({data: {type: 'text-header', job: result.job, ask: 103, text: 'x'}});
  const text = await reply((m) => m.type === 'text-header' && m.ask === 103);
  assert.ok(text.error.startsWith('SHNMK16Z.FNT: ') && !PAGE_FOLDER.test(text.error), text.error);
  console.log('no words name the worker\'s folders: ' + preview.error.split('\n')[0]);
}

main().then(() => {
  fs.rmSync(scratch, {recursive: true});
  process.exit(0);
}, (error) => {
  console.error(error);
  process.exit(1);
});
