#pragma once

namespace cloud {
class CloudApp;
}

// The server side of staff logins, answered in process by the embedded backend:
// "provisionStaffBulkImportLogins" makes one login per staff entry, employeeId@schoolId.staff.local in
// lower case, with a random one-time password to be changed at the first sign-in. Teachers get the role
// teacher, other staff the least one (publicUser). Only a principal or teacher administrator of the
// school, or a super or NGO administrator who reaches it, may ask.
void registerEmbeddedStaffCallables(cloud::CloudApp& app);
