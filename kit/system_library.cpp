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

void* systemLibraryFunction(const char* fileName, const char* function) {
  static std::mutex mutex;
  // Never destroyed: what the libraries made (statements, contexts) may outlive every static.
  static auto* opened = new std::map<std::string, std::unique_ptr<QLibrary>>();
  const std::lock_guard lock(mutex);
  std::unique_ptr<QLibrary>& library = (*opened)[fileName];
  if (!library) {
    library = std::make_unique<QLibrary>(QString::fromLatin1(fileName));
    library->setLoadHints(QLibrary::PreventUnloadHint);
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
