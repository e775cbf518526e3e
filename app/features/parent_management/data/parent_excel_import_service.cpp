/*
 * Brings both file formats to one grid and from there treats them alike. The grid's first line is
 * matched against the known headings, which gives a column for each field found, and the lines
 * below become ParentImportRow values in _buildResult. Nothing is judged here: a bad mobile or an
 * unknown relation passes through as text and is left to the validator.
 */
#include "features/parent_management/data/parent_excel_import_service.h"

ParentImportResult ParentExcelImportService::parseBytes(const QByteArray& bytes, const QString& fileName) const {
  if (ImportSheet::hasExtension(fileName, u".csv")) return _parseCsv(bytes, fileName);
  return _parseExcel(bytes, fileName);
}

ParentImportResult ParentExcelImportService::_parseExcel(const QByteArray& bytes, const QString& fileName) {
  const std::optional<ImportSheet::Grid> grid = ImportSheet::readWorkbook(bytes);
  // A workbook that yields no grid gives a result with the file name and no rows, the same as an
  // empty grid does in _buildResult.
  if (!grid) return ParentImportResult::parsed({}, fileName);
  return _buildResult(*grid, fileName);
}

ParentImportResult ParentExcelImportService::_parseCsv(const QByteArray& bytes, const QString& fileName) {
  return _buildResult(ImportSheet::readCsv(bytes), fileName);
}

QHash<QString, int> ParentExcelImportService::_mapColumns(const QStringList& header) {
  // The left-hand names are the keys _buildResult asks for, the right-hand ones the headings
  // accepted for them. A new column needs an entry here and a line there with the same key.
  return ImportSheet::mapColumns(header, {
                                             {"name", {u"parent name", u"name"}},
                                             {"mobile", {u"mobile number", u"mobile", u"phone"}},
                                             {"relation", {u"relation"}},
                                             {"admission", {u"student admission", u"admission number", u"admission"}},
                                             {"roll", {u"student roll", u"roll number"}},
                                             {"studentId", {u"student id"}},
                                             {"email", {u"email"}},
                                             {"address", {u"address"}},
                                             {"occupation", {u"occupation"}},
                                             {"altMobile", {u"alternate mobile", u"alt mobile"}},
                                         });
}

ParentImportResult ParentExcelImportService::_buildResult(const ImportSheet::Grid& grid, const QString& fileName) {
  // Must come before grid.front(), which an empty list doesn't have.
  if (grid.isEmpty()) return ParentImportResult::parsed({}, fileName);
  const QHash<QString, int> columns = _mapColumns(grid.front());
  QList<ParentImportRow> rows;
  ImportSheet::eachRow(grid, columns, [&rows](int rowIndex, const ImportSheet::Line& line) {
    ParentImportRow row;
    // The index comes from eachRow and isn't counted here, so it stays right even if `rows` and
    // the grid differ in length.
    row.rowIndex = rowIndex;
    row.parentName = line.text(QStringLiteral("name"));
    row.mobile = line.text(QStringLiteral("mobile"));
    row.relation = line.text(QStringLiteral("relation"));
    row.studentAdmissionNumber = line.text(QStringLiteral("admission"));
    // From here on the fields may be none, which lets later checks tell a value not given from one
    // that is wrong; the four above are plain text.
    row.email = line.optional(QStringLiteral("email"));
    row.address = line.optional(QStringLiteral("address"));
    row.occupation = line.optional(QStringLiteral("occupation"));
    row.alternateMobile = line.optional(QStringLiteral("altMobile"));
    row.studentRollNumber = line.optional(QStringLiteral("roll"));
    row.studentIdCode = line.optional(QStringLiteral("studentId"));
    rows << row;
  });
  return ParentImportResult::parsed(std::move(rows), fileName);
}

const kit::Provider<ParentExcelImportService> parentExcelImportServiceProvider{
    "parentExcelImportServiceProvider", [](kit::Ref&) { return std::make_shared<ParentExcelImportService>(); }};
