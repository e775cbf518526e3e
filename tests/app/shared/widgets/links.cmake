# The QR image is checked by decoding the widget's rendering.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LUMORA_WIDGETS_ZXING REQUIRED IMPORTED_TARGET zxing)
target_link_libraries(${target} PRIVATE PkgConfig::LUMORA_WIDGETS_ZXING)
