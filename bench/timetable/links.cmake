# The generator is a pure computation over the timetable's records: its sources over kit, without the
# screens and services around them.
set(LUMORA_BENCH_TIMETABLE "${CMAKE_SOURCE_DIR}/app")
target_sources(${target} PRIVATE
  "${LUMORA_BENCH_TIMETABLE}/features/timetable/domain/generator_service.cpp"
  "${LUMORA_BENCH_TIMETABLE}/features/timetable/domain/generator_completion.cpp"
  "${LUMORA_BENCH_TIMETABLE}/features/timetable/domain/generator_records.cpp"
  "${LUMORA_BENCH_TIMETABLE}/features/timetable/domain/period.cpp"
  "${LUMORA_BENCH_TIMETABLE}/features/timetable/domain/weekly_timetable.cpp")
target_include_directories(${target} PRIVATE "${LUMORA_BENCH_TIMETABLE}")
