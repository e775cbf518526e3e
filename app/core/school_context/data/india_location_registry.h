#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

// India's states, the districts of each state and the tehsils of each district, loaded once from the
// bundled asset and then answered from memory. Names typed by users or kept in school records may differ
// in letter case or form from the registry's own; the alias tables resolve them. UI thread only.
class IndiaLocationRegistry {
 public:
  IndiaLocationRegistry() = delete;

  static const QString kAssetPath;

  // Reads and parses the asset on a worker and builds the aliases, once; callers that overlap the first
  // load share it. A missing or malformed asset throws and leaves the registry as it was, so a later call
  // loads again from the start.
  static QCoro::Task<> ensureLoaded(QString assetPath = kAssetPath);
  static bool isLoaded();

  // The state names in the asset's order.
  static QStringList states();
  // The state's districts sorted; "Main District" alone when the state is unknown or has none.
  static QStringList districts(const QString& state);
  // The district's tehsils sorted; the (resolved) district name alone when it has none.
  static QStringList tehsils(const QString& state, const QString& district);
  // The registry's name of a state written in another form, or none.
  static std::optional<QString> resolveState(const QString& state);
  // The registry's name of a district of the state, the given name when it is not one; none when empty.
  static std::optional<QString> resolveDistrict(const QString& state, const QString& district);

  // Back to the unloaded registry, for tests that load assets of their own.
  static void resetForTesting();
};
