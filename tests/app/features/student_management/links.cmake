# The ID card is checked by reading it back with poppler and decoding its QR code with zxing.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LUMORA_POPPLER_QT6 REQUIRED IMPORTED_TARGET poppler-qt6)
pkg_check_modules(LUMORA_ZXING REQUIRED IMPORTED_TARGET zxing)
target_link_libraries(${target} PRIVATE PkgConfig::LUMORA_POPPLER_QT6 PkgConfig::LUMORA_ZXING)
