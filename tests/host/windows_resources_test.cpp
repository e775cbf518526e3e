// The Windows program's version resource and manifest, as the build makes them from the project's
// version: the values Windows shows in the file's properties and the rights and scaling it starts with.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QXmlStreamReader>

namespace {

// A file that cannot be opened reads as empty; the tests notice through the isEmpty check, the
// failed match or the XML reader's error.
QString readText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

TEST(WindowsResources, TheVersionResourceCarriesTheReleaseVersionAndNames) {
  const QString script = readText(QStringLiteral(LUMORA_HOST_RESOURCE_SCRIPT));
  ASSERT_FALSE(script.isEmpty()) << LUMORA_HOST_RESOURCE_SCRIPT;
  EXPECT_FALSE(script.contains(u'@')) << "every value filled in";
  // The numeric fields take four numbers with commas, so 3.0.4+6 turns into 3,0,4,6, while the
  // strings keep the plus. 040904e4 joins language 0409 and code page 04e4, which is 1252, and has
  // to agree with the Translation pair.
  for (const char* line : {"FILEVERSION 3,0,4,6", "PRODUCTVERSION 3,0,4,6", "FILETYPE VFT_APP",
                           "VALUE \"FileVersion\", \"3.0.4+6\"", "VALUE \"ProductVersion\", \"3.0.4+6\"",
                           "VALUE \"FileDescription\", \"Lumora\"", "VALUE \"ProductName\", \"Lumora\"",
                           "VALUE \"InternalName\", \"tessaro_3\"", "VALUE \"OriginalFilename\", \"tessaro_3.exe\"",
                           "BLOCK \"040904e4\"", "VALUE \"Translation\", 0x409, 1252"}) {
    EXPECT_TRUE(script.contains(QString::fromUtf8(line))) << line;
  }
}

TEST(WindowsResources, TheManifestAsksForTheInvokersRightsAndPerMonitorScaling) {
  const QString script = readText(QStringLiteral(LUMORA_HOST_RESOURCE_SCRIPT));
  // MultilineOption lets ^ and $ match at each line of the script; the group captures the
  // manifest's path.
  const QRegularExpressionMatch manifestLine =
      QRegularExpression(QStringLiteral("^1 24 \"([^\"]+)\"$"), QRegularExpression::MultilineOption).match(script);
  ASSERT_TRUE(manifestLine.hasMatch()) << "the manifest is resource 1 of type RT_MANIFEST";
  QXmlStreamReader xml(readText(manifestLine.captured(1)));
  QString level, uiAccess, dpi, os;
  // A parse error also ends this loop, hence the hasError check after it; an unreadable manifest
  // shows there too.
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    // The name comes without a namespace prefix. It views the reader's own data, so it must not be
    // used once the reader has moved on, as readElementText makes it do.
    const QStringView name = xml.name();
    if (name == u"requestedExecutionLevel") {
      level = xml.attributes().value(QStringLiteral("level")).toString();
      uiAccess = xml.attributes().value(QStringLiteral("uiAccess")).toString();
    } else if (name == u"dpiAwareness") {
      dpi = xml.readElementText();
    } else if (name == u"supportedOS") {
      os = xml.attributes().value(QStringLiteral("Id")).toString();
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(level, "asInvoker");
  EXPECT_EQ(uiAccess, "false");
  EXPECT_EQ(dpi, "PerMonitorV2");
  EXPECT_EQ(os, "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}");
}

}  // namespace
