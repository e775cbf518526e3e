# The e-book lesson on the real libmpv player and the QtPdf page view: the PDF's pages need a real X
# server to be seen as a person sees them, so these tests run once more under their own Xvfb (they skip
# themselves on the offscreen platform).
target_link_libraries(${target} PRIVATE plugin_media_engine plugin_study_pdf_viewer)
find_program(LUMORA_XVFB_RUN xvfb-run)
if(LUMORA_XVFB_RUN)
  add_test(NAME "${target}:${folder}/xvfb"
    COMMAND "${LUMORA_XVFB_RUN}" -a -s "-screen 0 1920x1080x24" $<TARGET_FILE:${target}>)
  set_tests_properties("${target}:${folder}/xvfb" PROPERTIES
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:detect_odr_violation=0;QT_QPA_PLATFORM=xcb;LUMORA_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR};LUMORA_BUILD_DIR=${CMAKE_BINARY_DIR};GTEST_FILTER=${FOLDER_FILTER}"
    TIMEOUT 300 LABELS "${folder}")
endif()
