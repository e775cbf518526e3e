# The chapter video with the real media engine and its OpenGL video output, which needs a real X server:
# this program runs under its own Xvfb (its tests skip themselves on the offscreen platform).
target_link_libraries(${target} PRIVATE plugin_media_engine plugin_media_video)
find_program(LUMORA_XVFB_RUN xvfb-run)
if(LUMORA_XVFB_RUN)
  add_test(NAME "${target}/xvfb" COMMAND "${LUMORA_XVFB_RUN}" -a -s "-screen 0 1920x1080x24" $<TARGET_FILE:${target}>)
  set_tests_properties("${target}/xvfb" PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;LUMORA_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR};LUMORA_BUILD_DIR=${CMAKE_BINARY_DIR}"
    TIMEOUT 300)
endif()
