# What the package and release tests share: the check for the tools they need (status 77, which
# ctest reports as skipped, naming what is missing), the way they fail, and a scratch folder
# removed on every way out. Sourced; sets `scratch`.

# require_tools "DEBIAN PACKAGES" TOOL...
require_tools() {
  local packages=$1 tool missing=()
  shift
  for tool in "$@"; do
    command -v "$tool" > /dev/null || missing+=("$tool")
  done
  if ((${#missing[@]})); then
    echo "skipped: needs ${missing[*]} (Debian: $packages)"
    exit 77
  fi
}

fail() {
  echo "FAILED: $*"
  exit 1
}

# make_scratch WORK_DIR
make_scratch() {
  mkdir -p "$1"
  scratch=$(mktemp -d "$1/scratch.XXXXXX")
  trap 'rm -rf "$scratch"' EXIT
}
