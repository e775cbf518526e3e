# Sourced by the build scripts: sets `compiler` to the CMake options that pick clang 16 for a build
# folder not configured yet, when it is installed and no compiler was asked for (CXX). Every build
# of the program, the shipped one and the tested ones, uses the same compiler: the configure step
# refuses one that mishandles coroutine temporaries (GCC 12 does), and clang compiles this code in
# about 40% less processor time than GCC under the sanitizers. A folder keeps the compiler it was
# first configured with (CMake cannot change it later).
# shellcheck shell=bash
lumora_compiler() {
  compiler=()
  if [ ! -f "$1/CMakeCache.txt" ] && [ -z "${CXX:-}" ] && command -v clang++-16 >/dev/null; then
    compiler=(-DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16)
  fi
}
