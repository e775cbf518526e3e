# Extra libraries of the app's services: PDF writing (cairo + pango over our own fontconfig set of
# faces), spreadsheets (libxlsxwriter to write, libzip to read) and QR codes.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LUMORA_CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(LUMORA_PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo pangoft2)
pkg_check_modules(LUMORA_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig freetype2)
pkg_check_modules(LUMORA_XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
pkg_check_modules(LUMORA_LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(LUMORA_QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
# PDFs, QR codes and spreadsheets are written by the documents module (app/CMakeLists.txt); the app
# itself keeps fontconfig and FreeType, which load with Qt anyway, for the PDF faces.
target_link_libraries(app_platform PUBLIC
  PkgConfig::LUMORA_FONTCONFIG
  PkgConfig::LUMORA_LIBZIP)
