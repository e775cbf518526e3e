target_link_libraries(plugin_${name} PUBLIC Qt6::Network)
