#pragma once

namespace cloud {
class CloudApp;
}

// The server side of "triggerSchoolBackup" on the embedded backend: a full backup of one school into a
// snapshot file of the backend's data folder, recorded in "school_backups".
void registerEmbeddedSchoolBackup(cloud::CloudApp& app);
