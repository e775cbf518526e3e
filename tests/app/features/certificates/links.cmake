# The certificates are checked as PDFs read back with poppler.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LUMORA_POPPLER_QT6 REQUIRED IMPORTED_TARGET poppler-qt6)
target_link_libraries(${target} PRIVATE PkgConfig::LUMORA_POPPLER_QT6)
