# What the package and release tests share: the check for the tools they need (status 77, which
# ctest reports as skipped, naming what is missing), the way they fail, and a scratch folder
# removed on every way out, and the build of what is tested. Sourced; uses `source_dir` and
# `work`, sets `scratch` and `version`.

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

# build_with SCRIPT BUILD_DIR: makes the package or the tarball with tools/SCRIPT in BUILD_DIR,
# its log beside it, showing the log's end on failure; sets `version` to the project's version.
build_with() {
  local script=$1 log=$work/${1%.sh}-build.log
  if ! bash "$source_dir/tools/$script" "$2" > "$log" 2>&1; then
    tail -n 40 "$log"
    fail "tools/$script (log: $log)"
  fi
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$2/CMakeCache.txt")
}
