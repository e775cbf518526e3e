# The reports are read back (the PDFs with poppler) and the QR codes on screen decoded with zxing-cpp.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LUMORA_INVENTORY_POPPLER REQUIRED IMPORTED_TARGET poppler-qt6)
pkg_check_modules(LUMORA_INVENTORY_ZXING REQUIRED IMPORTED_TARGET zxing)
target_link_libraries(${target} PRIVATE PkgConfig::LUMORA_INVENTORY_POPPLER PkgConfig::LUMORA_INVENTORY_ZXING)
