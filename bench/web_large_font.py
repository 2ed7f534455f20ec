#!/usr/bin/python3
"""The page with a very large font: the 255x255 grid font of bench/make_bench_font (a 147 MB BDF,
a 72 MB FONTX2 file) converted in headless Chromium, then the file (its Blob made on the click)
and its C header (430 MB) downloaded. Prints the time to the result, the time from each link's
click to its download, and the page's longest main-thread freeze in each (the longest gap between animation frames); then, in Node (the
worker run as tests/web/smoke.js runs it, the font read through WORKERFS as in a browser), the
WebAssembly memory at its peak (it only grows) after the conversion and after the header.
Measures; checks nothing.

Usage: bench/web_large_font.py [--site build-web/site] [--font build-web/bench/grid255.bdf]
(the font is made with bench/make_bench_font 255 FILE when it is missing)
"""
import argparse
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

root = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(root / 'tests' / 'web'))
import browser_test  # noqa: E402

FRAME_GAPS = """
  window.longestGap = 0;
  let last = performance.now();
  const frame = (now) => { window.longestGap = Math.max(window.longestGap, now - last); last = now;
                           requestAnimationFrame(frame); };
  requestAnimationFrame(frame);
  window.resetGap = () => { window.longestGap = 0; last = performance.now(); };
"""

NODE_MEMORY = r"""
const fs = require('fs'), path = require('path'), vm = require('vm');
const [site, font] = process.argv.slice(1);
process.chdir(site);
globalThis.self = globalThis; globalThis.require = require; globalThis.__dirname = site;
globalThis.importScripts = (n) => vm.runInThisContext(fs.readFileSync(path.join(site, n), 'utf8'), {filename: n});
// A File read where it lies, synchronously, as WORKERFS reads one in a browser's worker.
const fd = fs.openSync(font, 'r');
const size = fs.fstatSync(fd).size;
function part(start, end) {
  return {start, end, size: end - start,
          slice(a = 0, b = this.size) { return part(start + a, start + Math.min(b, this.size)); },
          async arrayBuffer() { return read(this); }};
}
function read(p) { const b = Buffer.alloc(p.size); fs.readSync(fd, b, 0, p.size, p.start); return b.buffer; }
// The worker's own Blobs (its files, mounted again for the header) keep their bytes, to be read
// synchronously as a browser's FileReaderSync reads them.
const NodeBlob = Blob;
globalThis.Blob = class extends NodeBlob {
  constructor(parts = [], options) {
    super(parts, options);
    const bytes = (p) => typeof p === 'string' ? Buffer.from(p) : p.bytes ?? Buffer.from(p.buffer ?? p, p.byteOffset ?? 0, p.byteLength);
    this.bytes = Buffer.concat(parts.map(bytes));
  }
  slice(a = 0, b = this.size) { const kept = this.bytes.subarray(a, Math.min(b, this.size)); return {kept, size: kept.length}; }
};
globalThis.FileReaderSync = class {
  readAsArrayBuffer(p) { return p.kept ? p.kept.buffer.slice(p.kept.byteOffset, p.kept.byteOffset + p.kept.length) : read(p); }
};
const file = Object.assign(part(0, size), {name: path.basename(font), lastModifiedDate: new Date()});
let done;
globalThis.postMessage = (m) => { if (done && (m.type === 'result' || m.type === 'header')) done(m); };
importScripts('kestrow-worker.js');
const memory = () => (vm.runInThisContext('kestrow.HEAPU8.length') / 1048576).toFixed(0) + ' MiB';
const ask = (data) => new Promise((resolve) => { done = resolve; self.onmessage({data}); });
(async () => {
  await new Promise((r) => setTimeout(r, 3000));  // the warm-up
  const result = await ask({type: 'convert', job: 1, file, size: 16, baseline: null, text: 'A', only: false});
  console.log(`node: ${result.ok ? 'converted' : result.messages} in ${result.millis.toFixed(0)} ms; ` +
              `WebAssembly memory ${memory()}`);
  const header = await ask({type: 'header', job: 1, kind: 'full'});
  console.log(`node: header ${header.name} ${header.blob.size} bytes; WebAssembly memory ${memory()}`);
  process.exit(0);
})();
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--site', default=str(root / 'build-web' / 'site'))
    parser.add_argument('--font', default=str(root / 'build-web' / 'bench' / 'grid255.bdf'))
    args = parser.parse_args()
    site, font = Path(args.site).resolve(), Path(args.font).resolve()
    if not font.is_file():
        maker = font.parent / 'make_bench_font'
        font.parent.mkdir(parents=True, exist_ok=True)
        subprocess.run(['c++', '-O2', '-o', str(maker), str(root / 'bench' / 'make_bench_font.cpp')], check=True)
        subprocess.run([str(maker), '255', str(font)], check=True)

    work = Path(tempfile.mkdtemp(prefix='kestrow-large-'))
    server = browser_test.start_server(site)
    driver = browser_test.start_browser(work / 'profile', work / 'downloads')
    page = browser_test.Page(driver)
    try:
        driver.get(f'http://127.0.0.1:{server.server_address[1]}/')
        page.wait(lambda: page.state() == 'ready', 'the page ready', 30)
        page.js(FRAME_GAPS)
        time.sleep(0.5)
        page.js('window.resetGap()')
        state, millis, round_trip = page.load_font(str(font))
        gap = page.js('return window.longestGap')
        print(f'browser: {font.name} {state}: the worker\'s millis {millis:.0f} ms, {round_trip:.0f} ms from the '
              f'choice to the result shown; the page\'s longest frame gap {gap:.0f} ms')
        for link in ('download-full', 'download-full-h'):
            downloads = work / link
            downloads.mkdir()
            driver.execute_cdp_cmd('Browser.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': str(downloads)})
            name = page.js(f"return document.getElementById('{link}').download")
            page.js('window.resetGap()')
            started = time.perf_counter()
            page.js(f"document.getElementById('{link}').click()")
            page.wait(lambda: (downloads / name).is_file() and not list(downloads.glob('*.crdownload')),
                      f'{name} downloaded', 300)
            took = (time.perf_counter() - started) * 1000
            gap = page.js('return window.longestGap')
            print(f'browser: {name} ({(downloads / name).stat().st_size:,} bytes) downloaded {took:.0f} ms after the '
                  f'click; the page\'s longest frame gap {gap:.0f} ms')
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)
    subprocess.run(['node', '--no-experimental-fetch', '-e', NODE_MEMORY, str(site), str(font)], check=True)
    return 0


if __name__ == '__main__':
    sys.exit(main())
