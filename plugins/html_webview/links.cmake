find_package(Qt6 REQUIRED COMPONENTS WebEngineWidgets Quick)
target_link_libraries(plugin_${name} PUBLIC Qt6::WebEngineWidgets PRIVATE Qt6::Quick)
