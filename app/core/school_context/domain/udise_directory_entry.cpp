/*
 * Converts a directory entry to and from its stored map and builds its display text. The
 * lower-case name exists only in the map: toMap derives it and fromMap does not read it.
 */
#include "core/school_context/domain/udise_directory_entry.h"

#include "core/cloud/document_reader.h"

UdiseDirectoryEntry UdiseDirectoryEntry::fromMap(const QString& documentId, const cloud::Map& data) {
  const DocumentReader r(data);
  UdiseDirectoryEntry e;
  e.code = r.text("code", documentId);
  e.name = r.text("name", {});
  e.address = r.text("address", {});
  e.village = r.text("village", {});
  e.district = r.text("district", {});
  e.tehsil = r.text("tehsil", {});
  e.block = r.text("block", {});
  e.state = r.text("state", {});
  e.pincode = r.text("pincode", {});
  return e;
}

cloud::Map UdiseDirectoryEntry::toMap() const {
  // Deriving "nameLower" on each write keeps it in step with the name: "Hill School" is stored
  // beside "hill school".
  return cloud::Map{{"code", code},       {"name", name},       {"nameLower", name.toLower()},
                    {"address", address}, {"village", village}, {"district", district},
                    {"tehsil", tehsil},   {"block", block},     {"state", state},
                    {"pincode", pincode}};
}

QString UdiseDirectoryEntry::label() const {
  return code + QStringLiteral(" • ") + name;
}
