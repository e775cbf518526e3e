find_package(Qt6 REQUIRED COMPONENTS WebEngineWidgets WebChannel Quick)
target_link_libraries(plugin_${name} PUBLIC Qt6::WebEngineWidgets PRIVATE Qt6::WebChannel Qt6::Quick)
