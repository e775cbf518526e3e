# The microphone through Qt Multimedia, shared by the recogniser's and the recorder's modules; the host
# links neither, so Qt Multimedia loads with the first module that listens.
set(plugin_in_module speech_to_text)
find_package(Qt6 REQUIRED COMPONENTS Multimedia)
target_link_libraries(plugin_${name} PUBLIC Qt6::Multimedia)
