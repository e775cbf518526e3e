# The statistics PDF is checked by reading it back with poppler.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LUMORA_DONATION_POPPLER REQUIRED IMPORTED_TARGET poppler-qt6)
target_link_libraries(${target} PRIVATE PkgConfig::LUMORA_DONATION_POPPLER)
# The pages' QR codes are checked by decoding their rendering.
pkg_check_modules(LUMORA_DONATION_ZXING REQUIRED IMPORTED_TARGET zxing)
target_link_libraries(${target} PRIVATE PkgConfig::LUMORA_DONATION_ZXING)
