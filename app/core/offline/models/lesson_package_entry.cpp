/*
 * Turns rows of the lesson package table into typed entries and maps the download status to and
 * from its stored code. The small readers at the top each enforce one column type and throw with
 * the column's name, and fromMap strings them together, so a bad row stops at the first column
 * that breaks a rule. Status codes and completed_at are more forgiving: an unknown code or an
 * unreadable completion time does not reject the row.
 */
#include "core/offline/models/lesson_package_entry.h"

#include "core/offline/models/stored_code.h"

#include <stdexcept>
#include <string>

namespace {

// These texts lie in stored rows: after a change to one, rows written with the old text would
// decode as pending.
constexpr std::array<stored_code::Table<LessonPackageStatus>, 5> kLessonPackageStatusCodes{{
    {LessonPackageStatus::pending, "pending"},
    {LessonPackageStatus::downloading, "downloading"},
    {LessonPackageStatus::paused, "paused"},
    {LessonPackageStatus::completed, "completed"},
    {LessonPackageStatus::failed, "failed"},
}};

// A column missing from the map gives an invalid QVariant and an SQL null may give a null one;
// both count as no value.
bool packageValueAbsent(const QVariant& v) {
  return !v.isValid() || v.isNull();
}

// Being noreturn lets it end a branch of a function that must return a value, as in the default
// case of packageWholeOrNone.
[[noreturn]] void badPackageColumn(const char* column, const char* expected) {
  throw std::invalid_argument(std::string(column) + " is not " + expected);
}

QString packageText(const QVariantMap& row, const char* column) {
  const QVariant v = row.value(QLatin1String(column));
  if (packageValueAbsent(v) || v.typeId() != QMetaType::QString) badPackageColumn(column, "a text");
  return v.toString();
}

std::optional<QString> packageTextOrNone(const QVariantMap& row, const char* column) {
  const QVariant v = row.value(QLatin1String(column));
  if (packageValueAbsent(v)) return std::nullopt;
  if (v.typeId() != QMetaType::QString) badPackageColumn(column, "a text or null");
  return v.toString();
}

// SQLite gives whole numbers as 64-bit integers; a real or a text is not one.
std::optional<qint64> packageWholeOrNone(const QVariantMap& row, const char* column) {
  const QVariant v = row.value(QLatin1String(column));
  if (packageValueAbsent(v)) return std::nullopt;
  // The type is checked rather than converted, because QVariant would turn the text "12" into 12
  // without complaint; here such a text throws.
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      return v.toLongLong();
    default:
      badPackageColumn(column, "a whole number or null");
  }
}

// A missing or non-text value already throws in packageText, so the message below, which quotes
// the text, is reached only for a text that does not parse.
kit::LocalDateTime packageTime(const QVariantMap& row, const char* column) {
  const QString text = packageText(row, column);
  const std::optional<kit::LocalDateTime> at = kit::LocalDateTime::parseLenient(text);
  if (!at) throw std::invalid_argument(std::string(column) + " is not a date-time: \"" + text.toStdString() + "\"");
  return *at;
}

}  // namespace

QString lessonPackageCode(LessonPackageStatus status) {
  return stored_code::encode(kLessonPackageStatusCodes, status);
}

LessonPackageStatus lessonPackageStatusFromCode(const QVariant& code) {
  return stored_code::decode(kLessonPackageStatusCodes, code, LessonPackageStatus::pending);
}

const QStringList& LessonPackageEntry::columns() {
  static const QStringList names{
      QStringLiteral("id"),           QStringLiteral("school_id"),        QStringLiteral("package_id"),
      QStringLiteral("title"),        QStringLiteral("url"),              QStringLiteral("local_path"),
      QStringLiteral("total_bytes"),  QStringLiteral("downloaded_bytes"), QStringLiteral("status"),
      QStringLiteral("retry_count"),  QStringLiteral("last_error"),       QStringLiteral("created_at"),
      QStringLiteral("updated_at"),   QStringLiteral("completed_at")};
  return names;
}

LessonPackageEntry LessonPackageEntry::fromMap(const QVariantMap& row) {
  LessonPackageEntry e;
  e.id = packageText(row, "id");
  e.schoolId = packageText(row, "school_id");
  e.packageId = packageText(row, "package_id");
  e.title = packageTextOrNone(row, "title");
  e.url = packageText(row, "url");
  e.localPath = packageText(row, "local_path");
  // Null reads as 0 here and in the other two counts, so an unknown total cannot be told from a
  // total of zero afterwards.
  e.totalBytes = packageWholeOrNone(row, "total_bytes").value_or(0);
  e.downloadedBytes = packageWholeOrNone(row, "downloaded_bytes").value_or(0);
  const QVariant status = row.value(QStringLiteral("status"));
  // Checked before decoding, since the decoder converts what it gets to text and would take a
  // number for an unknown code, giving pending without an error.
  if (!packageValueAbsent(status) && status.typeId() != QMetaType::QString) badPackageColumn("status", "a text or null");
  e.status = lessonPackageStatusFromCode(status);
  e.retryCount = static_cast<int>(packageWholeOrNone(row, "retry_count").value_or(0));
  e.lastError = packageTextOrNone(row, "last_error");
  e.createdAt = packageTime(row, "created_at");
  e.updatedAt = packageTime(row, "updated_at");
  const QVariant completed = row.value(QStringLiteral("completed_at"));
  // The type is not checked here: whatever is present is converted to text, and when that does not
  // parse completedAt stays empty.
  if (!packageValueAbsent(completed)) e.completedAt = kit::LocalDateTime::parseLenient(completed.toString());
  return e;
}
