# pocketsphinx's .pc file names an include folder that does not exist, which an imported target refuses.
pkg_check_modules(PS REQUIRED pocketsphinx sphinxbase)
pkg_get_variable(PS_MODELDIR pocketsphinx modeldir)
find_package(Qt6 REQUIRED COMPONENTS Multimedia)
target_include_directories(plugin_${name} SYSTEM PRIVATE ${PS_INCLUDE_DIRS})
target_link_directories(plugin_${name} PUBLIC ${PS_LIBRARY_DIRS})
target_link_libraries(plugin_${name} PUBLIC ${PS_LIBRARIES} kit plugin_audio_input)
target_compile_definitions(plugin_${name} PRIVATE LUMORA_POCKETSPHINX_MODELDIR="${PS_MODELDIR}")
