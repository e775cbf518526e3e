// A feature's look (app/features/<feature>/presentation/<feature>_look.h) holds the colours only that
// feature shows. A value that is already a role of the theme is written as that role, so that a change
// of the role moves the feature with it; a number that repeats a role's value would stay behind.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

const QRegularExpression& colourLiteral() {
  static const QRegularExpression rx(R"re(\b0x([0-9A-Fa-f]{8})\b)re");
  return rx;
}

// The role names of app_tokens.h by their value.
QHash<quint32, QString> rolesByValue(const QString& tokens) {
  static const QRegularExpression role(R"re(inline\s+constexpr\s+QRgb\s+(\w+)\s*=\s*0x([0-9A-Fa-f]{8})\s*;)re");
  QHash<quint32, QString> roles;
  for (auto it = role.globalMatch(tokens); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const quint32 value = m.captured(2).toUInt(nullptr, 16);
    if (!roles.contains(value)) roles.insert(value, m.captured(1));
  }
  return roles;
}

// "line n: 0xFF2E7D32 is AppColors::success" for every literal of `look` that repeats a role.
QStringList repeatedRoles(const QHash<quint32, QString>& roles, const QString& look) {
  QStringList found;
  const QStringList lines = look.split(u'\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString code = lines[i].section(QStringLiteral("//"), 0, 0);
    for (auto it = colourLiteral().globalMatch(code); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      const auto role = roles.constFind(m.captured(1).toUInt(nullptr, 16));
      if (role != roles.constEnd())
        found << QStringLiteral("line %1: %2 is AppColors::%3").arg(i + 1).arg(m.captured(0), *role);
    }
  }
  return found;
}

QString readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(FeatureLookRolesTest, ANumberThatRepeatsARoleIsFound) {
  const QHash<quint32, QString> roles = rolesByValue(QStringLiteral(
      "inline constexpr QRgb success = 0xFF2E7D32;\ninline constexpr QRgb danger = 0xFFC62828;\n"));
  const QString look = QStringLiteral(
      "namespace CalendarLook {\n"
      "inline constexpr QRgb holiday = 0xff2e7d32;\n"        // the success green, as a number
      "inline constexpr QRgb exam = AppColors::danger;\n"    // written as the role
      "inline constexpr QRgb birthday = 0xFF6A1B9A;\n"       // the feature's own
      "// 0xFFC62828 in a comment names no colour\n"
      "}\n");
  EXPECT_EQ(repeatedRoles(roles, look), QStringList({"line 2: 0xff2e7d32 is AppColors::success"}));
}

TEST(FeatureLookRolesTest, NoLookRepeatsARoleAsANumber) {
  const QString root = qEnvironmentVariable("LUMORA_TEST_SOURCE_DIR");
  ASSERT_FALSE(root.isEmpty());
  const QHash<quint32, QString> roles = rolesByValue(readFile(root + "/app/core/theme/app_tokens.h"));
  ASSERT_FALSE(roles.isEmpty());
  int looks = 0;
  for (const QString& area : {QStringLiteral("/app/features"), QStringLiteral("/app/shared")}) {
    QDirIterator it(root + area, {"*_look.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      ++looks;
      EXPECT_EQ(repeatedRoles(roles, readFile(path)), QStringList()) << path.toStdString();
    }
  }
  EXPECT_GT(looks, 0);
}

}  // namespace
