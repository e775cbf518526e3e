find_package(Qt6 REQUIRED COMPONENTS Pdf)
target_link_libraries(plugin_${name} PUBLIC Qt6::Pdf)
