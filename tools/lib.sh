# Shared by tools/demo and tools/test: finds or installs what the build needs.
# Sourced, not run.

folianto_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# FOLIANTO_JOBS caps the parallel jobs (on a shared machine, say).
folianto_jobs=${FOLIANTO_JOBS:-$(nproc 2>/dev/null || echo 2)}

# apt_install PACKAGE...: installs Debian packages when run as root, or says
# exactly what to install.
apt_install() {
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    echo "== installing: $*"
    if [ -z "${folianto_apt_updated:-}" ]; then
      DEBIAN_FRONTEND=noninteractive apt-get update -qq >/dev/null || return 1
      folianto_apt_updated=1
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@" >/dev/null
  else
    echo "Missing packages. Please install them, e.g.: sudo apt-get install $*" >&2
    return 1
  fi
}

# need_build_tools [tests]: cmake, ninja and a C++20 compiler; with "tests"
# also GoogleTest, clang-tidy and groff (the man page test).
need_build_tools() {
  local missing=()
  command -v cmake >/dev/null || missing+=(cmake)
  command -v ninja >/dev/null || missing+=(ninja-build)
  command -v g++ >/dev/null || missing+=(g++)
  if [ "${1:-}" = tests ]; then
    [ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
    command -v clang-tidy >/dev/null || missing+=(clang-tidy)
    command -v groff >/dev/null || missing+=(groff-base)
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    apt_install "${missing[@]}" || exit 1
  fi
}

# tex_packages_missing: prints the Debian packages that typesetting the
# example's two indexes needs and that are missing, on one line (an empty
# line when none is): pdflatex, what the example's ORB-Header.tex loads, and
# makeindex, which the LaTeX test runs over the index of B-29.tex.
tex_packages_missing() {
  local missing=()
  { command -v pdflatex && kpsewhich multicol.sty makeidx.sty; } >/dev/null 2>&1 ||
    missing+=(texlive-latex-base)
  command -v makeindex >/dev/null 2>&1 || missing+=(texlive-binaries)
  kpsewhich ngerman.ldf >/dev/null 2>&1 || missing+=(texlive-lang-german)
  kpsewhich ptmr8t.tfm >/dev/null 2>&1 || missing+=(texlive-fonts-recommended)
  echo "${missing[*]}"
}

# need_tex_tools: installs what tex_packages_missing names (as root on
# Debian) or names it; fails when anything is still missing.
need_tex_tools() {
  local missing
  missing=$(tex_packages_missing)
  [ -z "$missing" ] && return 0
  # shellcheck disable=SC2086 # one word per package
  apt_install $missing || return 1
  missing=$(tex_packages_missing)
  if [ -n "$missing" ]; then
    echo "Still missing after the installation: $missing" >&2
    return 1
  fi
}

# first_tex_error LOG: the first error line of a pdflatex log (the line
# that starts with "!"), or nothing.
first_tex_error() {
  grep -m1 '^!' "$1" 2>/dev/null || true
}

# build DIR [cmake options...]: configures and builds into $folianto_root/DIR;
# on a failure shows the build's output and returns 1.
build() {
  local dir=$folianto_root/$1
  shift
  mkdir -p "$dir"
  if ! cmake -S "$folianto_root" -B "$dir" -G Ninja "$@" >"$dir/configure.log" 2>&1; then
    cat "$dir/configure.log" >&2
    return 1
  fi
  if ! ninja -C "$dir" -j "$folianto_jobs" >"$dir/build.log" 2>&1; then
    cat "$dir/build.log" >&2
    return 1
  fi
}

# need_system_test_tools: what typesetting needs (tex_packages_missing),
# Chromium, and Node.js with npm for the browser tests.
need_system_test_tools() {
  local missing=()
  # shellcheck disable=SC2207 # one word per package
  missing+=($(tex_packages_missing))
  command -v chromium >/dev/null || missing+=(chromium)
  command -v node >/dev/null || missing+=(nodejs)
  command -v npm >/dev/null || missing+=(npm)
  if [ ${#missing[@]} -gt 0 ]; then
    apt_install "${missing[@]}" || exit 1
  fi
}

# need_editor_tools: Vim and Emacs, in which the tests try the README's
# recipes for reading a report, and git for the test of the pre-commit hook.
need_editor_tools() {
  local missing=()
  command -v vim.nox >/dev/null || command -v vim >/dev/null || missing+=(vim-nox)
  command -v emacs >/dev/null || missing+=(emacs-nox)
  command -v git >/dev/null || missing+=(git)
  if [ ${#missing[@]} -gt 0 ]; then
    apt_install "${missing[@]}" || exit 1
  fi
}

# need_windows_tools: what the Windows build and its tests under Wine need:
# MinGW-w64 with the posix thread model, Wine (the package wine puts the
# command on the PATH, wine64 runs 64-bit programs) and the sources of
# GoogleTest, which the Windows build compiles.
need_windows_tools() {
  local missing=()
  command -v x86_64-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-x86-64-posix)
  command -v wine >/dev/null || missing+=(wine)
  [ -x /usr/lib/wine/wine64 ] || missing+=(wine64)
  [ -f /usr/src/googletest/googletest/CMakeLists.txt ] || missing+=(googletest)
  if [ ${#missing[@]} -gt 0 ]; then
    apt_install "${missing[@]}" || exit 1
  fi
}

# build_preset PRESET: configures and builds a preset of CMakePresets.json
# (into build/PRESET); on a failure shows the build's output and returns 1.
build_preset() {
  local preset=$1 dir=$folianto_root/build/$1
  mkdir -p "$dir"
  if ! (cd "$folianto_root" && cmake --preset "$preset") >"$dir/configure.log" 2>&1; then
    cat "$dir/configure.log" >&2
    return 1
  fi
  if ! (cd "$folianto_root" && cmake --build --preset "$preset" -j "$folianto_jobs") \
      >"$dir/build.log" 2>&1; then
    cat "$dir/build.log" >&2
    return 1
  fi
}

# need_fuzz_tools: clang++ with the libFuzzer runtime.
need_fuzz_tools() {
  local missing=() probe
  command -v clang++ >/dev/null || missing+=(clang)
  probe=$(mktemp -d)
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
    >"$probe/probe.cc"
  if ! clang++ -fsanitize=fuzzer "$probe/probe.cc" -o "$probe/probe" >/dev/null 2>&1; then
    missing+=(libclang-rt-dev)
  fi
  rm -rf "$probe"
  if [ ${#missing[@]} -gt 0 ]; then
    apt_install "${missing[@]}" || exit 1
  fi
}

# run_fuzzer TARGET SECONDS CORPUS: runs a fuzz target of build/fuzz for a
# bounded time over the working corpus CORPUS; any finding (crash, sanitizer
# report, leak, timeout) fails (status 1), and its input is kept in
# build/fuzz/findings/.
run_fuzzer() {
  local target=$1 seconds=$2 corpus=$3 dir=$folianto_root/build/fuzz
  mkdir -p "$dir/findings"
  if ! "$dir/$target" -max_total_time="$seconds" -timeout=30 \
      -artifact_prefix="$dir/findings/$target-" "$corpus" >"$dir/$target.log" 2>&1; then
    tail -n 60 "$dir/$target.log" >&2
    echo "$target found a fault; the input is in $dir/findings/" >&2
    return 1
  fi
}
