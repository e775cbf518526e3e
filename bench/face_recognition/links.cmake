# The test photos that scripts/install-deps.sh places in the source tree's .cache.
target_compile_definitions(${target} PRIVATE LUMORA_BENCH_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
