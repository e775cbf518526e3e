find_package(Qt6 REQUIRED COMPONENTS WebEngineWidgets)
target_link_libraries(plugin_${name} PUBLIC Qt6::WebEngineWidgets)
