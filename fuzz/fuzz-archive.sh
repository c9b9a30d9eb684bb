# Sourced by the fuzz build scripts.  Compiles the engine's sources for
# libFuzzer (each only when newer than its object, in OUT/obj, with CXX and
# FLAGS) and packs them into an archive, so that the linker takes only what
# is used:
#   build_fuzz_archive ARCHIVE SOURCE...
build_fuzz_archive() {
  local archive=$1 f o
  shift
  local objects=()
  for f in "$@"; do
    o="$OUT/obj/$(basename "$(dirname "$f")")_$(basename "$f" .cpp).o"
    if [ ! -f "$o" ] || [ "$f" -nt "$o" ]; then
      $CXX $FLAGS -fsanitize=fuzzer-no-link -c "$f" -o "$o" &
    fi
    objects+=("$o")
  done
  wait
  rm -f "$archive"
  ar rcs "$archive" "${objects[@]}"
}
