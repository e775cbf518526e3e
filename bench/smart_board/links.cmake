# The benchmark awaits the follower's indexing with the tests' helper (header-only, over QCoro).
target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
target_link_libraries(${target} PRIVATE QCoro6::Core plugin_study_pdf_viewer)
