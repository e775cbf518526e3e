#pragma once

#include <QString>

// "schools/<id>", the root of a school's documents. An id that is empty, holds a slash or is "." or
// ".." would address another document, and raises std::invalid_argument naming it.
QString schoolDocumentPath(const QString& schoolId);
