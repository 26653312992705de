#!/usr/bin/env bash
# Prepares the demo folder with sample league files and starts Tavrolin there, so that
# File/Open shows them: player01.lge to edit, player02.lge whose ranked lists fill several
# pages, TEAM01.LGE to see the refusal of team files (only a capital T is refused),
# DEFPLYRS.LGE to see the question before the league's default file.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-build}" && pwd)"
demo="$root/demo"
sample="$build/src/sample/tavrolin-sample-league"

mkdir -p "$demo"
# The demo's files are regenerated only when missing, so edits survive until deleted.
[ -e "$demo/player01.lge" ] || "$sample" "$demo/player01.lge" --players 300 --seed 1 --partial 40
[ -e "$demo/player02.lge" ] || "$sample" "$demo/player02.lge" --players 1000 --seed 4
[ -e "$demo/TEAM01.LGE" ] || "$sample" "$demo/TEAM01.LGE" --players 45 --seed 2
[ -e "$demo/DEFPLYRS.LGE" ] || "$sample" "$demo/DEFPLYRS.LGE" --players 200 --seed 3

cd "$demo"
echo "Demo league files in $demo"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Tavrolin on a virtual one (xvfb-run); nothing will appear on screen."
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$build/src/app/tavrolin"
fi
exec "$build/src/app/tavrolin"
