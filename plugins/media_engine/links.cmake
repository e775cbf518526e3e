pkg_check_modules(MPV REQUIRED IMPORTED_TARGET mpv)
target_link_libraries(plugin_${name} PUBLIC PkgConfig::MPV)
