# The payment report PDF is checked by reading it back with poppler.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LUMORA_RECONCILIATION_POPPLER REQUIRED IMPORTED_TARGET poppler-qt6)
target_link_libraries(${target} PRIVATE PkgConfig::LUMORA_RECONCILIATION_POPPLER)
