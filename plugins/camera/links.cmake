# Qt Multimedia's cameras and its video decoding: the host links neither, so they load with the module
# the first time a face page asks for a camera.
find_package(Qt6 REQUIRED COMPONENTS Multimedia)
target_link_libraries(plugin_${name} PUBLIC Qt6::Multimedia)
