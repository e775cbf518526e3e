find_package(Qt6 REQUIRED COMPONENTS Pdf)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LUMORA_POPPLER_QT6 REQUIRED IMPORTED_TARGET poppler-qt6)
target_link_libraries(plugin_${name} PUBLIC Qt6::Pdf PkgConfig::LUMORA_POPPLER_QT6)
