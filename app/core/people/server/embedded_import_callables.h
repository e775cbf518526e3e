#pragma once

namespace cloud {
class CloudApp;
}

// The server side of the people imports, answered in process by the embedded backend:
// - "validateBulkImport", "validateStaffBulkImport", "validateParentBulkImport" check the rows against the
//   school's stored people and answer {"valid": true} or {"valid": false, "errors": [...]}, each error
//   "Row <n>: ..." when the row carries its "rowIndex", and naming the roll, admission number, employee
//   id or mobile at fault;
// - "provisionBulkImportLogins" and "provisionParentBulkImportLogins" make one approved login per entry
//   (<ID code>@<school>.student.local, <mobile digits>@<school>.parent.local) with a one-time password
//   to be changed at the first sign-in, which only the answer carries; the password hashes of a request
//   are computed in parallel on workers;
// - "rollbackBulkImport", "rollbackStaffBulkImport", "rollbackParentBulkImport" remove the logins made for
//   the records a batch document lists.
// Callers must be signed in with a role the import pages admit, for that school: for students a teacher,
// teacher administrator or principal of the school, or an NGO administrator who reaches it; for staff
// and parents the same without teachers.
void registerEmbeddedImportCallables(cloud::CloudApp& app);
