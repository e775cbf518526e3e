find_package(Qt6 REQUIRED COMPONENTS OpenGL OpenGLWidgets)
target_link_libraries(plugin_${name} PUBLIC plugin_media_engine Qt6::OpenGL Qt6::OpenGLWidgets)
