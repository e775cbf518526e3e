/*
 * Keeps the list of target literals and fills the ":name" segments of a target. The list lives in
 * a function static, so it exists even when the first literal is enlisted during static
 * initialisation.
 */
#include "core/routing/presentation/screen_target.h"

#include <QStringList>
#include <QUrl>

namespace {

std::vector<const char*>& writtenTargets() {
  static std::vector<const char*> targets;
  return targets;
}

}  // namespace

const char* screen_target_detail::enlist(const char* path) {
  writtenTargets().push_back(path);
  return path;
}

const std::vector<const char*>& ScreenTarget::written() {
  return writtenTargets();
}

ScreenTarget ScreenTarget::filled(std::initializer_list<std::pair<QString, QString>> values) const {
  ScreenTarget t = *this;
  QStringList segments = path().split(QLatin1Char('/'));
  for (QString& segment : segments) {
    if (!segment.startsWith(QLatin1Char(':'))) continue;
    for (const auto& [name, value] : values) {
      if (segment.mid(1) == name) segment = QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
  }
  // Only the location changes; path() still returns the declared pattern. An id "a/b" gives
  // "/schools/a%2Fb/edit".
  t.m_filledPath = segments.join(QLatin1Char('/'));
  return t;
}
