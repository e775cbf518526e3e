# The register's player page with the real media engine and its OpenGL video output, which needs a real X
# server: these tests run once more under their own Xvfb (they skip themselves on the offscreen platform).
target_link_libraries(${target} PRIVATE plugin_media_engine plugin_media_video)
find_program(LUMORA_XVFB_RUN xvfb-run)
if(LUMORA_XVFB_RUN)
  add_test(NAME "${target}:${folder}/xvfb"
    COMMAND "${LUMORA_XVFB_RUN}" -a -s "-screen 0 1920x1080x24" $<TARGET_FILE:${target}>)
  # Without leak checks here: the system's OpenGL driver, which the video output opens and closes,
  # leaves two small blocks that LeakSanitizer can no longer trace to any code (the driver is gone
  # by then). Address and undefined-behaviour checks stay on.
  set_tests_properties("${target}:${folder}/xvfb" PROPERTIES
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:detect_odr_violation=0;QT_QPA_PLATFORM=xcb;LUMORA_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR};LUMORA_BUILD_DIR=${CMAKE_BINARY_DIR};GTEST_FILTER=${FOLDER_FILTER}"
    TIMEOUT 300 LABELS "${folder}")
endif()
