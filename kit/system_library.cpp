#include "kit/system_library.h"

#include "kit/crypto_library.h"
#include "kit/sqlite_library.h"
#include "kit/zip_library.h"

#include <QLibrary>
#include <QString>
#include <QtGlobal>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace kit {

namespace {

// A library opened this late would look each of its symbols up through every library the program has
// loaded by then, its own functions included (libcrypto: 5 ms at its first use). Opened with its own
// libraries searched first (RTLD_DEEPBIND), its first use takes 1.5 ms. The sanitizers' runtime refuses
// such a library, so their builds open it as usual; both ways bind alike while none of our libraries
// defines a function these libraries take from another (tests/app/root/start_libraries_test.cpp).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSystemLibrariesBindDeep = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kSystemLibrariesBindDeep = false;
#else
constexpr bool kSystemLibrariesBindDeep = true;
#endif
#else
constexpr bool kSystemLibrariesBindDeep = true;
#endif

}  // namespace

void* systemLibraryFunction(const char* fileName, const char* function) {
  static std::mutex mutex;
  // Never destroyed: what the libraries made (statements, contexts) may outlive every static.
  static auto* opened = new std::map<std::string, std::unique_ptr<QLibrary>>();
  const std::lock_guard lock(mutex);
  std::unique_ptr<QLibrary>& library = (*opened)[fileName];
  if (!library) {
    library = std::make_unique<QLibrary>(QString::fromLatin1(fileName));
    library->setLoadHints(kSystemLibrariesBindDeep ? QLibrary::PreventUnloadHint | QLibrary::DeepBindHint
                                                   : QLibrary::LoadHints(QLibrary::PreventUnloadHint));
  }
  if (!library->isLoaded() && !library->load()) {
    qFatal("The system library %s could not be loaded: %s", fileName, qPrintable(library->errorString()));
  }
  void* address = reinterpret_cast<void*>(library->resolve(function));
  if (!address) qFatal("The system library %s has no function %s", fileName, function);
  return address;
}

// One table's accessor: the library is opened and the table filled on the first call, once.
#define KIT_SYSTEM_LIBRARY_TABLE(Table, accessor, file, FUNCTIONS) \
  const Table& accessor() {                                        \
    static const Table library = [] {                              \
      Table table;                                                 \
      const char* fileName = file;                                 \
      FUNCTIONS(KIT_SYSTEM_FUNCTION_RESOLVE)                       \
      return table;                                                \
    }();                                                           \
    return library;                                                \
  }

KIT_SYSTEM_LIBRARY_TABLE(CryptoLibrary, libcrypto, LUMORA_LIBCRYPTO_FILE, KIT_CRYPTO_FUNCTIONS)
KIT_SYSTEM_LIBRARY_TABLE(SqliteLibrary, libsqlite, LUMORA_LIBSQLITE_FILE, KIT_SQLITE_FUNCTIONS)
KIT_SYSTEM_LIBRARY_TABLE(ZipLibrary, libzip, LUMORA_LIBZIP_FILE, KIT_ZIP_FUNCTIONS)

}  // namespace kit
