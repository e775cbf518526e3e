// libcrypto, libsqlite3 and libzip are opened with their first use (kit/system_library.h), not
// with the program: nothing before the first frame needs them, and binding them took a good part of
// the time before it. The release linker leaves a library out of what the program loads only while
// none of our libraries calls one of its functions directly; such a call would quietly bring it back
// to every start.
#include "kit/crypto_library.h"
#include "kit/sqlite_library.h"
#include "kit/zip_library.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include "support/app_library.h"

namespace {

QStringList ourLibraries() {
  const QDir build(qEnvironmentVariable("LUMORA_BUILD_DIR"));
  return {build.filePath(QStringLiteral("lib/libkit.so")), build.filePath(QStringLiteral("lib/libkit_ui.so")),
          build.filePath(QStringLiteral("lib/libcloud.so")),
          build.filePath(QStringLiteral("lib/libengine.so")), lumora::test::appLibraryPath()};
}

// The names of the dynamic symbols `library` takes from others (`undefined`) or defines.
QSet<QString> dynamicSymbols(const QString& library, bool undefined) {
  return lumora::test::dynamicSymbols(
      library, {undefined ? QStringLiteral("--undefined-only") : QStringLiteral("--defined-only")});
}

QString fileDefining(const void* function) {
  Dl_info info{};
  if (dladdr(function, &info) == 0 || !info.dli_fname) return {};
  return QString::fromLocal8Bit(info.dli_fname);
}

TEST(StartLibraries, OurLibrariesCallTheLibrariesOpenedOnFirstUseOnlyThroughTheirTables) {
  ASSERT_FALSE(lumora::test::toolOutput(QStringLiteral("nm"), {QStringLiteral("--version")}).isEmpty())
      << "nm is not installed";
  // The functions of libsqlite3, of libcrypto (whose API all starts so) and of libzip.
  static const QRegularExpression opened(
      QStringLiteral("^(sqlite3_|EVP_|RAND_|HMAC|PKCS5_|OPENSSL_|CRYPTO_|ERR_|BIO_|BN_|zip_)"));
  for (const QString& library : ourLibraries()) {
    ASSERT_TRUE(QFile::exists(library)) << library.toStdString();
    const QSet<QString> undefined = dynamicSymbols(library, true);
    ASSERT_TRUE(undefined.contains(QStringLiteral("_ZN7QObjectD2Ev")))
        << library.toStdString() << ": no listing";
    QStringList direct;
    for (const QString& name : undefined) {
      if (opened.match(name).hasMatch()) direct << name;
    }
    EXPECT_TRUE(direct.isEmpty()) << library.toStdString() << " calls "
                                  << direct.join(QStringLiteral(", ")).toStdString();
  }
}

// Where no sanitizer runs, kit opens them with their own libraries searched first (RTLD_DEEPBIND, see
// kit/system_library.cpp), which the sanitizers' builds cannot. Both bind alike only while none of our
// libraries defines a function that these libraries take from another: one build would call ours, the
// other not.
TEST(StartLibraries, NoneOfOursDefinesWhatTheLibrariesOpenedOnFirstUseTakeFromOthers) {
  const QStringList opened = {fileDefining(reinterpret_cast<const void*>(kit::libcrypto().EVP_sha256)),
                              fileDefining(reinterpret_cast<const void*>(kit::libsqlite().sqlite3_open_v2)),
                              fileDefining(reinterpret_cast<const void*>(kit::libzip().zip_open))};
  QSet<QString> taken;
  for (const QString& library : opened) {
    ASSERT_FALSE(library.isEmpty());
    const QSet<QString> names = dynamicSymbols(library, true);
    ASSERT_TRUE(names.contains(QStringLiteral("malloc"))) << library.toStdString() << ": no listing";
    taken.unite(names);
  }
  QStringList ours = ourLibraries();
  ours << QDir(qEnvironmentVariable("LUMORA_BUILD_DIR")).filePath(QStringLiteral("bin/tessaro_3"));
  for (const QString& library : ours) {
    ASSERT_TRUE(QFile::exists(library)) << library.toStdString();
    const QSet<QString> names = dynamicSymbols(library, false);
    QStringList defined;
    for (const QString& name : names& taken) {
      // The sanitizers' runtime, linked into the program in their builds, defines the C library's
      // functions it intercepts beside an __interceptor_ copy of each: it is not ours.
      if (!names.contains(QStringLiteral("__interceptor_") + name)) defined << name;
    }
    EXPECT_TRUE(defined.isEmpty()) << library.toStdString() << " defines "
                                   << defined.join(QStringLiteral(", ")).toStdString();
  }
}

}  // namespace
