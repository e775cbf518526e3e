#pragma once

// Runs `qpdf --check` over a PDF the program wrote: strict readers refuse what it reports (repeated
// dictionary keys, broken cross references), even where lenient viewers still show the file.
#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryFile>

#include <optional>

namespace lumora::test {

// Empty when qpdf passes the file, else qpdf's words; nothing when qpdf is not installed (the caller
// skips, saying so).
inline std::optional<QString> qpdfProblems(const QByteArray& pdf) {
  const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
  if (qpdf.isEmpty()) return std::nullopt;
  QTemporaryFile file;
  if (!file.open() || file.write(pdf) != pdf.size() || !file.flush()) return QStringLiteral("cannot write the PDF");
  QProcess check;
  check.setProcessChannelMode(QProcess::MergedChannels);
  check.start(qpdf, {QStringLiteral("--check"), file.fileName()});
  if (!check.waitForFinished(60000)) return QStringLiteral("qpdf did not finish");
  if (check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0) return QString();
  return QString::fromUtf8(check.readAll());
}

}  // namespace lumora::test

// Checks a PDF with qpdf; the test is skipped, with a message, where qpdf is not installed.
#define LUMORA_EXPECT_QPDF_PASSES(pdf)                                                        \
  do {                                                                                        \
    const std::optional<QString> qpdfSays = ::lumora::test::qpdfProblems(pdf);                \
    if (!qpdfSays) GTEST_SKIP() << "qpdf is not installed (scripts/install-deps.sh adds it)"; \
    EXPECT_EQ(*qpdfSays, QString());                                                          \
  } while (false)
