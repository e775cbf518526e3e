// The application library of the build under test, and what the dynamic linker loads with it.
#pragma once

#include <QDir>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace lumora::test {

inline QString appLibraryPath() {
  return QDir(qEnvironmentVariable("LUMORA_BUILD_DIR")).filePath(QStringLiteral("bin/data/libapp.so"));
}

// What a tool (ldd, nm) prints for `arguments` ("" when it is missing or fails).
inline QString toolOutput(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
  return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// ldd's listing of a library: each library loaded with it and where it was found ("" when ldd fails).
inline QString lddListing(const QString& library) {
  return toolOutput(QStringLiteral("ldd"), {library});
}

// The names (without their version) of the dynamic symbols nm lists for `library` with `nmOptions`
// ("--defined-only", "--undefined-only", "-C"); with `types`, only the symbols of those nm type letters.
// Each line is "<address> <type> <name>", or "<type> <name>" for an undefined one. Read through views:
// splitting every line of the sanitizer build's hundred thousand symbols took seconds.
inline QSet<QString> dynamicSymbols(const QString& library, const QStringList& nmOptions,
                                    QStringView types = {}) {
  const QString listing =
      toolOutput(QStringLiteral("nm"), QStringList{QStringLiteral("-D")} + nmOptions + QStringList{library});
  QSet<QString> names;
  for (QStringView line : QStringView(listing).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    line = line.trimmed();
    const qsizetype typeAt =
        line.size() > 1 && line.at(1) == QLatin1Char(' ') ? 0 : line.indexOf(QLatin1Char(' ')) + 1;
    if (typeAt < 0 || typeAt + 2 >= line.size()) continue;
    if (!types.isEmpty() && !types.contains(line.at(typeAt))) continue;
    QStringView name = line.mid(typeAt + 2).trimmed();
    if (const qsizetype version = name.indexOf(QLatin1Char('@')); version >= 0) name = name.left(version);
    names.insert(name.toString());
  }
  return names;
}

}  // namespace lumora::test
