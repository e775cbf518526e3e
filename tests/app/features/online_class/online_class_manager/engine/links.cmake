target_link_libraries(${target} PRIVATE plugin_html_webview)
