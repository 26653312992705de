#!/usr/bin/env bash
# What `cmake --install` puts on a machine, checked the way a desktop and a packager check it.
#   install_test.sh BUILD_DIR VERSION APP_ID
set -u
build=$1 version=$2 id=$3
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

DESTDIR=$root cmake --install "$build" --prefix /usr >"$root.log" 2>&1 || { cat "$root.log"; rm -f "$root.log"; exit 1; }
rm -f "$root.log"
usr=$root/usr

# Exactly these files, nothing more: a stray file would go into the package too.
expected=$(sort <<EOF_FILES
bin/tavrolin
bin/tavrolin-cli
bin/tavrolin-sample-league
share/applications/$id.desktop
share/bash-completion/completions/tavrolin-cli
share/bash-completion/completions/tavrolin-sample-league
share/fish/vendor_completions.d/tavrolin-cli.fish
share/fish/vendor_completions.d/tavrolin-sample-league.fish
share/doc/tavrolin/changelog.gz
share/doc/tavrolin/copyright
share/icons/hicolor/16x16/apps/$id.png
share/icons/hicolor/22x22/apps/$id.png
share/icons/hicolor/24x24/apps/$id.png
share/icons/hicolor/32x32/apps/$id.png
share/icons/hicolor/48x48/apps/$id.png
share/icons/hicolor/64x64/apps/$id.png
share/icons/hicolor/128x128/apps/$id.png
share/icons/hicolor/256x256/apps/$id.png
share/icons/hicolor/scalable/apps/$id.svg
share/man/man1/tavrolin-cli.1.gz
share/man/man1/tavrolin-sample-league.1.gz
share/man/man1/tavrolin.1.gz
share/metainfo/$id.metainfo.xml
share/mime/packages/$id.xml
share/zsh/vendor-completions/_tavrolin-cli
share/zsh/vendor-completions/_tavrolin-sample-league
EOF_FILES
)
installed=$(cd "$usr" && find . -type f -o -type l | sed 's|^\./||' | sort)
[ "$installed" = "$expected" ] || fail "installed files differ from the expected ones:
$(diff <(echo "$expected") <(echo "$installed") | grep '^[<>]')"
[ -z "$(find "$root" -mindepth 1 -maxdepth 1 ! -name usr)" ] || fail "files outside the prefix: $(ls "$root")"

# The PNG sizes are of the size their folder names.
for png in "$usr"/share/icons/hicolor/*x*/apps/"$id".png; do
  size=${png#"$usr"/share/icons/hicolor/}
  size=${size%%x*}
  dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
  [ "$dims" = "${size}x${size}" ] || fail "$png is $dims"
done

desktop-file-validate "$usr/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml" >"$root/as" 2>&1 || { cat "$root/as"; fail "appstreamcli validate"; }
grep -q "<release version=\"$version\"" "$usr/share/metainfo/$id.metainfo.xml" || fail "the metainfo's release is not $version"
# update-mime-database reads the package like the desktop will, and complains on stderr.
cp -r "$usr/share/mime" "$root/mime"
out=$(XDG_DATA_DIRS=$root update-mime-database "$root/mime" 2>&1) && [ -z "$out" ] || fail "update-mime-database: $out"
grep -q "^application/x-league-player-file$" "$root/mime/types" || fail "the MIME type is not registered"

for page in "$usr"/share/man/man1/*.1.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man --warnings $(basename "$page"):
$warnings"
  zcat "$page" | grep -q "\"Tavrolin $version\"" || fail "$(basename "$page") does not name version $version"
done

# The changelog's latest entry is this release, on the metainfo's date.
changelog=$(zcat "$usr/share/doc/tavrolin/changelog.gz")
[ "$(head -1 <<<"$changelog")" = "tavrolin ($version) unstable; urgency=medium" ] || fail "the changelog does not begin with version $version"
released=$(sed -n 's/.*<release version="[^"]*" date="\([^"]*\)".*/\1/p' "$usr/share/metainfo/$id.metainfo.xml")
signed=$(sed -n '0,/^ -- .*>  /s/^ -- .*>  //p' <<<"$changelog")
[ "$(date -u -d "$signed" +%F)" = "$released" ] || fail "the changelog's release ($signed) is not the metainfo's ($released)"

for program in tavrolin tavrolin-cli tavrolin-sample-league; do
  said=$(QT_QPA_PLATFORM=offscreen "$usr/bin/$program" --version 2>&1)
  [ "$said" = "$program $version" ] || fail "$program --version said: $said"
done

exit $failed
