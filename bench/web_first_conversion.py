#!/usr/bin/python3
"""The page against the native command line where the page has most to lose: the first conversion
a fresh page makes (ipag.ttf at 16 pixels, a new browser profile each run, the font chosen once the
worker's warm-up is over), and the 255x255 grid font (a 147 MB BDF, a 72 MB FONTX2 file), time and
peak memory. The page's time is its 'kestrow-conversion' measure (the font chosen to the result
shown); its memory the renderer process's peak resident size (VmHWM: the page, its worker, the
WebAssembly memory and the files), beside the worker's WebAssembly memory. The native command line
runs between the page's runs, so that both meet the same load; each figure is the median of the
runs. Also prints where the worker's time went (dataset.profile). Measures; checks nothing.

Prints rows for a Markdown table: | path | page | native | page / native | goal |, the memory row
the WebAssembly memory's peak (the worker's profile) against the command line's peak resident size;
what the renderer process adds over its idle level is printed above the table.

Usage: bench/web_first_conversion.py [--site build-web/site] [--kestrow build/kestrow] [--runs 5]
                                     [--large-font build-web/bench/grid255.bdf] [--no-large] [--no-first]
(the large font is made with bench/make_bench_font 255 FILE when it is missing). Exits 0 with a
"skipped: ..." line when Chromium, chromedriver, selenium, the site or the native build is missing.
"""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

root = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(root / 'tests' / 'web'))
import browser_test  # noqa: E402

IPA_GOTHIC = '/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf'
GOAL_FIRST = 1.5    # the page's first conversion of ipag.ttf against the command line's
GOAL_LARGE_TIME = 3.0
GOAL_LARGE_MEMORY = 2.0


def missing(args):
    absent = []
    for program in (browser_test.CHROMIUM, browser_test.CHROMEDRIVER, args.kestrow):
        if not os.access(program, os.X_OK):
            absent.append(program)
    try:
        import selenium  # noqa: F401
    except ImportError:
        absent.append(f'selenium for {sys.executable}')
    absent += [str(Path(args.site) / name) for name in browser_test.SITE_FILES if not (Path(args.site) / name).is_file()]
    if not os.path.isfile(IPA_GOTHIC):
        absent.append(IPA_GOTHIC)
    return absent


# --- The native command line

def native(command, folder):
    """Wall time (ms) and peak resident size (MiB, /usr/bin/time's) of `command` run in `folder`."""
    folder.mkdir(parents=True, exist_ok=True)
    timed = ['/usr/bin/time', '-f', '%M'] if os.access('/usr/bin/time', os.X_OK) else []
    started = time.perf_counter()
    done = subprocess.run(timed + command, cwd=folder, capture_output=True, check=True)
    millis = (time.perf_counter() - started) * 1000
    kib = re.findall(rb'^(\d+)$', done.stderr, re.M)
    return millis, int(kib[-1]) / 1024 if timed and kib else float('nan')


# --- The page

def descendants(pid):
    """Every process below `pid`, from /proc."""
    children = {}
    for entry in Path('/proc').iterdir():
        if entry.name.isdigit():
            try:
                parent = int((entry / 'stat').read_text().rsplit(')', 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
            children.setdefault(parent, []).append(int(entry.name))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def renderer_peak_mib(driver):
    """The largest peak resident size (VmHWM) among the browser's renderer processes: the page's."""
    peak = 0
    for pid in descendants(driver.service.process.pid):
        try:
            if b'--type=renderer' not in Path(f'/proc/{pid}/cmdline').read_bytes():
                continue
            status = Path(f'/proc/{pid}/status').read_text()
        except OSError:
            continue
        hwm = re.search(r'^VmHWM:\s+(\d+) kB', status, re.M)
        if hwm:
            peak = max(peak, int(hwm[1]) / 1024)
    return peak


def page_run(url, font, work):
    """A fresh browser and profile: the page ready and warmed up, then `font` chosen once. Answers
    {conversion, millis, profile, peak, ready, warm}: times in ms, memory in MiB."""
    profile = Path(tempfile.mkdtemp(prefix='profile-', dir=work))
    driver = browser_test.start_browser(profile, work / 'downloads')
    page = browser_test.Page(driver)
    try:
        driver.get(url)
        page.wait(lambda: page.js("return performance.getEntriesByName('kestrow-warm').length") > 0,
                  'the warm-up over', 60)
        marks = page.js("return ['kestrow-ready', 'kestrow-warm'].map((n) => performance.getEntriesByName(n)[0].startTime)")
        before = renderer_peak_mib(driver)
        state, millis, conversion = page.load_font(str(font))
        if state != 'done':
            raise RuntimeError(f'{font.name}: the page ended in state {state}')
        return {'conversion': conversion, 'millis': millis, 'peak': renderer_peak_mib(driver), 'before': before,
                'profile': json.loads(page.js('return document.body.dataset.profile') or '{}'),
                'ready': marks[0], 'warm': marks[1]}
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def steps_line(runs):
    """The worker's steps, each the median of the runs, and its WebAssembly memory."""
    names = sorted({name for run in runs for name in run['profile'].get('steps', {})})
    steps = ', '.join(f"{name} {statistics.median(run['profile']['steps'].get(name, 0) for run in runs):.0f}"
                      for name in names)
    memory = statistics.median(run['profile'].get('memory', 0) for run in runs) / 1048576
    return f'the worker\'s steps (ms): {steps}; WebAssembly memory {memory:.0f} MiB'


def row(path, page, native_figure, goal, unit, page_words='', native_words=''):
    ratio = page / native_figure
    mark = '' if ratio <= goal else ' (over)'
    return (f'| {path} | {page_words}{page:.0f} {unit} | {native_words}{native_figure:.0f} {unit} | {ratio:.2f}{mark} '
            f'| <= {goal:g} |')


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--site', default=str(root / 'build-web' / 'site'))
    parser.add_argument('--kestrow', default=str(root / 'build' / 'kestrow'))
    parser.add_argument('--runs', type=int, default=5)
    parser.add_argument('--large-font', default=str(root / 'build-web' / 'bench' / 'grid255.bdf'))
    parser.add_argument('--no-large', action='store_true', help='leave out the 255x255 font')
    parser.add_argument('--no-first', action='store_true', help='leave out the first conversion of ipag.ttf')
    args = parser.parse_args()
    args.kestrow = os.path.abspath(args.kestrow)
    absent = missing(args)
    if absent:
        print('skipped: missing ' + ', '.join(absent))
        return 0
    large = Path(args.large_font).resolve()
    if not args.no_large and not large.is_file():
        maker = large.parent / 'make_bench_font'
        large.parent.mkdir(parents=True, exist_ok=True)
        subprocess.run(['c++', '-O2', '-o', str(maker), str(root / 'bench' / 'make_bench_font.cpp')], check=True)
        subprocess.run([str(maker), '255', str(large)], check=True)

    work = Path(tempfile.mkdtemp(prefix='kestrow-web-bench-'))
    server = browser_test.start_server(Path(args.site).resolve())
    url = f'http://127.0.0.1:{server.server_address[1]}/'
    rows = []
    try:
        fonts = [] if args.no_first else [('first conversion, ipag.ttf at 16 px', Path(IPA_GOTHIC), ['--size', '16'])]
        if not args.no_large:
            fonts.append(('147 MB BDF', large, []))
        for label, font, options in fonts:
            pages, natives = [], []
            for run in range(args.runs):
                pages.append(page_run(url, font, work))
                natives.append(native([args.kestrow, *options, str(font), 'OUT.FNT'], work / 'native'))
                print(f'{font.name} run {run + 1}: page {pages[-1]["conversion"]:.0f} ms (worker '
                      f'{pages[-1]["millis"]:.0f} ms), renderer peak {pages[-1]["peak"]:.0f} MiB '
                      f'({pages[-1]["before"]:.0f} before the font); native {natives[-1][0]:.0f} ms, '
                      f'{natives[-1][1]:.0f} MiB', flush=True)
            print(steps_line(pages))
            print('ready at {:.0f} ms, warmed up at {:.0f} ms (medians)'.format(
                statistics.median(p['ready'] for p in pages), statistics.median(p['warm'] for p in pages)))
            page_ms = statistics.median(p['conversion'] for p in pages)
            native_ms = statistics.median(n[0] for n in natives)
            if font == large:
                print('the renderer process: {:.0f} MiB idle, {:.0f} MiB at its peak (+{:.0f} MiB) (medians)'.format(
                    statistics.median(p['before'] for p in pages), statistics.median(p['peak'] for p in pages),
                    statistics.median(p['peak'] - p['before'] for p in pages)))
                rows.append(row(f'{label}, time', page_ms, native_ms, GOAL_LARGE_TIME, 'ms'))
                wasm_peak = statistics.median(p['profile'].get('memory', 0) for p in pages) / 1048576
                rows.append(row(f'{label}, memory', wasm_peak, statistics.median(n[1] for n in natives),
                                GOAL_LARGE_MEMORY, 'MiB', 'WebAssembly peak ', 'peak RSS '))
            else:
                rows.append(row(label, page_ms, native_ms, GOAL_FIRST, 'ms'))
    finally:
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)
    print(f'\nmedians of {args.runs} runs; page: a fresh browser each run\n')
    print('| path | page | native | page / native | goal |')
    print('|---|---|---|---|---|')
    print('\n'.join(rows))
    return 0


if __name__ == '__main__':
    sys.exit(main())
