#!/bin/bash
# Serves the site that web/build.sh made (build-web/site/) on this machine only, at port 8000 or $1.
# Python's http.server sends .wasm files as application/wasm, which streaming compilation needs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
port=${1:-8000}
site=$root/build-web/site
if [[ ! -e $site/kestrow.wasm ]]; then
  echo "serve.sh: $site has no kestrow.wasm; build it first: bash web/build.sh" >&2
  exit 1
fi
echo "kestrow in the browser: open http://127.0.0.1:$port/"
exec python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port"
