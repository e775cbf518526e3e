target_link_libraries(${target} PRIVATE plugin_file_selector)
