#!/usr/bin/env bash
# Installs the Debian packages that building, testing, running and packaging Tavrolin need,
# when missing.
set -euo pipefail

packages=(
  cmake make g++ pkg-config
  qt6-base-dev qt6-svg-dev qt6-qpa-plugins libgl-dev libx11-dev
  libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libxml2-utils
  fonts-dejavu-core
  # The tests check what is installed as a desktop and a packager would, and run the
  # completions in each shell.
  desktop-file-utils appstream shared-mime-info man-db bash-completion zsh fish
)
# A Debian package: dpkg-shlibdeps finds its dependencies, CPack needs file to find the
# programs, and the install checks run lintian on it.
if [ "${1:-}" = "--package" ]; then
  packages+=(dpkg-dev file lintian)
fi
# Starting the program on a machine without a display needs a virtual one.
if [ "${1:-}" = "--run" ] && [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  packages+=(xvfb xauth)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
