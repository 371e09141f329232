#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Quillon needs.
# Idempotent: when everything is present it only checks and returns.
# With --list it prints the packages it installs, one a line, and does nothing else
# (scripts/check-outside-programs.sh reads them).
set -euo pipefail

PACKAGES=(
  # tool chain and test frameworks
  build-essential cmake pkg-config binutils libgtest-dev libgmock-dev libbenchmark-dev
  ccache  # optional compiler cache: -DCMAKE_CXX_COMPILER_LAUNCHER=ccache for several checkouts
  libc6-dbg  # names the dynamic linker's frames in sanitizer reports (leak suppressions)
  # media libraries (development headers; the program binds them at run time)
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev
  libavcodec-extra
  # libass draws text subtitles (SubRip, ASS/SSA, WebVTT, mov_text) onto the pictures when
  # a track is burnt in; the engine links it. A font for it to draw with, found through
  # fontconfig, comes with fonts-dejavu-core
  libass-dev fonts-dejavu-core
  # desktop: Qt 6 widgets and multimedia, with the GStreamer back end of the preview
  qt6-base-dev qt6-multimedia-dev libgl-dev
  # Qt Linguist's tools: lupdate and lrelease (qt6-l10n-tools) and their CMake package
  # (qt6-tools-dev), which turn translations/quillon_de.ts into the .qm the window loads
  qt6-l10n-tools qt6-tools-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav
  # gst-discoverer-1.0: the tests' second, independent judge of every output file
  gstreamer1.0-plugins-base-apps
  # a virtual display for screenshots of the real window
  xvfb xauth
  # the desktop's validators of the installed .desktop entry and AppStream data; cpack's
  # Debian packages take their library dependencies from dpkg-shlibdeps (dpkg-dev)
  desktop-file-utils appstream dpkg-dev
  # Debian's own judge of the packages cpack makes
  lintian
  # a private session bus for the tests of the window's desktop notifications
  dbus-daemon
  # a locale with a decimal comma, for the tests of locale-independent option texts
  locales
  # quillon-farm: Celery and the Redis client for Debian's Python, the Redis server its
  # tests start, and openssl for their TLS certificate
  python3-celery python3-redis redis-server openssl python3-minimal
  # outside programs the tests start that come with every Debian system; named so that
  # scripts/check-outside-programs.sh finds each program's package here
  coreutils dpkg apt gzip
  # systemd-analyze, which the farm's tests run on the worker's service unit; mount, with
  # which they give a conversion a small, full disk
  systemd mount
)

if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${PACKAGES[@]}"
  exit 0
fi

missing=()
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

comma_locale_missing() { ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; }

if [ ${#missing[@]} -eq 0 ] && ! comma_locale_missing; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: run as root to install: ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if comma_locale_missing; then
  sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen >/dev/null
fi
