// The page: takes the font and the choices, hands them to the converter in kestrow-worker.js
// (so a large font never blocks the page), and shows what comes back.
// For people's scripts and the browser test: document.body.dataset.state is loading, ready,
// converting (a request is on its way or being answered), done or failed; dataset.millis the
// last conversion's time in the worker, dataset.profile its steps' times and memory (JSON); the
// performance marks 'kestrow-ready', 'kestrow-warm' (the warm-up over) and measures
// 'kestrow-conversion' (from the font or a change sent to the result shown).
'use strict';

const DEBOUNCE_MS = 150;
const COMMON_SIZES = [8, 10, 12, 14, 16, 20, 24, 32, 48, 64];
// Browsers refuse larger canvases (Chromium: about 64K pixels a side, 268M pixels in all) and
// leave them blank: the 1:1 picture is drawn only within these, the enlarged one shrinks its
// scale to fit (down to 1) and is left out beyond them.
const MAX_CANVAS_SIDE = 32767;
const MAX_CANVAS_PIXELS = 268435456;
const MAX_LARGE_PIXELS = 16 * 1024 * 1024;

const $ = (id) => document.getElementById(id);
const controls = ['font-file', 'drop-zone', 'size', 'baseline', 'charset', 'codes', 'text', 'only'].map($);

let worker = null;
let file = null;           // the chosen File
let lastResult = null;     // the shown result, null before the first or after a failure
let nextJob = 1;
let convertJob = 0;        // the latest convert sent: only its result is shown
let previewJob = 0;        // the latest preview sent: only its answer is shown
let convertText = '';      // the text the latest convert drew
let convertProblem = null; // what is wrong with the size or baseline field, when the latest convert was sent
let converting = false;
let downloadUrls = [];
let debounceTimer = 0;
let waiting = false;       // a change waits out the pause before it is sent
let textHeaderAsks = 0;    // the text's C header asked for: only the answer to the latest is taken
let limits = null;         // the ranges of the size and the baseline, as the converter checks them

function setState(state) { document.body.dataset.state = state; }

// Right-to-left marks, embeddings, overrides and isolates.
const BIDI_CONTROLS = /([\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069])/;

// Sets text that holds what the user gave (the font's name, characters of the text): the name
// and every bidi control character left over are each set apart in a <bdi>, so that a name with
// a right-to-left override (U+202E) in it turns only itself around, not the words after it.
function show(element, text) {
  const nodes = [];
  const name = file ? file.name : '';
  for (const [i, part] of (name ? text.split(name) : [text]).entries()) {
    if (i > 0) nodes.push(isolated(name));
    for (const piece of part.split(BIDI_CONTROLS)) {
      if (piece) nodes.push(BIDI_CONTROLS.test(piece) ? isolated(piece) : document.createTextNode(piece));
    }
  }
  element.replaceChildren(...nodes);
}

function isolated(text) {
  const bdi = document.createElement('bdi');
  bdi.textContent = text;
  return bdi;
}

// --- The worker -------------------------------------------------------------------------------

function startWorker() {
  worker = new Worker('kestrow-worker.js');
  worker.onmessage = (event) => onWorkerMessage(event.data);
  // A worker that cannot start or dies (no WebAssembly, out of memory) must not leave a frozen
  // page: say so, and start a fresh one for the next try.
  worker.onerror = (event) => {
    event.preventDefault();
    workerFailed(event.message || 'the converter stopped');
  };
}

// The conversion running is no longer wanted (a new font was chosen): WebAssembly runs it to its
// end without a pause, which for a large font at a large size takes a while, so the worker is
// stopped and a fresh one started; what was sent to the old one is never answered.
function replaceWorker() {
  worker.onmessage = null;
  worker.onerror = null;
  worker.terminate();
  converting = false;
  startWorker();
}

function workerFailed(reason) {
  worker.terminate();
  converting = false;
  lastResult = null;
  setControlsEnabled(false);
  if (document.body.dataset.state === 'loading') {
    // It never started (no WebAssembly, a file missing): another try would fail the same way.
    showFailure(`The converter could not start: ${reason}.`, '');
    return;
  }
  showFailure(`The converter stopped: ${reason}.`, '');
  startWorker();
}

function onWorkerMessage(message) {
  switch (message.type) {
    case 'ready':
      setLimits(message.limits);
      setControlsEnabled(true);
      performance.mark('kestrow-ready');  // the browser test measures the start-up by it
      // After a restart the failure stays on show: the font that stopped the worker is not sent again.
      if (document.body.dataset.state === 'loading') {
        setState('ready');
        $('summary').textContent = 'Choose a font.';
      }
      break;
    case 'warm':
      performance.mark('kestrow-warm');  // the warm-up is over: a font chosen now is converted at once
      break;
    case 'progress':
      if (message.job === convertJob) $('progress').value = message.fraction;
      break;
    case 'result':
      if (message.job === convertJob) onResult(message);
      break;
    case 'file':
    case 'header':
      onAnswer(message);
      break;
    case 'text-header':
      onTextHeader(message);
      break;
    case 'preview':
      if (message.job === previewJob && previewJob > convertJob) {
        showPreview(message.preview);
        if (!waiting) setState('done');
      }
      break;
  }
}

// A bitmap font uses neither the size nor the baseline: it is converted whatever the fields hold.
// With a field wrong, size goes as null and the worker converts no outline font (the result then
// says so, and the page names the field).
function convert() {
  const size = readSize();
  const baseline = readBaseline();
  convertProblem = size === undefined ? sizeProblem() : baseline === undefined ? baselineProblem() : null;
  convertJob = nextJob++;
  convertText = $('text').value;
  converting = true;
  performance.mark('kestrow-convert');
  setState('converting');
  const progress = $('progress');
  progress.hidden = false;
  progress.removeAttribute('value');  // indeterminate until the worker reports
  show($('summary'), `Converting ${file.name}…`);
  worker.postMessage({type: 'convert', job: convertJob, file, size: convertProblem ? null : size,
                      baseline: convertProblem ? null : baseline, charset: $('charset').value || null,
                      codes: $('codes').value, text: convertText, only: $('only').checked});
}

// With `only` off a new text needs no new files, only a new picture. While a convert runs, its
// result is followed by whatever the text has become since (see onResult).
function requestPreview() {
  if (converting) return;
  previewJob = nextJob++;
  setState('converting');
  worker.postMessage({type: 'preview', job: previewJob, text: $('text').value});
}

// Every change is sent after a short pause, so typing does not start a conversion a key. The
// state says at once that something is on its way, so a script never sees a stale 'done'.
function later(action) {
  clearTimeout(debounceTimer);
  setState('converting');
  waiting = true;
  debounceTimer = setTimeout(() => { waiting = false; action(); }, DEBOUNCE_MS);
}

// The request a new text needs: new files when they are cut to the text, else a new picture of
// the files there are (none after a failure).
function textAction() {
  if (!file) return null;
  // A single-byte bitmap font is converted whole (the box is about a double-byte file).
  const cut = !lastResult || lastResult.textCuts;
  if ($('only').checked && (cut || converting)) return convert;
  return lastResult || converting ? requestPreview : null;
}

function textChanged() {
  // The text's C header offered is of the text before: the next one is made from this text.
  if (lastResult) offerTextHeader(lastResult);
  const action = textAction();
  if (action) later(action);
}

function optionsChanged() {
  if (file) later(convert);
}

// --- Reading the fields -----------------------------------------------------------------------

// The fields take the ranges the converter checks --size and --baseline against.
function setLimits(ranges) {
  limits = ranges;
  for (const name of ['size', 'baseline']) {
    $(name).min = String(limits[name].low);
    $(name).max = String(limits[name].high);
  }
}

function sizeProblem() {
  return `the pixel size is a whole number from ${limits.size.low} to ${limits.size.high}`;
}

function baselineProblem() {
  return `the baseline is a whole number of rows from ${limits.baseline.low} to ${limits.baseline.high}, ` +
         'or empty for the rule';
}

function inRange(value, range) {
  return Number.isInteger(value) && value >= range.low && value <= range.high;
}

// The size, or undefined when the field holds no size (the field is marked).
function readSize() {
  const field = $('size');
  field.setCustomValidity('');
  const size = Number(field.value);
  const ok = field.value.trim() !== '' && inRange(size, limits.size);
  field.setCustomValidity(ok ? '' : `a size is ${limits.size.low} to ${limits.size.high} pixels`);
  return ok ? size : undefined;
}

// null for the rule (an empty field), a number of rows, or undefined when the field is wrong.
function readBaseline() {
  const field = $('baseline');
  field.setCustomValidity('');
  if (field.value.trim() === '' && !field.validity.badInput) return null;
  const rows = Number(field.value);
  const ok = field.value.trim() !== '' && inRange(rows, limits.baseline);
  field.setCustomValidity(ok ? '' : `the baseline is ${limits.baseline.low} to ${limits.baseline.high} rows, ` +
                                    'or empty for the rule');
  return ok ? rows : undefined;
}

function setControlsEnabled(enabled) {
  for (const control of controls) control.disabled = !enabled;
  if (enabled && lastResult) setOptionControls(lastResult.options);
}

// The fields the font's kind takes, as the converter's result says (`options` undefined: the
// kind is not known, every field is open).
function setOptionControls(options) {
  const takes = (name) => options === undefined || options[name];
  $('size').disabled = !takes('size');
  $('baseline').disabled = !takes('baseline');
  $('charset').disabled = !takes('charset');
  $('charset-note').textContent = takes('charset') ? 'bitmap fonts: how to read their codes' : 'an outline font is read by its Unicode map';
  $('size-note').textContent = takes('size') ? "outline fonts: the cell's height" : 'a bitmap font keeps its own size';
  $('baseline-note').textContent = takes('baseline') ? 'empty: chosen by the rule' : 'a bitmap font keeps its own baseline';
}

// --- Showing a result -------------------------------------------------------------------------

function onResult(result) {
  converting = false;
  performance.measure('kestrow-conversion', 'kestrow-convert');  // from the latest convert sent
  $('progress').hidden = true;
  document.body.dataset.millis = String(result.millis ?? 0);
  // Where the worker's time went, and its WebAssembly memory: for the benchmarks.
  document.body.dataset.profile = JSON.stringify(result.profile ?? {});
  if (!result.ok) {
    lastResult = null;
    if (result.fields === 'invalid') {
      showFailure(`${file.name} was not converted: ${convertProblem ?? sizeProblem()}.`, '');
      setOptionControls(result.options);
    } else if (result.unreadable) {
      showFailure(result.messages.trim(), result.messages);
      setOptionControls(undefined);
    } else {
      showFailure(`${file.name} was not converted: the converter's message is below.`, result.messages);
      // An outline font's strikes are the sizes it can be drawn at (it may have no outlines).
      if (result.outline) showOutlineChoices(result); else setOptionControls(result.options);
    }
    return;
  }
  lastResult = result;
  showFiles(result);
  showOutlineChoices(result);
  show($('messages'), result.messages);
  const names = result.files.map((f) => f.name).join(' and ');
  const coding = result.codes === 'unicode' ? 'Unicode code points' : 'Shift_JIS codes';
  show($('summary'), `${file.name}: ${names} (${coding}), converted in ${Math.round(result.millis ?? 0)} ms.`);
  const whole = $('only').checked && !result.textCuts;
  $('only-note').textContent = whole ? 'a single-byte font is converted whole: nothing was cut' : '';
  showPreview(result.preview);
  // The text may have changed while the worker was busy: follow it before saying 'done'.
  const action = $('text').value !== convertText ? textAction() : null;
  if (action) action(); else if (!waiting) setState('done');
}

function showFailure(summary, messages) {
  $('progress').hidden = true;
  show($('summary'), summary);
  show($('messages'), messages);
  $('only-note').textContent = '';
  clearFiles();
  showPreview(null);
  setState('failed');
}

function clearFiles() {
  for (const url of downloadUrls) URL.revokeObjectURL(url);
  downloadUrls = [];
  $('files').hidden = true;
  $('notes').replaceChildren();
  $('text-header-words').textContent = '';
  for (const kind of ['full', 'half', 'text']) {
    $(`row-${kind}`).hidden = true;
    for (const id of [`download-${kind}`, `download-${kind}-h`]) {
      const link = $(id);
      if (!link) continue;  // the text has a C header only
      link.hidden = true;
      link.onclick = null;
      delete link.dataset.job;
      delete link.dataset.asked;
      link.removeAttribute('aria-busy');
      link.removeAttribute('href');
      link.removeAttribute('download');
    }
  }
}

function showFiles(result) {
  clearFiles();
  const numbers = new Intl.NumberFormat('en');
  for (const f of result.files) {
    const row = $(`row-${f.kind}`);
    row.querySelector('.file-kind').textContent = f.name;
    row.querySelector('.cell').textContent = `${f.cell.width}x${f.cell.height}`;
    // A single-byte file has a slot for each of its 256 codes: shown as kestrow counts them, "158 of 256".
    row.querySelector('.glyphs').textContent = Number.isInteger(f.codes)
      ? `${numbers.format(f.codes)} of ${numbers.format(f.glyphs)}` : numbers.format(f.glyphs);
    row.querySelector('.blocks').textContent = f.kind === 'full' ? numbers.format(f.blocks) : '—';
    row.querySelector('.bytes').textContent = `${numbers.format(f.size)} bytes`;
    row.hidden = false;
    offerDownload($(`download-${f.kind}`), f.name, result.job, f.kind);
    offerHeader($(`download-${f.kind}-h`), f.header.name, result.job, f.kind);
    for (const note of f.notes) appendItem($('notes'), `${f.name}: ${note.replace(/^note: /, '')}`);
  }
  if (result.textHeader) offerTextHeader(result);
  $('files').hidden = result.files.length === 0;
}

// A file the worker keeps, asked for when its link is first followed, as a C header is (see
// offerHeader): making its Blob copies the bytes out of the worker (a 255x255 font's file is 72
// MB, some 600 ms), which a conversion shown then does not wait for.
function offerDownload(link, name, job, kind) {
  offerAsked(link, name, job, {type: 'file', job, kind});
}

// A C header made only when asked for (a 255x255 font's is 430 MB).
function offerHeader(link, name, job, kind) {
  offerAsked(link, name, job, {type: 'header', job, kind});
}

// The link is a real link with its file name; its first activation (a click, the keyboard, a
// script's click()) is held back while the worker makes what `request` asks for, then the link
// gets its blob: URL and is followed again (onAnswer). Later activations follow it at once.
function offerAsked(link, name, job, request) {
  link.href = '#';
  link.download = name;
  link.textContent = name;
  link.hidden = false;
  link.dataset.job = String(job);
  link.onclick = (event) => {
    event.preventDefault();
    if (link.dataset.asked) return;  // asked already: the answer follows the link
    link.dataset.asked = 'yes';
    link.setAttribute('aria-busy', 'true');
    worker.postMessage(request);
  };
}

// The worker's answer to a 'file' or 'header' request: {job, kind, name, blob} or {job, kind, error}.
function onAnswer(message) {
  const link = $(`download-${message.kind}${message.type === 'header' ? '-h' : ''}`);
  if (!lastResult || link.hidden || link.dataset.job !== String(message.job)) return;  // files converted again since
  delete link.dataset.asked;
  link.removeAttribute('aria-busy');
  if (message.error !== undefined) {
    const what = message.type === 'header' ? 'the C header was not made' : 'the file cannot be downloaded';
    appendItem($('notes'), `${link.download}: ${what}: ${message.error}`);
    return;
  }
  const url = URL.createObjectURL(message.blob);
  downloadUrls.push(url);
  link.onclick = null;
  link.href = url;
  link.click();
}

// The text's --c-codes header, made from the text as it is when the link is first followed, as
// a file's C header is (see offerHeader); a new text offers it afresh.
function offerTextHeader(result) {
  const link = $('download-text-h');
  $('text-header-words').textContent = '';
  $('row-text').hidden = false;
  link.removeAttribute('aria-busy');
  delete link.dataset.asked;
  link.href = '#';
  link.download = result.textHeader.name;
  link.textContent = result.textHeader.name;
  link.hidden = false;
  link.dataset.job = String(result.job);
  link.onclick = (event) => {
    event.preventDefault();
    if (link.dataset.asked) return;
    const ask = ++textHeaderAsks;
    link.dataset.asked = String(ask);
    link.setAttribute('aria-busy', 'true');
    worker.postMessage({type: 'text-header', job: result.job, ask, text: $('text').value});
  };
}

// The worker's answer: {job, ask, name, blob, messages} or {job, ask, error}. kestrow-dump's
// words (the characters the files lack) are shown beside the link.
function onTextHeader(message) {
  const link = $('download-text-h');
  if (!lastResult || link.hidden || link.dataset.job !== String(message.job) ||
      link.dataset.asked !== String(message.ask)) return;  // converted again, or the text changed, since
  delete link.dataset.asked;
  link.removeAttribute('aria-busy');
  if (message.error !== undefined) {
    show($('text-header-words'), `the C header was not made: ${message.error}`);
    return;
  }
  show($('text-header-words'), message.messages.trim());
  const url = URL.createObjectURL(message.blob);
  downloadUrls.push(url);
  link.onclick = null;
  link.href = url;
  link.click();
}

function appendItem(list, text) {
  const item = document.createElement('li');
  show(item, text);
  list.append(item);
  return item;
}

// The strikes first in the size list (the glyphs the font's maker drew for those sizes), and
// the baseline the rule chose shown in the empty field.
function showOutlineChoices(result) {
  const list = $('size-list');
  list.replaceChildren();
  setOptionControls(result.options);
  if (!result.outline) return;
  const strikes = result.strikes ?? [];
  for (const size of [...strikes, ...COMMON_SIZES.filter((s) => !strikes.includes(s))]) {
    const option = document.createElement('option');
    option.value = String(size);
    if (strikes.includes(size)) option.label = `${size}: a bitmap strike`;
    list.append(option);
  }
  $('size-note').textContent = strikes.length
    ? `bitmap strikes in this font: ${strikes.join(', ')} (drawn by its maker)`
    : 'no bitmap strikes: every size is drawn from the outlines';
  if (!result.ok) return;
  const field = $('baseline');
  field.placeholder = String(result.baseline);
  $('baseline-note').textContent = field.value.trim() === ''
    ? `${result.baseline}, chosen by the rule; type another to move the glyphs`
    : 'as asked; empty it to go back to the rule';
}

function fitsCanvas(width, height, maxPixels) {
  return width <= MAX_CANVAS_SIDE && height <= MAX_CANVAS_SIDE && width * height <= maxPixels;
}

// Draws the picture 1:1 (black ink, white paper) and enlarged by a whole number, each only
// within what browsers draw; the canvases are emptied first, so none stays in a refused size.
function showPreview(preview) {
  const small = $('preview');
  const large = $('preview-large');
  const missing = $('missing');
  const note = $('preview-note');
  missing.replaceChildren();
  $('missing-title').hidden = true;
  note.textContent = '';
  note.hidden = true;
  small.width = small.height = large.width = large.height = 0;
  if (!preview || preview.error) {
    if (preview) appendItem(missing, `The text cannot be drawn: ${preview.error}`);
    return;
  }
  const {width, height, pixels} = preview;
  const tell = (text) => { note.textContent = text; note.hidden = false; };
  if (!fitsCanvas(width, height, MAX_CANVAS_PIXELS)) {
    tell(`The picture is too large to show (${width}x${height} pixels; a browser draws at most ` +
         `${MAX_CANVAS_SIDE} a side): the files are still offered. A shorter text shows.`);
    listMissing(preview.missing);
    return;
  }
  small.width = width;
  small.height = height;
  if (width > 0 && height > 0) {
    const image = new ImageData(width, height);
    // RGBA bytes read as one little-endian word (the byte order of every browser's machine).
    const words = new Uint32Array(image.data.buffer);
    for (let i = 0; i < width * height; i++) words[i] = pixels[i] ? 0xff000000 : 0xffffffff;
    small.getContext('2d').putImageData(image, 0, 0);
  }
  const room = large.parentElement.clientWidth - 8;
  let scale = Math.max(1, Math.min(8, Math.floor(room / Math.max(width, 1))));
  while (scale > 1 && !fitsCanvas(width * scale, height * scale, MAX_LARGE_PIXELS)) scale--;
  if (!fitsCanvas(width * scale, height * scale, MAX_LARGE_PIXELS)) {
    tell(`The enlarged picture is left out: ${width}x${height} pixels are too many to enlarge.`);
  } else {
    large.width = width * scale;
    large.height = height * scale;
    if (width > 0 && height > 0) {
      const context = large.getContext('2d');
      context.imageSmoothingEnabled = false;
      context.drawImage(small, 0, 0, large.width, large.height);
    }
  }
  listMissing(preview.missing);
}

// The characters the files lack, each boxed with its code point.
function listMissing(characters) {
  const missing = $('missing');
  for (const character of characters ?? []) {
    const code = character.codePointAt(0).toString(16).toUpperCase().padStart(4, '0');
    const item = appendItem(missing, ` U+${code}`);
    // Boxed, so a space shows too; an inline block, so a bidi control in it turns nothing after it.
    const shown = document.createElement('span');
    shown.className = 'character';
    shown.textContent = character;
    item.prepend(shown);
  }
  $('missing-title').hidden = missing.children.length === 0;
}

// --- Choosing a font --------------------------------------------------------------------------

// `folder`: the drop says it is a folder (the picker and other drops say nothing: the worker then
// finds that it cannot be read).
function chooseFont(chosen, folder = false) {
  if (!chosen) return;
  file = chosen;
  clearTimeout(debounceTimer);
  waiting = false;
  if (converting) replaceWorker();
  if (folder) {
    convertJob = nextJob++;  // whatever was on its way is not shown
    lastResult = null;
    show($('file-name'), file.name);
    showFailure(`${file.name} is a folder: choose a font file.`, '');
    file = null;  // nothing to convert again when an option changes
    return;
  }
  show($('file-name'), `${file.name} (${new Intl.NumberFormat('en').format(file.size)} bytes)`);
  $('baseline').value = '';  // a new font: its own rule and its own character set
  $('baseline').placeholder = 'rule';
  $('charset').value = '';
  convert();
}

function wireEvents() {
  const picker = $('font-file');
  picker.addEventListener('change', () => {
    chooseFont(picker.files[0]);
    picker.value = '';  // so that choosing the same file again (changed on disk) is a new choice
  });
  $('drop-zone').addEventListener('click', () => picker.click());
  $('text').addEventListener('input', textChanged);
  $('only').addEventListener('change', optionsChanged);
  $('size').addEventListener('input', optionsChanged);
  $('baseline').addEventListener('input', optionsChanged);
  $('charset').addEventListener('change', optionsChanged);
  $('codes').addEventListener('change', optionsChanged);

  // The whole page takes a dropped font, so a near miss does not open the file in the tab.
  const zone = $('drop-zone');
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    zone.classList.add('dragging');
  });
  document.addEventListener('dragleave', (event) => {
    if (!event.relatedTarget) zone.classList.remove('dragging');
  });
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    zone.classList.remove('dragging');
    if (zone.disabled) return;
    const entry = event.dataTransfer.items[0]?.webkitGetAsEntry?.();
    chooseFont(event.dataTransfer.files[0], Boolean(entry?.isDirectory));
  });
}

wireEvents();
setState('loading');
startWorker();
