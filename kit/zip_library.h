// The functions of libzip that we call, from the library opened on first use (kit/system_library.h):
// kit::libzip().zip_open(...). libzip brings libcrypto and libbz2 with it.
#pragma once

#include "kit/system_library.h"

#include <zip.h>

// clang-format off
#define KIT_ZIP_FUNCTIONS(X)                                                                       \
  X(zip_close) X(zip_discard) X(zip_error_code_zip) X(zip_error_fini) X(zip_error_init)            \
  X(zip_error_init_with_code) X(zip_error_strerror) X(zip_fclose) X(zip_file_add)                  \
  X(zip_file_get_error) X(zip_file_get_external_attributes) X(zip_fopen_index) X(zip_fread)        \
  X(zip_get_error) X(zip_get_name) X(zip_get_num_entries) X(zip_open) X(zip_open_from_source)      \
  X(zip_source_buffer) X(zip_source_buffer_create) X(zip_source_close) X(zip_source_error)         \
  X(zip_source_free) X(zip_source_keep) X(zip_source_open) X(zip_source_read)                      \
  X(zip_source_stat) X(zip_stat_index) X(zip_stat_init) X(zip_strerror)
// clang-format on

namespace kit {

struct ZipLibrary {
  KIT_ZIP_FUNCTIONS(KIT_SYSTEM_FUNCTION_MEMBER)
};

const ZipLibrary& libzip();

}  // namespace kit
