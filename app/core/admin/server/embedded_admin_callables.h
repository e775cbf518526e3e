#pragma once

namespace cloud {
class CloudApp;
}

// The server side of the administration callables, answered in process by the embedded backend
// with the same checks of the caller that the administration services make.
void registerEmbeddedAdminCallables(cloud::CloudApp& app);
