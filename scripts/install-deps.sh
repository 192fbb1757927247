#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Idempotent: run as root on Debian 12; packages already present are left as they are.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake ninja-build ccache pkg-config git lld
  qt6-base-dev qt6-base-dev-tools libqt6svg6-dev libgl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # storage
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils firebird3.0-server
  libsqlite3-dev sqlite3
  # ZIP archives of a dBASE folder's copy
  libzip-dev unzip zip
  # security
  libsodium-dev
  # pinned fonts, so that text measuring is the same on every machine
  fontconfig fonts-liberation2 fonts-dejavu-core
  # locales the tests run under
  locales
  # independent readers used by the tests
  python3 python3-dbf python3-dbfread python3-xlrd python3-xlwt poppler-utils unrtf
  # independent ledger engines the totals are compared with
  hledger ledger
  # windows under a virtual screen
  xvfb xauth
  # Qt's own dialogs and buttons in Russian
  qt6-translations-l10n
  # the sanitizer build of the fuzz targets (scripts/fuzz.sh): clang and its libFuzzer runtime
  clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# ru_RU.UTF-8 for the locale-independence tests
if ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
  sed -i 's/^# *ru_RU.UTF-8 UTF-8/ru_RU.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen >/dev/null
fi
