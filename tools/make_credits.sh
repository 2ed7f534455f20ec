#!/usr/bin/env bash
# Writes CREDITS: the copyright notices of the libraries that the release binary holds, as
# Debian's packages of them state them (the packages whose -dev files the build links).
set -euo pipefail
cd "$(dirname "$0")/.."
{
  echo "Notices of the libraries in kestrow's programs, copied from Debian's packages."
  echo "kestrow's own licence is in LICENSE."
  for package in libfreetype6 libpng16-16 zlib1g libbrotli1; do
    version=$(dpkg-query -W -f='${Version}' "$package")
    echo
    echo "================================================================================"
    echo "$package $version: /usr/share/doc/$package/copyright"
    echo "================================================================================"
    echo
    cat "/usr/share/doc/$package/copyright"
  done
} > CREDITS
