#!/usr/bin/env bash
# Installs what the build and the tests need and is not there yet: Debian packages, then the npm tree.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config
  libwebkit2gtk-4.1-dev libgtk-3-dev libayatana-appindicator3-dev libnotify-dev libsecret-1-dev
  libsqlite3-dev libcurl4-openssl-dev libssl-dev nlohmann-json3-dev libspdlog-dev
  libwebp-dev libgif-dev libpng-dev libjpeg62-turbo-dev libbrotli-dev libre2-dev libcpp-httplib-dev libidn2-dev zlib1g-dev
  libgtest-dev libgmock-dev
  clang libclang-rt-14-dev clang-format
  xvfb xauth dbus-daemon dbus-bin libglib2.0-bin gnome-keyring libsecret-tools dunst haskell-status-notifier-item-utils libnotify-bin
  xdotool x11-utils imagemagick fonts-noto-cjk gstreamer1.0-libav gstreamer1.0-gl chromium minisign sqlite3
  nodejs npm
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
# Node and npm may come from outside Debian's packages; a working node is enough.
if command -v node >/dev/null && command -v npm >/dev/null; then
  tmp=()
  for p in "${missing[@]}"; do [[ "$p" == nodejs || "$p" == npm ]] || tmp+=("$p"); done
  missing=("${tmp[@]}")
fi

if ((${#missing[@]})); then
  echo "deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm ci only when the lock file changed since the last install.
if [[ ! -f node_modules/.package-lock.json || package-lock.json -nt node_modules/.package-lock.json ]]; then
  echo "deps: npm ci"
  npm ci --no-audit --no-fund
fi
