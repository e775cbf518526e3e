pkg_check_modules(ESPEAK_NG REQUIRED IMPORTED_TARGET espeak-ng)
find_package(Qt6 REQUIRED COMPONENTS Multimedia)
target_link_libraries(plugin_${name} PUBLIC PkgConfig::ESPEAK_NG Qt6::Multimedia)
