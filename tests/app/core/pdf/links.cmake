# PDFs are checked by reading them back with poppler; barcodes and QR codes by decoding the rendering.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LUMORA_POPPLER_QT6 REQUIRED IMPORTED_TARGET poppler-qt6)
pkg_check_modules(LUMORA_ZXING REQUIRED IMPORTED_TARGET zxing)
target_link_libraries(${target} PRIVATE PkgConfig::LUMORA_POPPLER_QT6 PkgConfig::LUMORA_ZXING)
