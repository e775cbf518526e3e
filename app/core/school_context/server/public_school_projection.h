#pragma once

#include "cloud/value.h"

#include <QString>

namespace cloud {
class CloudApp;
}

// What anyone, signed out too, may read of a school: the school finder's and the selection pages' fields,
// kept by the server in "public_schools" under the school's id. The principal's mobile and e-mail, the
// login code and who changed the record stay in the school's own document.
class PublicSchoolProjection {
 public:
  static constexpr const char* kCollection = "public_schools";

  // The public fields of a school document.
  static cloud::Map of(const cloud::Map& school);
  // On the embedded server: every school written gets its projection written (a removed school loses
  // it) before the write's caller resumes, and the schools stored before are projected now.
  static void install(cloud::CloudApp& app);
};
