target_link_libraries(${target} PRIVATE host_core)
include("${CMAKE_SOURCE_DIR}/tests/engine/fake_app/fake_app.cmake")
add_dependencies(${target} tessaro_3)
target_compile_definitions(${target} PRIVATE LUMORA_HOST_EXECUTABLE="$<TARGET_FILE:tessaro_3>")
