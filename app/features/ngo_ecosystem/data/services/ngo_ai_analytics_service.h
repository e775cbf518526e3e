#pragma once

#include "features/ngo_ecosystem/data/services/ngo_ecosystem_service.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class OnlineModelRequests;

// A short impact analysis of the NGO's year.
struct NgoAiInsight {
  QString summary;
  QStringList trends;
  QStringList recommendations;
  bool operator==(const NgoAiInsight&) const = default;
};

// The NGO's analysis of the current year: the online model's, when a key is set and its answer is the
// asked JSON, else one made by fixed rules. Which of the two came is not told.
class NgoAiAnalyticsService {
 public:
  NgoAiAnalyticsService(NgoEcosystemService& store, OnlineModelRequests& model)
      : m_store(store), m_model(model) {}

  // Always an insight, unless the year's figures cannot be read (that failure reaches the caller).
  QCoro::Task<NgoAiInsight> analyze();

  // The one text sent to the model for these figures.
  static QString promptFor(const AnnualTransparencyData& data);
  // The model's answer decoded from its first "{" to its last "}"; none when it is not the asked JSON.
  static std::optional<NgoAiInsight> fromAnswer(const QString& answer);
  static NgoAiInsight _fallbackInsight(const AnnualTransparencyData& data);

 private:
  NgoEcosystemService& m_store;
  OnlineModelRequests& m_model;
};

extern const kit::Provider<NgoAiAnalyticsService> ngoAiAnalyticsServiceProvider;
