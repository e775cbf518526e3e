#pragma once

namespace cloud {
class CloudApp;
}

// The server side of the callables this program needs, answered in process by the embedded
// backend. A REST backend talks to a real project's deployed functions instead.
void registerEmbeddedCallables(cloud::CloudApp& app);
