// libcrypto, libsqlite3 and libzip are opened with their first use (kit/system_library.h), not
// with the program: nothing before the first frame needs them, and binding them took a good part of
// the time before it. The release linker leaves a library out of what the program loads only while
// none of our libraries calls one of its functions directly; such a call would quietly bring it back
// to every start.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include "support/app_library.h"

namespace {

TEST(StartLibraries, OurLibrariesCallTheLibrariesOpenedOnFirstUseOnlyThroughTheirTables) {
  ASSERT_FALSE(lumora::test::toolOutput(QStringLiteral("nm"), {QStringLiteral("--version")}).isEmpty())
      << "nm is not installed";
  const QDir build(qEnvironmentVariable("LUMORA_BUILD_DIR"));
  const QStringList libraries = {
      build.filePath(QStringLiteral("lib/libkit.so")), build.filePath(QStringLiteral("lib/libkit_ui.so")),
      build.filePath(QStringLiteral("lib/libcloud.so")), build.filePath(QStringLiteral("lib/libengine.so")),
      lumora::test::appLibraryPath()};
  // The functions of libsqlite3, of libcrypto (whose API all starts so) and of libzip.
  static const QRegularExpression opened(
      QStringLiteral("^(sqlite3_|EVP_|RAND_|HMAC|PKCS5_|OPENSSL_|CRYPTO_|ERR_|BIO_|BN_|zip_)"));
  for (const QString& library : libraries) {
    ASSERT_TRUE(QFile::exists(library)) << library.toStdString();
    const QString undefined = lumora::test::toolOutput(
        QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--undefined-only"), library});
    ASSERT_TRUE(undefined.contains(QStringLiteral("_ZN7QObject"))) << library.toStdString() << ": no listing";
    QStringList direct;
    for (const QString& line : undefined.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      const QString name = line.simplified().section(QLatin1Char(' '), -1).section(QLatin1Char('@'), 0, 0);
      if (opened.match(name).hasMatch()) direct << name;
    }
    EXPECT_TRUE(direct.isEmpty()) << library.toStdString() << " calls "
                                  << direct.join(QStringLiteral(", ")).toStdString();
  }
}

}  // namespace
