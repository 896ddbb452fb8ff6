#!/usr/bin/env bash
# Builds the program, installs it into its program folder ($JXC_HOME, default ~/jxc) and
# starts it. Installing again updates the program and its default files, but never
# touches data/, note.rtf, or a report template the user edited.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
# Only the program and its tools, in the folder scripts/test.sh builds in: the two share
# its libraries (whichever runs first compiles them; the tests and benchmarks are the
# developers' business and only scripts/test.sh builds them).
"$root/scripts/build.sh" RelWithDebInfo jxc jxc_xlstemplate
build=${JXC_BUILD_DIR:-$root/build}
home=${JXC_HOME:-$HOME/jxc}
mkdir -p "$home/lib"

# Each file is put in place by a rename, so that a program still running keeps the files
# it started with. The libraries come first: the new program finds its own beside it.
# (A build folder configured as Release links one program with no libraries.)
for lib in "$build"/lib/libjxc_*.so; do
  [[ -e "$lib" ]] || continue
  name=$(basename "$lib")
  [[ "$name" == libjxc_testsupport.so ]] && continue   # the tests' own
  install -m 0755 "$lib" "$home/lib/$name.new" && mv -f "$home/lib/$name.new" "$home/lib/$name"
done
install -m 0755 "$build/jxc" "$home/jxc.new" && mv -f "$home/jxc.new" "$home/jxc"

# Default files: a file is replaced only when the user has not changed it since the last
# install (its checksum still matches the one recorded then).
manifest="$home/.installed"
touch "$manifest"
(cd "$root/runtime" && find . -type f ! -name .gitkeep | sed 's|^\./||') | while IFS= read -r f; do
  case "$f" in data/*|note.rtf) [[ -e "$home/$f" ]] && continue ;; esac
  src="$root/runtime/$f"; dst="$home/$f"
  new=$(sha1sum "$src" | cut -d' ' -f1)
  if [[ -e "$dst" ]]; then
    cur=$(sha1sum "$dst" | cut -d' ' -f1)
    old=$(awk -v f="$f" 'substr($0,43)==f {h=substr($0,1,40)} END {print h}' "$manifest")
    [[ "$cur" == "$new" ]] && continue
    if [[ -n "$old" && "$cur" != "$old" ]]; then
      echo "kept your edited $f"
      continue
    fi
    [[ -z "$old" ]] && { echo "kept existing $f"; continue; }
  fi
  mkdir -p "$(dirname "$dst")"
  cp "$src" "$dst"
  awk -v f="$f" 'substr($0,43)!=f' "$manifest" > "$manifest.tmp"
  echo "$new  $f" >> "$manifest.tmp" && mv "$manifest.tmp" "$manifest"
done
mkdir -p "$home/data" "$home/tmp" "$home/picture" "$home/report" "$home/skinfiles" "$home/模板文件"
chmod 700 "$home/data" "$home/tmp"

if [[ "${JXC_NO_START:-}" == "1" ]]; then
  echo "installed into $home"
  exit 0
fi
exec "$home/jxc"
