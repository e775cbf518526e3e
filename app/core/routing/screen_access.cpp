/*
 * Answers which access rule and which permission apply to a path, from rows the registered source
 * supplies. The index is built on first use and kept, so setSource must come before any lookup.
 * Callers pass a path already stripped of query and fragment, since matching compares plain
 * segments.
 */
#include "core/routing/screen_access.h"

#include <QHash>
#include <QStringList>

namespace {

ScreenAccessTable::Source& source() {
  static ScreenAccessTable::Source s = nullptr;
  return s;
}

struct Index {
  std::vector<ScreenAccessRow> rows;
  QHash<QString, qsizetype> literal;  // path -> row
  std::vector<qsizetype> patterns;    // rows with a ":" segment, in declaration order
};

const Index& index() {
  static const Index built = [] {
    Index i;
    if (source()) i.rows = source()();
    for (qsizetype n = 0; n < static_cast<qsizetype>(i.rows.size()); ++n) {
      const QString& path = i.rows[n].path;
      if (path.contains(QLatin1String("/:"))) {
        i.patterns.push_back(n);
      } else if (!i.literal.contains(path)) {
        // When a literal path is declared twice, the first row wins.
        i.literal.insert(path, n);
      }
    }
    return i;
  }();
  return built;
}

}  // namespace

void ScreenAccessTable::setSource(Source s) {
  source() = s;
}

const std::vector<ScreenAccessRow>& ScreenAccessTable::rows() {
  return index().rows;
}

const ScreenAccess* ScreenAccessTable::find(const QString& path) {
  const Index& i = index();
  const auto hit = i.literal.constFind(path);
  if (hit != i.literal.cend()) return &i.rows[*hit].access;
  // Patterns are tried only after the literal lookup fails, so "/schools/add" is never taken for
  // "/schools/:id"; among patterns the first declared match wins.
  for (qsizetype n : i.patterns) {
    if (matches(i.rows[n].path, path)) return &i.rows[n].access;
  }
  return nullptr;
}

QString ScreenAccessTable::permissionFor(const QString& path) {
  const ScreenAccessRow* best = nullptr;
  for (const ScreenAccessRow& row : rows()) {
    if (row.access.permission.isEmpty() || !path.startsWith(row.path)) continue;
    // The longest prefix wins: with permissions on "/fees" and "/fees/reports", "/fees/reports/x"
    // takes the second.
    if (!best || row.path.size() > best->path.size()) best = &row;
  }
  return best ? best->access.permission : QString();
}

bool ScreenAccessTable::matches(const QString& pattern, const QString& path) {
  // Empty parts are kept, so "/a/" is not "/a" and "//a" matches nothing.
  const QStringList want = pattern.split(QLatin1Char('/'));
  const QStringList got = path.split(QLatin1Char('/'));
  if (want.size() != got.size()) return false;
  for (qsizetype n = 0; n < want.size(); ++n) {
    if (want[n].startsWith(QLatin1Char(':'))) {
      // A ":" segment accepts any text but an empty one.
      if (got[n].isEmpty()) return false;
    } else if (want[n] != got[n]) {
      return false;
    }
  }
  return true;
}
