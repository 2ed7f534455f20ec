#!/usr/bin/python3
"""The page in a real browser (headless Chromium): real fonts converted in the page (whole, cut to
the text, at another size and baseline, in both codings), every file it offers (the FONTX2 files,
their C headers and the text's --c-codes header) compared byte for byte with the native command
line's (an outline font's pair with one kestrow --pair run), the page's outcome and messages with
that run's, the preview's pixels with kestrow-dump --text, the missing characters, the converter's
own words for a file that is no font, and no request to the server once the page is ready. Prints
what it measures (conversion time against the native command line, the page's gzipped size, the
time to ready) and holds the page to the limits the product promises.

Usage: browser_test.py --site build-web/site --kestrow build/kestrow --dump build/kestrow-dump
Exits 77 (ctest's skip) naming what is missing. KESTROW_SCREENSHOT=PATH saves the page with
ipag.ttf converted to PATH.
"""
import argparse
import base64
import gzip
import json
import http.server
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path
from types import SimpleNamespace

sys.path.insert(0, str(Path(__file__).resolve().parent))
from test_fonts import make_bars_font, make_beyond_font, make_blank_bdf, make_slow_font  # noqa: E402

SKIP = 77
CHROMIUM = '/usr/bin/chromium'
CHROMEDRIVER = '/usr/bin/chromedriver'
SHINONOME = '/usr/share/fonts/X11/misc/shnmk16.pcf.gz'
IPA_GOTHIC = '/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf'
SHINONOME_SINGLE = '/usr/share/fonts/X11/misc/shnm8x16r.pcf.gz'
SHINONOME_12 = '/usr/share/fonts/X11/misc/shnm6x12r.pcf.gz'  # made a bitmap-only sfnt with fonttosfnt
JIS_X_0212 = '/usr/share/fonts/X11/misc/jksp16.pcf.gz'  # xfonts-intl-japanese
UNIFONT = '/usr/share/fonts/X11/misc/unifont.pcf.gz'  # xfonts-unifont
FONTTOSFNT = '/usr/bin/fonttosfnt'  # xfonts-utils
SITE_FILES = ['index.html', 'style.css', 'app.js', 'kestrow-worker.js', 'kestrow.js', 'kestrow.wasm']
WORKER_REQUESTS = ['GET /kestrow-worker.js', 'GET /kestrow.js', 'GET /kestrow.wasm']
# Kana, kanji, full-width punctuation, ASCII, and U+2603, which has no CP932 code: no file holds it.
TEXT = 'こんにちは、世界！ 漢字 OK ☃'
SIZE = 16
RUNS = 3  # best of, on each side
LIMIT_GZIPPED_BYTES = 1_500_000
GOAL_READY_MILLIS = 1000  # printed beside the figure, never a failure
GOAL_SLOWER_THAN_NATIVE = 2.0

# A path in one of the worker's own folders (kestrow-worker.js: INPUT_DIR, OUTPUT_DIR, FILES_DIR
# and the warm-up's), which the page never shows.
PAGE_FOLDER = re.compile(r'(?:^|[^\w./-])/(?:input|out|files|warm-up)(?:/|(?![\w./-]))')

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print(f'FAIL: {what}', flush=True)
    return condition


# --- What the test needs -----------------------------------------------------------------------

def missing_prerequisites(args):
    missing = []
    site = Path(args.site)
    absent = [name for name in SITE_FILES if not (site / name).is_file()]
    if absent:
        missing.append(f'the site in {site} ({", ".join(absent)}): run bash web/build.sh first '
                       '(it needs emscripten)')
    if not os.access(CHROMIUM, os.X_OK):
        missing.append(f'{CHROMIUM} (Debian: chromium)')
    if not os.access(CHROMEDRIVER, os.X_OK):
        missing.append(f'{CHROMEDRIVER} (Debian: chromium-driver)')
    try:
        import selenium  # noqa: F401
    except ImportError:
        missing.append(f'selenium for {sys.executable} (Debian: python3-selenium)')
    try:
        import fontTools  # noqa: F401
    except ImportError:
        missing.append(f'fontTools for {sys.executable} (Debian: python3-fonttools)')
    for program in (args.kestrow, args.dump):
        if not os.access(program, os.X_OK):
            missing.append(f'{program} (build it first)')
    for font, package in ((SHINONOME, 'xfonts-shinonome'), (IPA_GOTHIC, 'fonts-ipafont-gothic'),
                          (JIS_X_0212, 'xfonts-intl-japanese'), (FONTTOSFNT, 'xfonts-utils')):
        if not os.path.isfile(font):
            missing.append(f'{font} (Debian: {package})')
    return missing


# --- The server: the site, and a record of every request ---------------------------------------

class RecordingHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript'}

    def parse_request(self):
        parsed = super().parse_request()
        self.server.requests.append(f'{self.command} {self.path}')
        return parsed

    def log_message(self, *_):
        pass


def start_server(site):
    class Handler(RecordingHandler):
        def __init__(self, *a, **k):
            super().__init__(*a, directory=str(site), **k)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)  # port 0: a free one
    server.requests = []
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


# --- The native command line, the oracle -------------------------------------------------------

# The 8.3 names (without their extensions) the page gives a bitmap font's file and the text's C
# header: Z the double-byte file, T the header. Examples of the converter's naming rule
# (shortNameStem, whose own test has the table of cases), not the rule. An outline font's files
# are named by kestrow --pair, which names them as the page does.
SHORT_NAMES = {
    ('shnmk16.pcf.gz', 16): {'full': 'SHNMK16Z', 'text': 'SHNMK16T'},
    ('-', 16): {'full': '16Z', 'text': '16T'},  # no letter or digit in the name: the height alone
    ('small.pcf.gz', 16): {'full': 'SMALL16Z', 'text': 'SMALL16T'},
    ('back\\slash "quoted".pcf.gz', 16): {'full': 'BACKS16Z', 'text': 'BACKS16T'},
}


def short_name(font, height, kind):
    return SHORT_NAMES[(Path(font).name, height)][kind]


def array_name(name):
    """The C array the page names after a file: its name in lower case, after an f when it begins
    with a digit (which no C name may)."""
    stem = name.split('.')[0].lower()
    return 'f' + stem if stem[0].isdigit() else stem


def run(command, cwd):
    started = time.perf_counter()
    done = subprocess.run(command, cwd=cwd, capture_output=True)
    return done, (time.perf_counter() - started) * 1000


def coded(codes):
    """The option the page's Codes choice stands for: none for Shift_JIS, kestrow's default."""
    return ['--codes', 'unicode'] if codes == 'unicode' else []


def page_options(outline, only, size=SIZE, baseline=None, codes='sjis'):
    """kestrow's options for the page's choices (`only` the --only option or []): an outline
    font's pair at its size (and its baseline when one is given), in one run; a bitmap font's one
    file."""
    if not outline:
        return [*coded(codes), *only]
    return ['--pair', '--size', str(size), *(['--baseline', str(baseline)] if baseline is not None else []),
            *coded(codes), *only]


def kind_of(data):
    """A FONTX2 file's kind as the page's links name it, by the header's code flag (byte 16):
    half for a single-byte file, full for a double-byte one."""
    return 'half' if data[16] == 0 else 'full'


def native_run(args, options, font, folder, name=None):
    """kestrow OPTIONS FONT OUT in `folder`, the font there under its own name as the page reads
    it in its folder, so that kestrow's words name it as the page's do (./- for a font named -,
    which names the file, as the page does). OUT is the folder made/ (made empty first) for
    --pair, else the file `name` in it. {status, stdout, stderr, command (for the checks' words),
    files ({name: bytes} of what made/ holds)}."""
    folder.mkdir(parents=True, exist_ok=True)
    placed = folder / Path(font).name
    if not placed.is_symlink() and not placed.exists():
        placed.symlink_to(Path(font).resolve())
    made = folder / 'made'
    shutil.rmtree(made, ignore_errors=True)
    made.mkdir()
    out = 'made' if name is None else f'made/{name}'
    done, _ = run([args.kestrow, *options, './-' if placed.name == '-' else placed.name, out], folder)
    return SimpleNamespace(status=done.returncode, stdout=done.stdout.decode(), stderr=done.stderr.decode(),
                           command=' '.join(['kestrow', *options, placed.name]),
                           files={path.name: path.read_bytes() for path in sorted(made.iterdir())})


def native_files(args, font, outline, only_text, folder, size=SIZE, baseline=None, codes='sjis', text=TEXT):
    """The command line's run for the page's choices (only_text None: whole files): for an outline
    font one kestrow --pair, for a bitmap font kestrow into the name the page gives its file.
    {said (native_run's), files ({download id: (name, bytes)}, the text's --c-codes header for
    `text` among them), words (kestrow-dump's for that header: its `no glyph for` line, or
    nothing)}."""
    folder.mkdir(parents=True, exist_ok=True)
    only = []
    if only_text is not None:
        # The name the page's messages give the text it cuts to.
        (folder / 'the text').write_text(only_text, encoding='utf-8')
        only = ['--only', 'the text']
    name = None if outline else short_name(font, size, 'full') + '.FNT'
    said = native_run(args, page_options(outline, only, size, baseline, codes), font, folder, name)
    check(said.files, f'native {said.command} made no file (status {said.status})')
    files = {}
    for name, data in said.files.items():
        kind = kind_of(data)
        files[f'download-{kind}'] = (name, data)
        header = subprocess.run([args.dump, '--c-array', array_name(name), name], cwd=folder / 'made',
                                capture_output=True, check=True).stdout
        files[f'download-{kind}-h'] = (name[:-4] + '.H', header)
    header, words = native_text_header(args, files, text, folder / 'made', codes)
    # The page names the text's header as it names the files, with T: IPAG16T.H beside IPAG16Z.FNT.
    full_name = files.get('download-full', ('Z.FNT', b''))[0]
    text_stem = full_name[:-len('Z.FNT')] + 'T' if outline else short_name(font, size, 'text')
    files['download-text-h'] = (text_stem + '.H', header)
    return SimpleNamespace(said=said, files=files, words=words)


def native_text_header(args, files, text, folder, codes):
    """kestrow-dump --c-codes text 'the text' FULL [HALF] in `folder`, where the files lie: the
    header, and the words on standard error."""
    (folder / 'the text').write_text(text, encoding='utf-8')
    names = [files[f'download-{kind}'][0] for kind in ('full', 'half') if f'download-{kind}' in files]
    done = subprocess.run([args.dump, *coded(codes), '--c-codes', 'text', 'the text', *names], cwd=folder,
                          capture_output=True)
    check(done.returncode == 0, f'native kestrow-dump --c-codes with {names} ended with status {done.returncode}')
    return done.stdout, done.stderr.decode().strip()


def native_millis(args, font, outline, folder):
    """Wall time (ms) of the command line's run that makes the page's whole files, by what it
    makes: the pair (one kestrow --pair) or the one file."""
    folder.mkdir(parents=True, exist_ok=True)
    (folder / 'made').mkdir(exist_ok=True)
    out = 'made' if outline else 'made/' + short_name(font, SIZE, 'full') + '.FNT'
    took = run([args.kestrow, *page_options(outline, []), font, out], folder)[1]
    return {'kestrow --pair' if outline else 'kestrow': took}


def native_picture(args, files, text, folder, codes='sjis'):
    """kestrow-dump --text's picture (rows of '#' and '.'), and the distinct characters it draws
    as empty boxes, in the text's order (each character drawn alone: its count is of boxes)."""
    folder.mkdir(parents=True)
    paths = []
    for kind in ('half', 'full'):
        if f'download-{kind}' in files:
            name, data = files[f'download-{kind}']
            (folder / name).write_bytes(data)
            paths.append(name)
    def draw(text):
        return subprocess.run([args.dump, *coded(codes), '--text', text, *paths], cwd=folder,
                              capture_output=True, text=True).stdout
    rows = [line for line in draw(text).splitlines() if re.fullmatch(r'[#.]+', line)]
    missing = [c for c in dict.fromkeys(text) if c != '\n' and 'no glyph for' in draw(c)]
    return rows, missing


# --- The page ------------------------------------------------------------------------------------

class Page:
    def __init__(self, driver):
        self.driver = driver

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def element(self, id):
        from selenium.webdriver.common.by import By
        return self.driver.find_element(By.ID, id)

    def state(self):
        return self.js('return document.body.dataset.state')

    def conversions(self):
        return self.js("return performance.getEntriesByName('kestrow-conversion').length")

    def wait(self, condition, what, timeout=60):
        from selenium.webdriver.support.ui import WebDriverWait
        WebDriverWait(self.driver, timeout, poll_frequency=0.02).until(lambda _: condition(), what)

    def wait_settled(self, timeout=60):
        self.wait(lambda: self.state() in ('done', 'failed'), 'the page to settle', timeout)
        return self.state()

    def load_font(self, path):
        """Chooses the font as a person does; returns the state, the worker's millis and the
        time from the choice to the result shown."""
        before = self.conversions()
        picker = self.element('font-file')
        # The page empties the picker after each choice, so the same file again is a new choice.
        check(self.js('return arguments[0].value', picker) == '', 'the picker is emptied after a choice')
        picker.send_keys(path)
        self.wait(lambda: self.conversions() > before and self.state() in ('done', 'failed'),
                  f'{path} converted', 120)
        millis = float(self.js('return document.body.dataset.millis'))
        round_trip = self.js("const m = performance.getEntriesByName('kestrow-conversion');"
                             'return m[m.length - 1].duration')
        self.check_no_page_folders(Path(path).name)
        return self.state(), millis, round_trip

    def check_no_page_folders(self, case):
        """Nothing the page shows names a folder of its worker's own (where it mounts the font and
        writes the files), whatever happened."""
        shown = self.js('return document.body.innerText')
        named = PAGE_FOLDER.search(shown)
        check(named is None, f'{case}: the page names none of its own folders (it shows {named and named[0]!r})')

    def type_text(self, text):
        from selenium.webdriver.common.keys import Keys
        area = self.element('text')
        area.send_keys(Keys.CONTROL, 'a')
        area.send_keys(Keys.DELETE)
        area.send_keys(text)
        check(area.get_attribute('value') == text, f'the text field holds {text!r}')
        return self.wait_settled()

    def set_only(self, on):
        box = self.element('only')
        if box.is_selected() != on:
            before = self.conversions()
            box.click()
            self.wait(lambda: self.conversions() > before and self.state() in ('done', 'failed'),
                      'the files cut to the text')

    def picture(self):
        return self.js("""
            const canvas = document.getElementById('preview');
            const {width, height} = canvas;
            if (!width || !height) return [];
            const data = canvas.getContext('2d').getImageData(0, 0, width, height).data;
            const rows = [];
            for (let y = 0; y < height; y++) {
              let row = '';
              for (let x = 0; x < width; x++) {
                const i = (y * width + x) * 4;
                const ink = data[i] < 128 && data[i + 1] < 128 && data[i + 2] < 128;
                const paper = data[i] > 127 && data[i + 1] > 127 && data[i + 2] > 127;
                row += ink ? '#' : paper ? '.' : '?';
              }
              rows.push(row);
            }
            return rows;""")

    def set_text(self, text_script):
        """Sets the text as a paste would (a script's expression: it may hold lone surrogates)."""
        self.js(f"const area = document.getElementById('text'); area.value = {text_script};"
                "area.dispatchEvent(new Event('input'))")
        return self.wait_settled(120)

    def ink(self, id, rows=64):
        """Ink pixels in the canvas's top rows, or None when it is empty (0x0)."""
        return self.js("""
            const canvas = document.getElementById(arguments[0]);
            if (!canvas.width || !canvas.height) return null;
            const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, Math.min(canvas.height, arguments[1])).data;
            let ink = 0;
            for (let i = 0; i < data.length; i += 4) if (data[i] < 128 && data[i + 3] === 255) ink++;
            return ink;""", id, rows)

    def messages(self):
        return self.js("return document.getElementById('messages').textContent")

    def missing(self):
        return self.js("return [...document.querySelectorAll('#missing li')].map(li => li.textContent)")

    def offered(self):
        """{download id: file name} of the links shown."""
        return self.js("""
            const offered = {};
            for (const id of ['download-full', 'download-half', 'download-full-h', 'download-half-h',
                              'download-text-h']) {
              const link = document.getElementById(id);
              if (!link.hidden && link.href) offered[id] = link.download;
            }
            return offered;""")

    def download_all(self, folder, ids=None):
        """Clicks every link offered (or those of `ids`); {download id: (name, bytes)}."""
        folder.mkdir(parents=True)
        self.driver.execute_cdp_cmd('Browser.setDownloadBehavior',
                                    {'behavior': 'allow', 'downloadPath': str(folder)})
        got = {}
        for id, name in self.offered().items():
            if ids is not None and id not in ids:
                continue
            link = self.element(id)
            if id.endswith('-h'):
                # The C header is made when its link is first followed: no blob before, then the
                # link gets one and is followed. Activated by the keyboard and by a script.
                check(not link.get_attribute('href').startswith('blob:'),
                      f'{name}: the C header is made only when asked for')
                if id == 'download-full-h':
                    from selenium.webdriver.common.keys import Keys
                    link.send_keys(Keys.ENTER)
                else:
                    self.js('arguments[0].click()', link)
            else:
                link.click()
            self.wait(lambda: (folder / name).is_file() and not list(folder.glob('*.crdownload')),
                      f'{name} downloaded', 30)
            got[id] = (name, (folder / name).read_bytes())
            if id.endswith('-h'):
                check(link.get_attribute('href').startswith('blob:'), f'{name}: the link keeps the header made')
        return got


def start_browser(profile, downloads):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for argument in ('--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                     '--disable-background-networking', '--disable-component-update', '--disable-sync',
                     '--window-size=1100,1400', f'--user-data-dir={profile}'):
        options.add_argument(argument)
    options.add_experimental_option('prefs', {'download.default_directory': str(downloads),
                                              'download.prompt_for_download': False})
    return webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)


# --- The checks ----------------------------------------------------------------------------------

def measure_ready(page, url):
    """Time from navigation to state ready, in a fresh profile and then twice without the cache."""
    times = []
    for attempt in range(RUNS):
        if attempt == 1:
            page.driver.execute_cdp_cmd('Network.setCacheDisabled', {'cacheDisabled': True})
        page.driver.get(url)
        page.wait(lambda: page.state() == 'ready', 'the page ready', 30)
        times.append(page.js("return performance.getEntriesByName('kestrow-ready')[0].startTime"))
    page.driver.execute_cdp_cmd('Network.setCacheDisabled', {'cacheDisabled': False})
    return times


def check_font(args, page, font, outline, work):
    """Converts the font in the page with `only` off and on; returns the timing figures."""
    label = Path(font).name
    # The page and the command line by turns, so that both meet the same load on the machine.
    page_millis, trips, native = [], [], []
    for _ in range(RUNS):
        state, millis, round_trip = page.load_font(font)
        check(state == 'done', f'{label}: converted (state {state})')
        page_millis.append(millis)
        trips.append(round_trip)
        native.append(native_millis(args, font, outline, work / f'timing-{label}'))
    best_native = {kind: min(times[kind] for times in native) for kind in native[0]}
    check(page.element('size').is_enabled() == outline,
          f'{label}: the size field {"enabled" if outline else "disabled"} for {"an outline" if outline else "a bitmap"} font')
    if outline:
        # Drawn in two workers at once where there are two processors: this worker's half, then
        # the helper's taken (the files below are checked against the command line's).
        steps = json.loads(page.js('return document.body.dataset.profile') or '{}').get('steps', {})
        if page.js('return navigator.hardwareConcurrency') >= 2:
            check(all(steps.get(name, 0) > 0 for name in ('share', 'helper-share', 'take')),
                  f'{label}: drawn in shares by the worker and its helper (the worker\'s steps: {steps})')
        baseline = page.element('baseline')
        check(re.fullmatch(r'\d+', baseline.get_attribute('placeholder') or '') is not None
              and 'chosen by the rule' in page.element('baseline-note').text,
              f'{label}: the baseline field shows the rule\'s choice')

    if outline:
        # The single-byte file's glyphs as kestrow counts them (its single-byte:N line), of 256 slots.
        said = native_run(args, page_options(True, []), font, work / f'counted-{label}')
        codes = re.search(r'\nsingle-byte:(\d+)\n', said.stdout)
        shown = page.js("return document.querySelector('#row-half .glyphs').textContent")
        check(codes and shown == f'{codes[1]} of 256',
              f'{label}: the single-byte file shows {shown!r} glyphs; kestrow says single-byte:{codes and codes[1]}')
    for only in (False, True):
        if only:
            page.set_only(True)
        state = page.type_text(TEXT)
        check(state == 'done', f'{label}: the text drawn (state {state})')
        case = f'{label}, only {"on" if only else "off"}'
        native = native_files(args, font, outline, TEXT if only else None, work / f'native-{label}-{only}')
        expected = native.files
        shown = page.offered()
        check(shown == {id: name for id, (name, _) in expected.items()},
              f'{case}: files offered {shown}, the command line makes {sorted(n for n, _ in expected.values())}')
        got = page.download_all(work / f'downloads-{label}-{only}')
        check_downloads(page, case, got, native)
        rows, native_missing = native_picture(args, expected, TEXT, work / f'picture-{label}-{only}')
        picture = page.picture()
        check(rows and picture == rows, f'{case}: the preview is kestrow-dump --text\'s picture '
                                        f'({len(picture[0]) if picture else 0}x{len(picture)} drawn, '
                                        f'{len(rows[0]) if rows else 0}x{len(rows)} native)')
        missing = page.missing()
        listed = [f'{c} U+{ord(c):04X}' for c in native_missing]
        check(missing == listed and '☃ U+2603' in missing,
              f'{case}: the missing characters listed {missing}; kestrow-dump draws {listed} as empty boxes')
        if outline and not only and os.environ.get('KESTROW_SCREENSHOT'):
            save_screenshot(page, os.environ['KESTROW_SCREENSHOT'])
    page.set_only(False)
    return min(page_millis), page_millis[0], min(trips), best_native


def check_downloads(page, case, got, native, ids=None, status=None):
    """Every file downloaded (of `ids`, when given) equals the command line's (native_files);
    kestrow-dump's words for the text's header (the characters the files lack) stand beside its
    link, once it was followed; the page ends as kestrow's run did (see check_as_native), in its
    words."""
    for id, (name, data) in native.files.items():
        if ids is not None and id not in ids:
            continue
        check(got.get(id, ('', b''))[1] == data, f'{case}: {name} equals the command line\'s byte for byte '
                                                 f'({len(got.get(id, ("", b""))[1])} bytes downloaded, {len(data)} native)')
    if ids is None or 'download-text-h' in ids:
        shown = page.element('text-header-words').text
        check(shown == native.words,
              f'{case}: beside the text\'s C header {shown!r}; kestrow-dump --c-codes says {native.words!r}')
    check_as_native(page, case, native.said, status)


def check_as_native(page, case, said, status=None):
    """The page ends as kestrow's run `said` (native_run's) does: done where kestrow exits with 0
    (or `status`, where the page's status parts from kestrow's on purpose), failed otherwise (the
    page shows no status of its own); its messages are kestrow's standard output as the page
    words it (page_messages_of); kestrow writes nothing on standard error."""
    state = page.state()
    status = said.status if status is None else status
    check((state == 'done') == (status == 0),
          f'{case}: the page is {state}; {said.command} ended with status {said.status}')
    shown, expected = page.messages(), page_messages_of(said.stdout)
    check(shown == expected, f'{case}: the messages are {said.command}\'s (the page shows {shown[-300:]!r}; '
                             f'kestrow says, as the page words it, {expected[-300:]!r})')
    check(said.stderr == '', f'{case}: {said.command} wrote nothing on standard error ({said.stderr!r})')


def check_codes(args, page, work):
    """The Codes choice: Unicode carried into both runs of an outline font and into a bitmap
    font's run, the previews and both kinds of C header, each against the command line with
    --codes unicode; the text's header made again from a new text; back to Shift_JIS, today's
    files. The choice stays as it is for a new font."""
    from selenium.webdriver.support.ui import Select

    def choose(codes):
        before = page.conversions()
        Select(page.element('codes')).select_by_value(codes)
        page.wait(lambda: page.conversions() > before and page.state() in ('done', 'failed'),
                  f'converted again with the codes {codes}')
        return page.state()

    def compare(font, outline, codes, text, case, ids=None):
        folder = work / re.sub(r'\W', '-', case)
        native = native_files(args, font, outline, None, folder / 'native', codes=codes, text=text)
        expected = native.files
        check(page.offered() == {id: name for id, (name, _) in expected.items()},
              f'{case}: files offered {page.offered()}')
        check_downloads(page, case, page.download_all(folder / 'downloads', ids), native, ids)
        rows, missing = native_picture(args, expected, text, folder / 'picture', codes)
        check(rows and page.picture() == rows, f'{case}: the preview is kestrow-dump --codes {codes} --text\'s picture')
        check(page.missing() == [f'{c} U+{ord(c):04X}' for c in missing],
              f'{case}: the missing characters listed {page.missing()}; kestrow-dump draws {missing} as boxes')

    check(page.js("return document.getElementById('codes').value") == 'sjis', 'the codes are Shift_JIS at first')
    state = choose('unicode')
    check(state == 'done' and 'Unicode code points' in page.element('summary').text,
          f'ipag.ttf with Unicode codes: converted and said so (state {state})')
    compare(IPA_GOTHIC, True, 'unicode', TEXT, 'ipag.ttf, Unicode')
    # Greek, Cyrillic, half-width katakana, a character above U+FFFF: a new text, the same files
    # (their headers made already), the text's header made afresh from it.
    text = 'Ωμέγα Жук ｶﾀｶﾅ 𠀋'
    page.type_text(text)
    compare(IPA_GOTHIC, True, 'unicode', text, 'ipag.ttf, Unicode, a new text', ids={'download-text-h'})
    page.type_text(TEXT)
    state, _, _ = page.load_font(SHINONOME)
    check(state == 'done' and page.js("return document.getElementById('codes').value") == 'unicode',
          f'a new font keeps the Unicode codes (state {state})')
    compare(SHINONOME, False, 'unicode', TEXT, 'shnmk16.pcf.gz, Unicode')
    state = choose('sjis')
    compare(SHINONOME, False, 'sjis', TEXT, 'shnmk16.pcf.gz, back to Shift_JIS')
    page.load_font(IPA_GOTHIC)


def check_choices(args, page, work):
    """Another size and a baseline typed in, then the baseline emptied: back to the rule."""
    def type_into(id, value):
        from selenium.webdriver.common.keys import Keys
        field = page.element(id)
        field.send_keys(Keys.CONTROL, 'a')
        field.send_keys(Keys.DELETE)
        if value:
            field.send_keys(value)
        return page.wait_settled()

    type_into('size', '12')
    state = type_into('baseline', '10')
    case = 'ipag.ttf at 12 pixels, baseline 10'
    check(state == 'done', f'{case}: converted (state {state})')
    check('as asked' in page.element('baseline-note').text, f'{case}: the note says the baseline is as asked')
    native = native_files(args, IPA_GOTHIC, True, None, work / 'native-choices', size=12, baseline=10)
    check_downloads(page, case, page.download_all(work / 'downloads-choices'), native)
    state = type_into('baseline', '')
    check(state == 'done' and 'chosen by the rule' in page.element('baseline-note').text,
          'ipag.ttf at 12 pixels: the baseline emptied goes back to the rule')
    type_into('size', str(SIZE))


def page_messages_of(native_out):
    """kestrow's standard output as the page shows it (WebEvents): each run of per-glyph progress
    entries (a code in hex, sixteen spaces and a carriage return) becomes one line, "converted N
    glyphs", N the run's entries; the `error :` lines among them are kept before that line, each
    without the newline before it; nothing else changes. Each conversion's glyphs make one run
    (its cell line comes first, and nothing else is printed while they are read), so N counts the
    glyphs of one conversion, as the page counts them for each: two runs for --pair's two files."""
    def replace(run):
        return ''.join(re.findall(r'error : [^\n]*\n', run[0])) + f'converted {run[0].count(chr(13))} glyphs\n'
    return re.sub(r'(?:[0-9a-f]+ {16}\r(?:\nerror : [^\n]*\n)*)+', replace, native_out)


def check_preview_limits(page):
    """Texts too tall for a canvas: no canvas is left blank or broken, the page says so, and a
    short text draws again (ipag.ttf is shown)."""
    for lines in (1200, 2000, 4000):
        state = page.set_text(f"'メニュー項目\\n'.repeat({lines})")
        case = f'a text of {lines} lines'
        check(state == 'done' and page.offered(), f'{case}: the files still offered (state {state})')
        sizes = page.js("return ['preview', 'preview-large'].map(id => document.getElementById(id))"
                        ".map(c => [c.width, c.height])")
        check(all(side <= 32767 for size in sizes for side in size), f'{case}: the canvases within a browser\'s limit {sizes}')
        for id in ('preview', 'preview-large'):
            ink = page.ink(id)
            check(ink is None or ink > 0, f'{case}: the canvas {id} is left out or drawn ({ink} ink pixels)')
        left_out = [id for id in ('preview', 'preview-large') if page.ink(id) is None]
        note = page.js("const n = document.getElementById('preview-note'); return n.hidden ? '' : n.textContent")
        check(not left_out or 'too large' in note or 'left out' in note,
              f'{case}: the page says the picture is not shown ({left_out} left out, note {note!r})')
    page.set_text("'漢字\\nOK\\nメニュー'")
    for id in ('preview', 'preview-large'):
        check((page.ink(id) or 0) > 0, f'a short text after a long one: the canvas {id} drawn again')


def check_edge_cases(args, page, work):
    """What a person can run into: lone surrogates, fields emptied, a single-byte font cut, a
    font's other character set, a bitmap-only sfnt, a file named -, a file changed on disk."""
    # ipag.ttf is shown at 16 pixels. A paste with a lone surrogate: the preview and the cut read
    # it as U+FFFD, both.
    page.set_only(True)
    state = page.set_text("'漢' + String.fromCharCode(0xD83D) + '字'")
    native = native_files(args, IPA_GOTHIC, True, '漢\ufffd字', work / 'native-surrogate', text='漢\ufffd字')
    expected = native.files
    got = page.download_all(work / 'downloads-surrogate')
    check(state == 'done' and got.get('download-full', ('', b''))[1] == expected['download-full'][1],
          'a lone surrogate: the file cut as kestrow --only cuts a text with U+FFFD for it')
    check(got.get('download-text-h', ('', b''))[1] == expected['download-text-h'][1],
          'a lone surrogate: the text\'s C header made as kestrow-dump --c-codes makes it with U+FFFD for it')
    rows, _ = native_picture(args, expected, '漢\ufffd字', work / 'picture-surrogate')
    check(page.picture() == rows, 'a lone surrogate: the preview is kestrow-dump --text\'s with U+FFFD for it')
    check_as_native(page, 'a lone surrogate', native.said)
    page.set_only(False)
    page.type_text(TEXT)
    check(not page.element('charset').is_enabled(), 'the character set disabled for an outline font')

    # The size emptied with an outline font shown: nothing stale offered; then a bitmap font is
    # converted whatever the size field holds. Here the page and kestrow --pair part: kestrow
    # without --size refuses the font in its usage words, the page converts nothing and says why
    # in its own summary, with no converter's words.
    page.js("const f = document.getElementById('size'); f.value = ''; f.dispatchEvent(new Event('input'))")
    state = page.wait_settled()
    check(state == 'failed' and not page.offered() and page.ink('preview') is None
          and 'pixel size' in page.element('summary').text,
          f'the size emptied: failed, no files and no preview left (state {state}, {page.offered()})')
    said = native_run(args, ['--pair'], IPA_GOTHIC, work / 'native-no-size')
    check(page.messages() == '' and said.status != 0 and not said.files,
          f'the size emptied: no converter\'s words ({page.messages()!r}); {said.command} refuses the font too '
          f'(status {said.status}, files {sorted(said.files)})')
    state, _, _ = page.load_font(SHINONOME)
    check(state == 'done' and page.offered().get('download-full') == 'SHNMK16Z.FNT',
          f'a bitmap font chosen with the size emptied: converted (state {state}, {page.offered()})')
    page.js("document.getElementById('size').value = '16'")

    # A single-byte bitmap font with "Keep only": converted whole, as kestrow converts it without
    # --only (which keeps double-byte characters); the page's first try, with the text, is not shown.
    page.set_only(True)
    state, _, _ = page.load_font(SHINONOME_SINGLE)
    said = native_run(args, [], SHINONOME_SINGLE, work / 'native-single', 'SHNM816H.FNT')
    got = page.download_all(work / 'downloads-single')
    check(state == 'done' and got.get('download-half', ('', b''))[1] == said.files.get('SHNM816H.FNT')
          and 'whole' in page.element('only-note').text,
          f'a single-byte font with only on: the whole file, as the command line makes it (state {state})')
    check_as_native(page, 'a single-byte font with only on', said)
    page.set_only(False)

    # A font of another character set: the converter's advice can be followed on the page.
    state, _, _ = page.load_font(JIS_X_0212)
    check(state == 'failed' and '--charset' in page.messages() and page.element('charset').is_enabled(),
          f'jksp16.pcf.gz: refused with the advice, the character set offered (state {state})')
    check_as_native(page, 'jksp16.pcf.gz', native_run(args, [], JIS_X_0212, work / 'native-jksp16', 'JKSP16Z.FNT'))
    from selenium.webdriver.support.ui import Select
    before = page.conversions()
    Select(page.element('charset')).select_by_value('jis')
    page.wait(lambda: page.conversions() > before and page.state() in ('done', 'failed'), 'jksp16.pcf.gz as JIS X 0208')
    said = native_run(args, ['--charset', 'jis'], JIS_X_0212, work / 'native-charset', 'JKSP16Z.FNT')
    got = page.download_all(work / 'downloads-charset')
    check(got.get('download-full', ('', b''))[1] == said.files.get('JKSP16Z.FNT'),
          'jksp16.pcf.gz with the character set JIS X 0208: the command line\'s --charset jis file')
    check_as_native(page, 'jksp16.pcf.gz as JIS X 0208', said)

    # A bitmap-only sfnt without a 16-pixel strike: its strikes offered beside the converter's words.
    check('.otb' in page.element('font-file').get_attribute('accept'), 'the picker takes .otb')
    otb = work / 'shnm12.otb'
    subprocess.run([FONTTOSFNT, '-o', str(otb), SHINONOME_12], check=True, capture_output=True)
    state, _, _ = page.load_font(str(otb))
    strikes = page.js("return [...document.querySelectorAll('#size-list option')].filter(o => o.label)"
                      ".map(o => o.value)")
    check(state == 'failed' and strikes == ['12'] and '12' in page.element('size-note').text,
          f'a bitmap-only sfnt at 16 pixels: its strikes {strikes} offered (state {state})')
    check_as_native(page, 'a bitmap-only sfnt at 16 pixels',
                    native_run(args, page_options(True, []), otb, work / 'native-otb'))

    # A font file named -: the file, not standard input; its files and C headers (the arrays
    # named with an f before the height) as the command line makes them.
    dash = work / 'dash'
    dash.mkdir()
    shutil.copy(SHINONOME, dash / '-')
    state, _, _ = page.load_font(str(dash / '-'))
    check(state == 'done' and page.offered().get('download-full') == '16Z.FNT',
          f'a font file named -: converted (state {state}, {page.offered()})')
    native = native_files(args, str(dash / '-'), False, None, work / 'native-dash')
    check_downloads(page, 'a font file named -', page.download_all(work / 'downloads-dash'), native)

    # "Keep only" on with a bitmap font: a new text cuts its double-byte file again.
    page.set_only(True)
    text = 'ひらがな 漢字'
    state = page.type_text(text)
    native = native_files(args, str(dash / '-'), False, text, work / 'native-dash-cut', text=text)
    check_downloads(page, 'a bitmap font cut to a new text', page.download_all(work / 'downloads-dash-cut'), native)
    page.set_only(False)
    page.type_text(TEXT)

    # unifont: the error lines among its glyphs as the command line prints them, one count line.
    if os.path.isfile(UNIFONT):
        said = native_run(args, [], UNIFONT, work / 'native-unifont', 'x.fnt')
        state, _, _ = page.load_font(UNIFONT)
        check(state == 'done' and 'error : ' in said.stdout,
              f'unifont.pcf.gz: converted, with error lines (state {state})')
        # The messages: the command line's with one count line for the glyphs.
        check_as_native(page, 'unifont.pcf.gz', said)
    else:
        print(f'not checked: the messages of {UNIFONT} (Debian: xfonts-unifont)')

    # A font changed on disk after it was chosen: said plainly; chosen again, converted.
    changing = work / 'changing.pcf.gz'
    shutil.copy(SHINONOME, changing)
    page.load_font(str(changing))
    changing.write_bytes(changing.read_bytes())
    os.utime(changing, (time.time() + 10, time.time() + 10))
    page.set_only(True)
    check(page.state() == 'failed' and
          'cannot read changing.pcf.gz any more: it was changed since it was chosen; choose it again'
          in page.element('summary').text, f'a font changed on disk: said plainly ({page.element("summary").text!r})')
    state, _, _ = page.load_font(str(changing))
    check(state == 'done', f'a font changed on disk, chosen again: converted (state {state})')
    page.set_only(False)


def laid_out_left_to_right(page, id, word):
    """Whether `word`, in the text of the element `id`, reads left to right on the screen (its
    first letter left of its last); None when the element does not hold it."""
    return page.js("""
        const [id, word] = arguments;
        const walker = document.createTreeWalker(document.getElementById(id), NodeFilter.SHOW_TEXT);
        for (let node; (node = walker.nextNode());) {
          const at = node.data.indexOf(word);
          if (at < 0) continue;
          const left = (i) => {
            const range = document.createRange();
            range.setStart(node, i);
            range.setEnd(node, i + 1);
            return range.getBoundingClientRect().left;
          };
          return left(at) < left(at + word.length - 1);
        }
        return null;""", id, word)


def check_user_text(args, page, work):
    """A right-to-left override (U+202E) in a file's name turns nothing around but the name; a
    NUL in the text: the preview draws what follows it, as the cut keeps it."""
    folder = work / 'override'
    folder.mkdir()
    font = folder / 'ab\u202ecd.pcf.gz'
    shutil.copy(SHINONOME, font)
    not_a_font = folder / 'x\u202eyz.txt'
    not_a_font.write_text('hello\n')
    state, _, _ = page.load_font(str(font))
    for id, word in (('summary', 'converted'), ('file-name', 'bytes')):
        check(state == 'done' and laid_out_left_to_right(page, id, word),
              f'a name with U+202E: "{word}" after it reads left to right in #{id} (state {state})')
    state, _, _ = page.load_font(str(not_a_font))
    for id, word in (('summary', 'converted'), ('messages', 'FONTBOUNDINGBOX')):
        check(state == 'failed' and laid_out_left_to_right(page, id, word),
              f'a file that is no font, its name with U+202E: "{word}" reads left to right in #{id} (state {state})')

    # The text typed may hold a NUL (a paste can bring one): the cut, the text's header and the
    # preview all read past it. kestrow-dump --text cannot be given a NUL: the picture is checked
    # as the pictures of what stands on either side of it, with the NUL's cell between.
    page.load_font(IPA_GOTHIC)
    page.set_only(True)
    state = page.set_text("'漢\\u0000字'")
    text = '漢\0字'
    native = native_files(args, IPA_GOTHIC, True, text, work / 'native-nul', text=text)
    check(state == 'done', f'a NUL in the text: converted (state {state})')
    check_downloads(page, 'a NUL in the text', page.download_all(work / 'downloads-nul'), native)
    picture = page.picture()
    sides = [native_picture(args, native.files, side, work / f'picture-nul-{i}')[0] for i, side in enumerate('漢字')]
    width = len(sides[0][0])
    check(len(picture) == len(sides[0]) and all(row[:width] == left and row[-width:] == right and
                                                len(row) == 2 * width + SIZE // 2
                                                for row, left, right in zip(picture, *sides)),
          f'a NUL in the text: the preview draws 漢, the NUL\'s cell and 字 ({len(picture[0]) if picture else 0} '
          f'pixels wide)')
    page.set_only(False)
    page.type_text(TEXT)


def check_folders(page, work):
    """A folder chosen or dropped: said to be a folder, not a file changed since it was chosen; a
    font removed after it was chosen: said so."""
    folder = work / 'fonts.d'
    folder.mkdir()
    (folder / 'inside.bdf').write_text('not this\n')
    state, _, _ = page.load_font(str(folder))
    summary = page.element('summary').text
    check(state == 'failed' and summary.startswith('cannot read fonts.d: it is a folder'),
          f'a folder chosen: said to be a folder ({summary!r})')
    # A drop as the browser makes it for a folder dragged from a file manager.
    before = page.conversions()
    x, y = page.js("const r = document.getElementById('drop-zone').getBoundingClientRect();"
                   'return [r.x + r.width / 2, r.y + r.height / 2]')
    drag = {'items': [], 'files': [str(folder)], 'dragOperationsMask': 1}
    for kind in ('dragEnter', 'dragOver', 'drop'):
        page.driver.execute_cdp_cmd('Input.dispatchDragEvent', {'type': kind, 'x': x, 'y': y, 'data': drag})
    page.wait_settled()
    summary = page.element('summary').text
    check(summary == 'fonts.d is a folder: choose a font file.' and page.conversions() == before,
          f'a folder dropped: said to be a folder, nothing converted ({summary!r})')
    removed = work / 'removed.pcf.gz'
    shutil.copy(SHINONOME, removed)
    page.load_font(str(removed))
    removed.unlink()
    page.set_only(True)
    summary = page.element('summary').text
    check(page.state() == 'failed' and 'it was moved or removed since it was chosen' in summary,
          f'a font removed after it was chosen: said so ({summary!r})')
    page.set_only(False)


def choose_codes(page, codes):
    """The Codes choice, set without converting the font shown again (the next font is)."""
    page.js("document.getElementById('codes').value = arguments[0]", codes)


def check_drawn_as_command_line(args, page, work):
    """Outline fonts the page once drew otherwise than the command line, its FreeType's longs
    having 32 bits where the command line's have 64 (web/freetype-wasm.patch): the one glyph of 100
    thin bars at 16 pixels, in both codings, and the slow font's 6,000-odd glyphs of them; and a
    font whose drawing takes a number beyond 32 bits, which the page says it cannot convert as
    the command line does, offering nothing.
    None of them has a single-byte character: here the page and kestrow --pair part. --pair writes
    the double-byte file, then refuses the single-byte one and ends with that refusal's status;
    the page offers the double-byte file alone, done (its status is that file's, 0), and shows the
    refusal among kestrow's words."""
    folder = work / 'drawn'
    folder.mkdir()
    bars, slow, beyond = folder / 'bars.ttf', folder / 'slow.ttf', folder / 'beyond.ttf'
    make_bars_font(bars)
    make_slow_font(slow)
    make_beyond_font(beyond)
    for font, codes_chosen in ((bars, ('sjis', 'unicode')), (slow, ('sjis',))):
        for codes in codes_chosen:
            case = f'{font.name} at {SIZE} pixels, {codes}'
            choose_codes(page, codes)
            state, _, _ = page.load_font(str(font))
            check(state == 'done', f'{case}: converted (state {state})')
            native = native_files(args, str(font), True, None, folder / f'native-{font.stem}-{codes}', codes=codes)
            check(page.offered() == {id: name for id, (name, _) in native.files.items()},
                  f'{case}: files offered {page.offered()}')
            made = [id for id in native.files if not id.endswith('-h')]
            check(native.said.status != 0 and made == ['download-full'],
                  f'{case}: {native.said.command} writes the double-byte file alone (status {native.said.status})')
            files = {'download-full'}
            got = page.download_all(folder / f'downloads-{font.stem}-{codes}', ids=files)
            check_downloads(page, case, got, native, ids=files, status=0)
    choose_codes(page, 'sjis')

    # kestrow --pair writes the double-byte file (and refuses the single-byte one), the page
    # offers none and says why, in its own words.
    state, _, _ = page.load_font(str(beyond))
    said = native_run(args, page_options(True, []), beyond, folder / 'native-beyond')
    check([kind_of(data) for data in said.files.values()] == ['full'],
          f'{said.command} writes the double-byte file (status {said.status}, {sorted(said.files)})')
    check(state == 'failed' and not page.offered() and
          page.messages() == 'cannot convert beyond.ttf in the page: drawing it took numbers beyond the 32 bits of the '
                             "page's FreeType (the command line's has 64), so its files could differ from kestrow's; "
                             'convert it with kestrow\n',
          f'a font drawn with numbers beyond 32 bits: no file, and why (state {state}, {page.messages()!r})')


def check_names_and_words(args, page, work):
    """A name with a backslash and quotes, which the worker's replies (JSON) carry, converted and
    refused as the command line does; the characters lacking listed at each boundary of UTF-8's
    lengths; and a file too large for kestrow-dump to read back, named as the page names it."""
    folder = work / 'names'
    folder.mkdir()
    font = folder / 'back\\slash "quoted".pcf.gz'
    shutil.copy(SHINONOME, font)
    state, _, _ = page.load_font(str(font))
    check(state == 'done' and page.element('summary').text.startswith(f'{font.name}: BACKS16Z.FNT'),
          f'a name with a backslash and quotes: converted (state {state}, {page.element("summary").text!r})')
    native = native_files(args, str(font), False, None, folder / 'native')
    check_downloads(page, 'a name with a backslash and quotes', page.download_all(folder / 'downloads'), native)
    not_a_font = folder / 'not\\a "font".bdf'
    not_a_font.write_text('hello\n')
    said = native_run(args, [], not_a_font, folder / 'native-not-a-font', 'x.fnt')
    state, _, _ = page.load_font(str(not_a_font))
    check(state == 'failed' and not_a_font.name in page.messages(),
          f'a file that is no font, named with a backslash and quotes: refused, named ({page.messages()!r})')
    check_as_native(page, 'a file that is no font, named with a backslash and quotes', said)

    # Shinonome 16 alone lacks each of these: one, two, three and four bytes of UTF-8 on either
    # side of each boundary.
    page.load_font(SHINONOME)
    text = '\u007f\u0080\u07ff\u0800\uffff\U00010000'
    state = page.set_text("'\\u007f\\u0080\\u07ff\\u0800\\uffff\\u{10000}'")
    native = native_files(args, SHINONOME, False, None, folder / 'native-boundaries', text=text)
    _, lacking = native_picture(args, native.files, text, folder / 'picture-boundaries')
    listed = [f'{c} U+{ord(c):04X}' for c in text]
    check(state == 'done' and lacking == list(text) and page.missing() == listed,
          f'the characters lacking at each UTF-8 boundary listed {page.missing()!r}; kestrow-dump lacks {lacking!r}')
    page.type_text(TEXT)

    # 512 empty glyphs of 255x255, coded by code point: a file larger than kestrow-dump reads.
    blank = folder / 'blank.bdf'
    make_blank_bdf(blank)
    native, _ = run([args.kestrow, '--codes', 'unicode', blank.name, 'BLAN255Z.FNT'], folder)
    (folder / 'BLAN255Z.FNT').unlink(missing_ok=True)
    choose_codes(page, 'unicode')
    state, _, _ = page.load_font(str(blank))
    shown = page.messages()
    check(state == 'failed' and shown.startswith(page_messages_of(native.stdout.decode())) and
          (native.returncode != 0 or shown.endswith('\nBLAN255Z.FNT: file size: the header and block table call for '
                                                    '270513198 bytes (33151 glyphs of 8160 bytes), more than the '
                                                    '268435456 bytes kestrow-dump reads\n')),
          f'a file too large to read back: refused, named as the page names it (state {state}, {shown[-200:]!r})')
    choose_codes(page, 'sjis')
    page.load_font(IPA_GOTHIC)


def check_new_font_stops_conversion(args, page, work):
    """A font chosen while another is being converted: the first is given up, the second converted
    and shown without waiting for the first (which takes minutes), and nothing of the first shown."""
    folder = work / 'stopped'
    folder.mkdir()
    slow = folder / 'slow.ttf'
    make_slow_font(slow)
    small = folder / 'small.pcf.gz'
    shutil.copy(SHINONOME, small)
    # Every summary shown from now on.
    page.js("window.summaries = []; new MutationObserver(() => window.summaries.push("
            "document.getElementById('summary').textContent)).observe(document.getElementById('summary'),"
            "{childList: true, characterData: true, subtree: true})")
    page.js("const f = document.getElementById('size'); f.value = f.max")  # no conversion for this
    page.element('font-file').send_keys(str(slow))
    # The worker, idle, takes it at once (and then says nothing until the end: the font was read
    # in a moment, the drawing is what takes long); the pause makes sure it is under way.
    check(page.state() == 'converting', 'slow.ttf sent to be converted')
    time.sleep(1)
    page.element('font-file').send_keys(str(small))
    from selenium.common.exceptions import TimeoutException
    try:
        # The bound is the start of a fresh converter and a small font's conversion, many times
        # over, and far below what slow.ttf takes.
        page.wait(lambda: page.state() in ('done', 'failed'), 'small.pcf.gz converted', 90)
    except TimeoutException:
        pass
    state = page.state()
    summary = page.element('summary').text
    check(state == 'done' and summary.startswith('small.pcf.gz: '),
          f'a font chosen while another is converted: converted without waiting ({state}, {summary!r})')
    if state == 'done':
        native = native_files(args, str(small), False, None, folder / 'native',
                              text=page.element('text').get_attribute('value'))
        check_downloads(page, 'small.pcf.gz chosen during slow.ttf', page.download_all(folder / 'downloads'), native)
    shown = page.js('return window.summaries')
    check(not any(s.startswith('slow.ttf:') or 'slow.ttf was not' in s for s in shown),
          f'nothing of the font given up is shown ({[s for s in shown if "slow" in s]})')
    page.js("document.getElementById('size').value = '16'")


def check_not_a_font(args, page, work):
    folder = work / 'not-a-font'
    folder.mkdir()
    (folder / 'notafont.txt').write_text('hello, this is not a font\n')
    native, _ = run([args.kestrow, 'notafont.txt', 'out.fnt'], folder)
    check(native.returncode != 0, 'the command line refuses a text file')
    state, _, _ = page.load_font(str(folder / 'notafont.txt'))
    messages = page.element('messages').text
    check(state == 'failed', f'a text file: state failed (state {state})')
    check('was not converted' in page.element('summary').text, 'a text file: the summary says it was not converted')
    for line in native.stdout.decode().splitlines():
        if line.strip():
            # The file named by its name alone or by a path ending in it.
            words = re.escape(line).replace('notafont\\.txt', r'(?:\S*/)?notafont\.txt')
            check(re.search(words, messages), f'a text file: the page shows {line!r} (it shows {messages!r})')


def save_screenshot(page, path):
    """The whole page, below the window's edge too."""
    size = page.driver.execute_cdp_cmd('Page.getLayoutMetrics', {})['cssContentSize']
    shot = page.driver.execute_cdp_cmd('Page.captureScreenshot', {
        'format': 'png', 'captureBeyondViewport': True,
        'clip': {'x': 0, 'y': 0, 'width': size['width'], 'height': size['height'], 'scale': 1}})
    Path(path).write_bytes(base64.b64decode(shot['data']))
    print(f'screenshot: {path}')


def gzipped_sizes(site):
    return {name: len(gzip.compress((site / name).read_bytes(), 9)) for name in SITE_FILES}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--site', default='build-web/site')
    parser.add_argument('--kestrow', default='build/kestrow')
    parser.add_argument('--dump', default='build/kestrow-dump')
    args = parser.parse_args()
    args.kestrow, args.dump = os.path.abspath(args.kestrow), os.path.abspath(args.dump)
    missing = missing_prerequisites(args)
    if missing:
        print('skipped: missing ' + '; '.join(missing))
        return SKIP

    site = Path(args.site).resolve()
    work = Path(tempfile.mkdtemp(prefix='kestrow-browser-'))
    server = start_server(site)
    url = f'http://127.0.0.1:{server.server_address[1]}/'
    driver = start_browser(work / 'profile', work / 'downloads')
    page = Page(driver)
    try:
        ready_times = measure_ready(page, url)
        requests_at_ready = len(server.requests)
        print('requests until ready: ' + ', '.join(server.requests[-len(SITE_FILES):]))
        figures = {}
        for font, outline in ((SHINONOME, False), (IPA_GOTHIC, True)):
            figures[Path(font).name] = check_font(args, page, font, outline, work)
        check_choices(args, page, work)
        check_codes(args, page, work)
        check_preview_limits(page)
        check_edge_cases(args, page, work)
        check_user_text(args, page, work)
        check_folders(page, work)
        check_not_a_font(args, page, work)
        check_drawn_as_command_line(args, page, work)
        check_names_and_words(args, page, work)
        late = server.requests[requests_at_ready:]
        check(not late, f'no request after the page was ready (the server saw {late})')
        # A converter started afresh loads its own code again (from the cache, or asking whether
        # it changed), and nothing else.
        restart = len(server.requests)
        check_new_font_stops_conversion(args, page, work)
        late = [r for r in server.requests[restart:] if r not in WORKER_REQUESTS]
        check(not late, f'a fresh converter asks for its own code alone (the server saw {late})')
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)

    print('\n== figures (best of %d runs each; the first in the page also, as a person meets it)' % RUNS)
    for name, (page_millis, first_millis, round_trip, native_millis) in figures.items():
        native = sum(native_millis.values())  # the best of the runs
        ratio = page_millis / native
        print(f'{name} at {SIZE} pixels: in the page {page_millis:.1f} ms (the worker\'s millis; the first '
              f'conversion {first_millis:.1f} ms, {first_millis / native:.2f}x native), '
              f'{round_trip:.1f} ms from the choice to the result shown; native command line {native:.1f} ms ('
              + ' + '.join(f'{kind} {took:.1f}' for kind, took in native_millis.items()) +
              f'); page / native {ratio:.2f}')
        # Times are figures to read, not checks: a busy machine would fail them with nothing wrong.
        print(f'{name}: page / native {ratio:.2f} against a goal of {GOAL_SLOWER_THAN_NATIVE}'
              + ('' if ratio <= GOAL_SLOWER_THAN_NATIVE else ' (over the goal)'))
    sizes = gzipped_sizes(site)
    code = sum(size for name, size in sizes.items() if name.endswith(('.js', '.wasm')))
    print('gzipped: ' + ', '.join(f'{name} {size:,}' for name, size in sizes.items()) +
          f'; WebAssembly and JavaScript {code:,} bytes, with HTML and CSS {sum(sizes.values()):,}')
    check(code <= LIMIT_GZIPPED_BYTES, f'WebAssembly and JavaScript gzipped within {LIMIT_GZIPPED_BYTES:,} bytes')
    print('navigation to ready: ' + ', '.join(f'{t:.0f} ms' for t in ready_times) +
          ' (a fresh profile, then without the cache)')
    print(f'ready in a fresh profile in {ready_times[0]:.0f} ms against a goal of {GOAL_READY_MILLIS} ms'
          + ('' if ready_times[0] <= GOAL_READY_MILLIS else ' (over the goal)'))

    if failures:
        print(f'\n{len(failures)} checks failed:\n  ' + '\n  '.join(failures))
        return 1
    print('\nall checks passed')
    return 0


if __name__ == '__main__':
    sys.exit(main())
