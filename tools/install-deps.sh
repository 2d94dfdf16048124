#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when missing.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config ccache
    qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-svg-dev qt6-translations-l10n qt6-l10n-tools
    libqt6svg6 libqt6multimedia6 qt6-qpa-plugins
    libsodium-dev libxlsxwriter-dev zlib1g-dev liblz4-dev
    fonts-liberation2 fonts-dejavu fontconfig
    libtesseract-dev tesseract-ocr-ita tesseract-ocr-eng
    tesseract-ocr-fra tesseract-ocr-spa tesseract-ocr-deu tesseract-ocr-por
)
# Tests and benchmarks alike: the X server the windows run in, more typefaces for the drawn
# labels, and the tesseract command the label benchmark compares with.
windows_and_labels=(xvfb xauth fonts-urw-base35 fonts-crosextra-caladea fonts-crosextra-carlito tesseract-ocr)
if [ "${1:-}" = "--tests" ]; then
    packages+=("${windows_and_labels[@]}" poppler-utils openbox x11-utils x11-xkb-utils xdotool wmctrl)
    # The spreadsheet program the tests read the .xlsx export with, and a second reader of zip files.
    packages+=(libreoffice-calc-nogui unzip)
    # The Windows cross compiler that checks the sources type-check against the Windows API.
    packages+=(g++-mingw-w64-x86-64)
fi
if [ "${1:-}" = "--bench" ]; then
    # Baselines (SQLite) and the profilers that find where time and memory go.
    packages+=("${windows_and_labels[@]}" libsqlite3-dev linux-perf heaptrack)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installo i pacchetti mancanti: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
