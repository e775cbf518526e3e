/*
 * Reads a picked file into a grid and turns its lines into student rows. The file name chooses the
 * reader, or the content does when the name tells nothing; both readers deliver the same kind of
 * grid, so the row building does not know where it came from. The first line of the grid is
 * matched against known headings, and the resulting key-to-column map is used to pick the cells of
 * each later line. Defaults and fallbacks are filled in while a row is built. The methods are
 * static and share no state.
 */
#include "features/student_management/data/student_excel_import_service.h"

StudentImportResult StudentExcelImportService::parseBytes(const QByteArray& bytes, const QString& fileName) {
  if (ImportSheet::hasExtension(fileName, u".csv")) return _parseCsv(bytes, fileName);
  if (ImportSheet::hasExtension(fileName, u".xlsx") || ImportSheet::hasExtension(fileName, u".xls"))
    return _parseExcel(bytes, fileName);
  // A name that says nothing: a workbook when the bytes open as one with a sheet, CSV otherwise.
  std::optional<ImportSheet::Grid> grid;
  // Only ImportFileError leads on to CSV; another exception passes through to the caller.
  try {
    grid = ImportSheet::readWorkbook(bytes);
  } catch (const ImportFileError&) {
    // Read as CSV below.
  }
  // Empty for either of two reasons: the bytes did not open as a workbook, or the workbook gave no
  // grid.
  if (!grid) return _parseCsv(bytes, fileName);
  return _buildResult(*grid, fileName);
}

// A file named as a workbook does not fall back to CSV: bytes that cannot be read throw out of
// readWorkbook, and a workbook without a grid gives a result without rows.
StudentImportResult StudentExcelImportService::_parseExcel(const QByteArray& bytes, const QString& fileName) {
  const std::optional<ImportSheet::Grid> grid = ImportSheet::readWorkbook(bytes);
  if (!grid) return StudentImportResult::parsed({}, fileName);
  return _buildResult(*grid, fileName);
}

StudentImportResult StudentExcelImportService::_parseCsv(const QByteArray& bytes, const QString& fileName) {
  return _buildResult(ImportSheet::readCsv(bytes), fileName);
}

// The keys on the left are the ones _buildResult asks each line for, so a key must be changed in
// both places. The lists on the right are the accepted headings, with the Latin ones in lower
// case.
QHash<QString, int> StudentExcelImportService::_mapColumns(const QStringList& header) {
  return ImportSheet::mapColumns(
      header,
      {
          {"name", {u"student name", u"name", u"student_name", u"studentname", u"नाम", u"छात्र का नाम"}},
          {"father", {u"father's name", u"father name", u"father_name", u"fathername", u"पिता का नाम"}},
          {"mother", {u"mother's name", u"mother name", u"mother_name", u"mothername", u"माता का नाम"}},
          {"gender", {u"gender", u"लिंग"}},
          {"dob", {u"date of birth", u"dateofbirth", u"dob", u"birth date", u"जन्म तिथि"}},
          {"mobile", {u"mobile number", u"mobile", u"student mobile", u"phone", u"मोबाइल"}},
          {"parentMobile", {u"parent mobile number", u"parent mobile", u"parent_mobile", u"parent phone"}},
          {"class", {u"class", u"class name", u"class_name", u"classname", u"कक्षा"}},
          {"section", {u"section", u"sec", u"अनुभाग"}},
          {"roll", {u"roll number", u"roll_number", u"roll", u"rollno", u"roll no"}},
          {"admission", {u"admission number", u"admission_number", u"admission", u"adm no"}},
          {"photoUrl", {u"student photo url", u"photo url", u"photo_url", u"photo"}},
          {"aadhaar", {u"aadhaar number", u"aadhaar", u"aadhar"}},
          {"address", {u"address", u"पता"}},
          {"bloodGroup", {u"blood group", u"blood_group"}},
          {"email", {u"email", u"email id"}},
          {"category", {u"category", u"श्रेणी"}},
          {"religion", {u"religion", u"धर्म"}},
          {"previousSchool", {u"previous school", u"previous_school"}},
          {"transport", {u"transport required", u"transport"}},
          {"hostel", {u"hostel required", u"hostel"}},
          {"parent", {u"parent name", u"parent_name", u"parentname"}},
      });
}

// The whole cell must match a listed word, whatever its case: "YES" and "Ha" are true, while "yes
// please", "x" and an empty cell are false.
bool StudentExcelImportService::_parseBool(const QString& cell) {
  const QString value = cell.toLower();
  for (const char16_t* yes : {u"yes", u"y", u"true", u"1", u"हाँ", u"ha"}) {
    if (value == QStringView(yes)) return true;
  }
  return false;
}

// Reduces a class to its first run of digits: "Class 10-B" and "10th" both become "Class_10", and
// "5 to 6" becomes "Class_5". Only the digits 0 to 9 count, so a class written in Devanagari
// digits is treated as having no number.
QString StudentExcelImportService::_normalizeClass(const QString& cell) {
  if (cell.isEmpty()) return cell;
  qsizetype first = 0;
  while (first < cell.size() && !(cell[first] >= u'0' && cell[first] <= u'9')) ++first;
  // No digit at all: the name is kept with its spaces replaced, so "Upper KG" becomes "Upper_KG".
  if (first == cell.size()) return QString(cell).replace(u' ', u'_');
  qsizetype end = first;
  while (end < cell.size() && cell[end] >= u'0' && cell[end] <= u'9') ++end;
  // Leading zeros stay: "08" is the class the school typed.
  return QStringLiteral("Class_") + cell.mid(first, end - first);
}

StudentImportResult StudentExcelImportService::_buildResult(const ImportSheet::Grid& grid, const QString& fileName) {
  // Guards the front() below, which needs at least one line.
  if (grid.isEmpty()) return StudentImportResult::parsed({}, fileName);
  const QHash<QString, int> columns = _mapColumns(grid.front());
  QList<StudentImportRow> rows;
  // The callback appends to `rows` by reference, so eachRow has to be done with it before the list
  // is moved out below.
  ImportSheet::eachRow(grid, columns, [&rows](int rowIndex, const ImportSheet::Line& line) {
    StudentImportRow row;
    row.rowIndex = rowIndex;
    row.name = line.text(QStringLiteral("name"));
    row.fatherName = line.text(QStringLiteral("father"));
    // Decided row by row: a blank father's cell takes the general parent name even when the sheet
    // has both columns.
    if (row.fatherName.isEmpty()) row.fatherName = line.text(QStringLiteral("parent"));
    row.motherName = line.text(QStringLiteral("mother"));
    row.gender = line.text(QStringLiteral("gender"));
    row.dateOfBirth = line.text(QStringLiteral("dob"));
    row.mobile = line.text(QStringLiteral("mobile"));
    row.parentMobile = line.text(QStringLiteral("parentMobile"));
    row.className = _normalizeClass(line.text(QStringLiteral("class")));
    row.section = line.text(QStringLiteral("section"));
    // A blank or absent section becomes "A", so the row does not go on without one.
    if (row.section.isEmpty()) row.section = QStringLiteral("A");
    row.rollNumber = line.text(QStringLiteral("roll"));
    row.admissionNumber = line.text(QStringLiteral("admission"));
    // Must follow the roll number. Roll "12" with a blank admission cell gives admission "12";
    // with both blank it stays empty.
    if (row.admissionNumber.isEmpty()) row.admissionNumber = row.rollNumber;
    // From here to the previous school the cells are read with `optional`, and no default is put
    // in for them.
    row.photoUrl = line.optional(QStringLiteral("photoUrl"));
    row.aadhaar = line.optional(QStringLiteral("aadhaar"));
    row.address = line.optional(QStringLiteral("address"));
    row.bloodGroup = line.optional(QStringLiteral("bloodGroup"));
    row.email = line.optional(QStringLiteral("email"));
    row.category = line.optional(QStringLiteral("category"));
    row.religion = line.optional(QStringLiteral("religion"));
    row.previousSchool = line.optional(QStringLiteral("previousSchool"));
    // Anything but a listed yes-word, a blank cell included, means not required.
    row.transportRequired = _parseBool(line.text(QStringLiteral("transport")));
    row.hostelRequired = _parseBool(line.text(QStringLiteral("hostel")));
    rows << row;
  });
  return StudentImportResult::parsed(std::move(rows), fileName);
}
