find_package(Qt6 REQUIRED COMPONENTS PrintSupport Pdf)
target_link_libraries(plugin_${name} PUBLIC Qt6::PrintSupport Qt6::Pdf)
