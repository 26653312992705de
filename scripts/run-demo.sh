#!/usr/bin/env bash
# Starts Tavrolin in the demo folder (filled in with the fixture maker).
set -euo pipefail
build=${1:-build}
exec "$build/src/app/tavrolin"
