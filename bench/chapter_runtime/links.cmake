# Only the records, the timeline and the highlight resolver are measured: their sources are built in.
set(LUMORA_BENCH_RUNTIME "${CMAKE_SOURCE_DIR}/app")
target_sources(${target} PRIVATE
  "${LUMORA_BENCH_RUNTIME}/core/chapter_package/models/pkg_records.cpp"
  "${LUMORA_BENCH_RUNTIME}/core/chapter_package/models/loaded_chapter_package.cpp"
  "${LUMORA_BENCH_RUNTIME}/features/chapter_player/runtime/state/runtime_state.cpp"
  "${LUMORA_BENCH_RUNTIME}/features/chapter_player/runtime/timeline/runtime_timeline.cpp"
  "${LUMORA_BENCH_RUNTIME}/features/chapter_player/runtime/highlight/package_highlight_resolver.cpp")
target_include_directories(${target} PRIVATE "${LUMORA_BENCH_RUNTIME}")
