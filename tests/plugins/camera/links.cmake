target_link_libraries(${target} PRIVATE plugin_camera)
