#pragma once

#include "engine/plugin.h"

#include <memory>

namespace cloud {
class Auth;
class CloudApp;
class Firestore;
class Storage;
struct CloudOptions;
}  // namespace cloud

namespace engine {

// The cloud client of this run, made from the project's options. The app asks for it once at
// start; it stays alive while the engine runs, so every part of the app shares one local copy
// and one signed-in user.
class CloudAppCore : public Plugin {
 public:
  ~CloudAppCore() override;
  // Makes the run's client on the first call; later calls hand out the same client.
  virtual std::shared_ptr<cloud::CloudApp> initializeApp(const cloud::CloudOptions& options) = 0;
  // The client made by initializeApp, or null before the first call.
  virtual std::shared_ptr<cloud::CloudApp> defaultApp() const = 0;
};

// The document database of a client.
class CloudDocumentDatabase : public Plugin {
 public:
  ~CloudDocumentDatabase() override;
  virtual cloud::Firestore& instanceFor(cloud::CloudApp& app) = 0;
};

// The identity service of a client.
class CloudAuthentication : public Plugin {
 public:
  ~CloudAuthentication() override;
  virtual cloud::Auth& instanceFor(cloud::CloudApp& app) = 0;
};

// The file storage of a client.
class CloudFileStorage : public Plugin {
 public:
  ~CloudFileStorage() override;
  virtual cloud::Storage& instanceFor(cloud::CloudApp& app) = 0;
};

}  // namespace engine
