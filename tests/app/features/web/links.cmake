find_package(Qt6 REQUIRED COMPONENTS Qml)
target_link_libraries(${target} PRIVATE Qt6::Qml plugin_html_webview)
