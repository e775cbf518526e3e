target_link_libraries(plugin_${name} PUBLIC plugin_audio_input)
