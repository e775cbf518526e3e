# The index and the answer cache over kit: their sources and the two helpers they call (the bilingual
# text function and the logger) are built in, without the screens and features around them.
set(LUMORA_BENCH_AI_TEACHER "${CMAKE_SOURCE_DIR}/app")
target_sources(${target} PRIVATE
  "${LUMORA_BENCH_AI_TEACHER}/features/ai_teacher/data/chapter_knowledge_index.cpp"
  "${LUMORA_BENCH_AI_TEACHER}/features/ai_teacher/data/ai_response_cache.cpp"
  "${LUMORA_BENCH_AI_TEACHER}/core/l10n/app_locale.cpp"
  "${LUMORA_BENCH_AI_TEACHER}/core/logging/app_logger.cpp")
target_include_directories(${target} PRIVATE "${LUMORA_BENCH_AI_TEACHER}")
