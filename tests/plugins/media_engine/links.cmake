target_link_libraries(${target} PRIVATE plugin_media_engine)
# Once more under the Hindi locale: libmpv refuses to start unless the numeric locale is "C".
add_test(NAME "${target}:${folder}/hindi_locale" COMMAND ${target})
set_tests_properties("${target}:${folder}/hindi_locale" PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=hi_IN.UTF-8;LUMORA_EXPECT_HINDI_LOCALE=1;GTEST_FILTER=${FOLDER_FILTER}"
  TIMEOUT 300 LABELS "${folder}")
