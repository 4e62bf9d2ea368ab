# Shared by the scripts that make a folder once per machine (wine-root.sh, emu-kit.sh).
# The folder holds a stamp file, written last, with the recipe it was made by.
stamp_name=.reruzove-recipe

# made_once DIR RECIPE: when DIR was made by RECIPE, prints DIR and ends the script.
# Otherwise takes DIR's lock for the rest of the script (one maker at a time: whoever
# waited finds it made and ends too) and refuses a DIR that is there but was not made by
# these scripts, which is never removed.
made_once() {
  local dir=$1 recipe=$2
  if [ -f "$dir/$stamp_name" ] && [ "$(cat "$dir/$stamp_name")" = "$recipe" ]; then
    echo "$dir"
    exit 0
  fi
  mkdir -p "$(dirname "$dir")"
  exec 9>"$dir.lock"
  flock 9
  if [ -f "$dir/$stamp_name" ] && [ "$(cat "$dir/$stamp_name")" = "$recipe" ]; then
    echo "$dir"
    exit 0
  fi
  if [ -e "$dir" ] && [ ! -f "$dir/$stamp_name" ]; then
    echo "$(basename "$0" .sh): $dir is there but was not made by this script; remove it first" >&2
    exit 2
  fi
}
