# The loader and the case-blind file lookup it uses, without the screens and features around them.
target_sources(${target} PRIVATE
  "${CMAKE_SOURCE_DIR}/app/features/smart_board/presentation/ebook_ai_teach/lesson_pack.cpp"
  "${CMAKE_SOURCE_DIR}/app/features/content/domain/content_file_names.cpp")
target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}/app")
