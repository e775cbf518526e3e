// The functions of libsqlite3 that we call, from the library opened on first use
// (kit/system_library.h): kit::libsqlite().sqlite3_step(...).
#pragma once

#include "kit/system_library.h"

#include <sqlite3.h>

// clang-format off
#define KIT_SQLITE_FUNCTIONS(X)                                                                    \
  X(sqlite3_bind_blob64) X(sqlite3_bind_double) X(sqlite3_bind_int64) X(sqlite3_bind_null)         \
  X(sqlite3_bind_parameter_index) X(sqlite3_bind_text64) X(sqlite3_busy_timeout)                   \
  X(sqlite3_changes) X(sqlite3_clear_bindings) X(sqlite3_close_v2) X(sqlite3_column_blob)          \
  X(sqlite3_column_bytes) X(sqlite3_column_count) X(sqlite3_column_double)                         \
  X(sqlite3_column_int64) X(sqlite3_column_name) X(sqlite3_column_text) X(sqlite3_column_type)     \
  X(sqlite3_db_mutex) X(sqlite3_mutex_enter) X(sqlite3_mutex_leave)                                \
  X(sqlite3_errmsg) X(sqlite3_errstr) X(sqlite3_exec) X(sqlite3_extended_result_codes)             \
  X(sqlite3_finalize) X(sqlite3_free) X(sqlite3_last_insert_rowid) X(sqlite3_open_v2)              \
  X(sqlite3_prepare_v2) X(sqlite3_reset) X(sqlite3_step) X(sqlite3_column_value)                 \
  X(sqlite3_value_type) X(sqlite3_value_text) X(sqlite3_value_bytes) X(sqlite3_value_int64)       \
  X(sqlite3_value_double) X(sqlite3_value_blob)
// clang-format on

namespace kit {

// A function can be called through this table only when KIT_SQLITE_FUNCTIONS names it. All members
// are filled together, so one name the library lacks ends the program when the table is first
// asked for, even if that function would not be called.
struct SqliteLibrary {
  // X(sqlite3_step) becomes a member sqlite3_step of type decltype(&::sqlite3_step), so each
  // signature follows sqlite3.h.
  KIT_SQLITE_FUNCTIONS(KIT_SYSTEM_FUNCTION_MEMBER)
};

// Returns the same table on each call; a function-local static fills it, so threads that ask at
// once wait for one loading.
const SqliteLibrary& libsqlite();

}  // namespace kit
