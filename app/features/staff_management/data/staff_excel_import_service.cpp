/*
 * Parses the bytes of a picked file in three steps: the file name chooses the CSV or the workbook
 * reader, the first grid line becomes a map from field key to column, and the data lines are
 * copied into rows through that map. The field keys tie the last two steps together: both spell
 * them as string literals, so a key renamed in one place only would no longer be found in the
 * other. Required fields, dates and duplicates are not checked here, and nothing is kept between
 * calls.
 */
#include "features/staff_management/data/staff_excel_import_service.h"

#include <cmath>

namespace {

// The salary cell without its thousands separators, as a number; none when it is no finite number.
std::optional<double> staffImportSalary(QString cell) {
  cell.remove(u',');
  if (cell.isEmpty()) return std::nullopt;
  bool ok = false;
  const double value = cell.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

StaffImportResult StaffExcelImportService::parseBytes(const QByteArray& bytes, const QString& fileName,
                                                      PersonnelImportKind kind) {
  if (ImportSheet::hasExtension(fileName, u".csv")) return _parseCsv(bytes, fileName, kind);
  return _parseExcel(bytes, fileName, kind);
}

StaffImportResult StaffExcelImportService::_parseExcel(const QByteArray& bytes, const QString& fileName,
                                                       PersonnelImportKind kind) {
  const std::optional<ImportSheet::Grid> grid = ImportSheet::readWorkbook(bytes);
  // No grid gives a result without rows, not an error, still with the file name and kind.
  if (!grid) return StaffImportResult::parsed({}, fileName, kind);
  return _buildResult(*grid, fileName, kind);
}

StaffImportResult StaffExcelImportService::_parseCsv(const QByteArray& bytes, const QString& fileName,
                                                     PersonnelImportKind kind) {
  return _buildResult(ImportSheet::readCsv(bytes), fileName, kind);
}

QHash<QString, int> StaffExcelImportService::_mapColumns(const QStringList& header, PersonnelImportKind kind) {
  // One list serves both kinds, with "teacher name" and "staff name" as spellings of one field.
  // Designation and salary are looked up for teachers too.
  QHash<QString, int> columns = ImportSheet::mapColumns(
      header, {
                  {"name", {u"teacher name", u"staff name", u"name"}},
                  {"employeeId", {u"employee id", u"employee_id", u"emp id"}},
                  {"mobile", {u"mobile number", u"mobile", u"phone"}},
                  {"email", {u"email"}},
                  {"gender", {u"gender"}},
                  {"dob", {u"date of birth", u"dob"}},
                  {"qualification", {u"qualification"}},
                  {"joining", {u"joining date", u"joining"}},
                  {"aadhaar", {u"aadhaar"}},
                  {"address", {u"address"}},
                  {"experience", {u"experience"}},
                  {"blood", {u"blood group"}},
                  {"photo", {u"photo url", u"photo"}},
                  {"emergency", {u"emergency contact", u"emergency"}},
                  {"designation", {u"designation"}},
                  {"salary", {u"salary"}},
              });
  if (kind == PersonnelImportKind::teacher) {
    // Merges the teacher-only entries into the map. QHash::insert would overwrite equal keys, but
    // the two key sets share none.
    columns.insert(ImportSheet::mapColumns(header, {
                                                       {"subject", {u"subject"}},
                                                       {"classTeacher", {u"class teacher of", u"class teacher"}},
                                                   }));
  }
  return columns;
}

StaffImportResult StaffExcelImportService::_buildResult(const ImportSheet::Grid& grid, const QString& fileName,
                                                        PersonnelImportKind kind) {
  // front() needs at least one line, so an empty grid has to leave here.
  if (grid.isEmpty()) return StaffImportResult::parsed({}, fileName, kind);
  const QHash<QString, int> columns = _mapColumns(grid.front(), kind);
  QList<StaffImportRow> rows;
  ImportSheet::eachRow(grid, columns, [&rows, kind](int rowIndex, const ImportSheet::Line& line) {
    StaffImportRow row;
    // The import page finds a row to edit or remove by this number, not by its place in the list.
    row.rowIndex = rowIndex;
    row.kind = kind;
    row.name = line.text(QStringLiteral("name"));
    row.employeeId = line.text(QStringLiteral("employeeId"));
    row.mobile = line.text(QStringLiteral("mobile"));
    row.email = line.optional(QStringLiteral("email"));
    row.gender = line.optional(QStringLiteral("gender"));
    row.dateOfBirth = line.optional(QStringLiteral("dob"));
    row.qualification = line.optional(QStringLiteral("qualification"));
    // Staff maps have no subject or class-teacher column, so both stay none.
    row.subject = line.optional(QStringLiteral("subject"));
    row.designation = line.optional(QStringLiteral("designation"));
    row.joiningDate = line.optional(QStringLiteral("joining"));
    row.aadhaar = line.optional(QStringLiteral("aadhaar"));
    row.address = line.optional(QStringLiteral("address"));
    row.experience = line.optional(QStringLiteral("experience"));
    row.bloodGroup = line.optional(QStringLiteral("blood"));
    row.photoUrl = line.optional(QStringLiteral("photo"));
    row.classTeacherOf = line.optional(QStringLiteral("classTeacher"));
    row.emergencyContact = line.optional(QStringLiteral("emergency"));
    // Read as text so that the separators can be stripped; an empty cell leaves the salary none
    // and the row is still added.
    row.salary = staffImportSalary(line.text(QStringLiteral("salary")));
    rows << row;
  });
  return StaffImportResult::parsed(std::move(rows), fileName, kind);
}
