# The crash test kills this writer mid-stream and checks what reached the file.
add_executable(box_crash_writer "${dir}/crash_writer/box_crash_writer.cpp")
target_link_libraries(box_crash_writer PRIVATE kit)
target_include_directories(box_crash_writer PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
add_dependencies(${target} box_crash_writer)
target_compile_definitions(${target} PRIVATE LUMORA_BOX_CRASH_WRITER="$<TARGET_FILE:box_crash_writer>")
