# The stand-in application library, built once as libapp.so in its own data folder, with a plugins
# folder that is the build's own (bin/data/plugins), and a stand-in plugin module.
if(NOT TARGET test_fake_app)
  add_library(test_fake_app SHARED "${CMAKE_SOURCE_DIR}/tests/engine/fake_app/fake_app.cpp")
  target_link_libraries(test_fake_app PRIVATE engine)
  set_target_properties(test_fake_app PROPERTIES
    OUTPUT_NAME app
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/test_data/fake_app")
  file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/test_data/fake_app")
  file(CREATE_LINK "${LUMORA_DATA_DIR}/plugins" "${CMAKE_BINARY_DIR}/test_data/fake_app/plugins" SYMBOLIC)
  add_library(test_no_entry_app SHARED "${CMAKE_SOURCE_DIR}/tests/engine/fake_app/no_entry.cpp")
  set_target_properties(test_no_entry_app PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/test_data")
  add_library(test_fake_module MODULE "${CMAKE_SOURCE_DIR}/tests/engine/fake_app/fake_module.cpp")
  target_link_libraries(test_fake_module PRIVATE engine)
  set_target_properties(test_fake_module PROPERTIES
    OUTPUT_NAME fake_kind
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/test_data/fake_project/plugins")
endif()
add_dependencies(${target} test_fake_app test_no_entry_app test_fake_module)
target_compile_definitions(${target} PRIVATE LUMORA_FAKE_APP_DIR="${CMAKE_BINARY_DIR}/test_data/fake_app")
target_compile_definitions(${target} PRIVATE LUMORA_NO_ENTRY_LIBRARY="$<TARGET_FILE:test_no_entry_app>")
target_compile_definitions(${target} PRIVATE LUMORA_FAKE_PROJECT_DIR="${CMAKE_BINARY_DIR}/test_data/fake_project")
