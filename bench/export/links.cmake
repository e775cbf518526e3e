# The benchmark writes its workbook with the tests' ZIP builder (header-only, over libzip).
find_package(PkgConfig REQUIRED)
pkg_check_modules(LUMORA_BENCH_LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
target_link_libraries(${target} PRIVATE PkgConfig::LUMORA_BENCH_LIBZIP)
