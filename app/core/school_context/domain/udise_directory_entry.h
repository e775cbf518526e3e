#pragma once

#include "cloud/value.h"

#include <QString>

// A known school of the national directory, keyed by its UDISE code (11 digits, the first two the
// state's code).
struct UdiseDirectoryEntry {
  QString code;
  QString name;
  QString address;
  QString village;
  QString district;
  QString tehsil;
  QString block;
  QString state;
  QString pincode;

  bool operator==(const UdiseDirectoryEntry&) const = default;

  // "code" (the document id when missing); every other field its key's text, "" when missing.
  static UdiseDirectoryEntry fromMap(const QString& documentId, const cloud::Map& data);
  // The document's fields without the write time: the code as given, the name also in lower case
  // ("nameLower") for the name search.
  cloud::Map toMap() const;
  // code + " • " + name, as the search list shows an entry.
  QString label() const;
};
