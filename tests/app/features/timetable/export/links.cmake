# The timetable's PDFs are checked by reading them back with poppler.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LUMORA_TIMETABLE_POPPLER REQUIRED IMPORTED_TARGET poppler-qt6)
target_link_libraries(${target} PRIVATE PkgConfig::LUMORA_TIMETABLE_POPPLER)
