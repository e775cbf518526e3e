target_link_libraries(plugin_${name} PUBLIC cloud)
