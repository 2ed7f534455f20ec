// What tests/web/page_rules.cmake must find here: one line for each rule, and none in the last.
if (run.status === 19) convertWhole();
kestrow.FS.read(stream, bytes, 0, 2, 15);
const outlineMagics = ['OTTO', 'true', 'ttcf'];
link.setAttribute('aria-busy', 'true'), [16, 32].map((size) => size.toString(16)), f.cell.height === 16;
