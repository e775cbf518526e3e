target_link_libraries(${target} PRIVATE plugin_volume_control)
