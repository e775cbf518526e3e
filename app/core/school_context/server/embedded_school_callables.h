#pragma once

namespace cloud {
class CloudApp;
}

// The server side of school creation, answered in process by the embedded backend.
void registerEmbeddedSchoolCallables(cloud::CloudApp& app);
