# The reader tests build their own packages with libzip.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LUMORA_TEST_LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_link_libraries(${target} PRIVATE PkgConfig::LUMORA_TEST_LIBZIP)
