// The release build links libapp so that its references to its own data bind inside it (a start
// would otherwise look each of them up through every library loaded before it). That is sound only
// while no library loaded with libapp defines the same data: the other library's code would then use
// its own copy while libapp used libapp's (an inline variable or a function's static of a shared
// header, a template's static member). Typeinfo and vtables may repeat: C++ compares those by name.
// So may the statics of the standard library's, Qt's and the JSON library's templates, which an
// unoptimised build leaves in every library that uses them: they hold constants and caches, and Qt
// finds a type registered twice by its name.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include "support/app_library.h"

namespace {

// Names of the dynamic symbols a library defines, demangled; those of objects only when `dataOnly`.
QSet<QString> definedSymbols(const QString& library, bool dataOnly) {
  return lumora::test::dynamicSymbols(library, {QStringLiteral("-C"), QStringLiteral("--defined-only")},
                                      dataOnly ? QStringView(u"BDGRSVu") : QStringView());
}

bool mayRepeat(const QString& name) {
  // Typeinfo, its name, vtables and VTTs; the libraries' own templates (std::, Qt's Q... and
  // QtPrivate::, nlohmann::); and what the linker and the sanitizer runtime define in every library
  // (_end, __bss_start, __odr_asan_gen_*), which are no program data.
  static const QRegularExpression shared(QStringLiteral(
      "^(typeinfo |vtable |VTT |std::|__gnu_cxx::|nlohmann::|Q[A-Z]|QtPrivate::|QCoro::|_[^Z]|__)"));
  return shared.match(name).hasMatch();
}

TEST(AppLibraryBinding, NoLibraryLoadedWithTheAppDefinesItsData) {
  const QString app = lumora::test::appLibraryPath();
  ASSERT_TRUE(QFile::exists(app)) << app.toStdString();
  ASSERT_FALSE(lumora::test::toolOutput(QStringLiteral("nm"), {QStringLiteral("--version")}).isEmpty())
      << "nm is not installed";

  QSet<QString> own;
  for (const QString& name : definedSymbols(app, true)) {
    if (!mayRepeat(name)) {
      own.insert(name);
    }
  }
  ASSERT_GT(own.size(), 100) << "libapp defines hardly any data: the listing failed";

  // Our own libraries that the dynamic linker loads with libapp, by their resolved paths: only they
  // are built from our headers, so only they can define our code's data (the names of the system's
  // libraries' own templates are left out above).
  const QString buildDir = QDir(qEnvironmentVariable("LUMORA_BUILD_DIR")).canonicalPath() + QLatin1Char('/');
  static const QRegularExpression resolved(QStringLiteral("=>\\s+(/\\S+)"));
  QStringList libraries;
  const QString ldd = lumora::test::lddListing(app);
  for (auto it = resolved.globalMatch(ldd); it.hasNext();) {
    const QString path = QFileInfo(it.next().captured(1)).canonicalFilePath();
    if (path.startsWith(buildDir)) libraries << path;
  }
  ASSERT_FALSE(libraries.isEmpty()) << ldd.toStdString();

  QStringList repeats;
  for (const QString& library : libraries) {
    for (const QString& name : definedSymbols(library, false)) {
      if (own.contains(name)) {
        repeats << QFileInfo(library).fileName() + QStringLiteral(": ") + name;
      }
    }
  }
  EXPECT_TRUE(repeats.isEmpty()) << repeats.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
