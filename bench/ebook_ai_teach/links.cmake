if(stem STREQUAL "lesson_pack")
  # The loader and the case-blind file lookup it uses, without the screens and features around them.
  target_sources(${target} PRIVATE
    "${CMAKE_SOURCE_DIR}/app/features/ebook_ai_teach/presentation/lesson_pack.cpp"
    "${CMAKE_SOURCE_DIR}/app/features/content/domain/content_file_names.cpp")
  target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}/app")
else()
  # The benchmark awaits the follower's indexing with the tests' helper (header-only, over QCoro).
  target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
  target_link_libraries(${target} PRIVATE QCoro6::Core plugin_study_pdf_viewer)
endif()
