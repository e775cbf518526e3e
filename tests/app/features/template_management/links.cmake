# Templates are checked as PDFs read back with poppler; QR codes and barcodes by decoding a rendering.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LUMORA_POPPLER_QT6 REQUIRED IMPORTED_TARGET poppler-qt6)
pkg_check_modules(LUMORA_ZXING REQUIRED IMPORTED_TARGET zxing)
target_link_libraries(${target} PRIVATE PkgConfig::LUMORA_POPPLER_QT6 PkgConfig::LUMORA_ZXING)
