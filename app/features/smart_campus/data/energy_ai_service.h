#pragma once

#include "kit/provider.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

class OnlineModelRequests;
class SmartCampusFirestoreService;

// The result of one energy analysis.
struct EnergyInsight {
  QString summary;
  QStringList suggestions;  // saving tips
  QStringList anomalies;    // devices with unusually high use
  bool operator==(const EnergyInsight&) const = default;
};

// A school's energy analysis: its totals and local anomalies, with the online model's summary and tips
// when a key is set and the model answers, else a fixed summary and two fixed tips.
class EnergyAiService {
 public:
  // Above this daily use a device is an anomaly (this value itself is not).
  static constexpr double kAnomalyKwh = 20;

  EnergyAiService(SmartCampusFirestoreService& store, OnlineModelRequests& model) : m_store(store), m_model(model) {}

  // Fails with std::runtime_error carrying the reason when the devices cannot be read.
  QCoro::Task<EnergyInsight> analyze(QString schoolId);

  // The model's answer read as the asked JSON (fences removed); summary = the raw text when it is not.
  static EnergyInsight fromAnswer(const QString& answer, double total, const QStringList& localAnomalies);

 private:
  SmartCampusFirestoreService& m_store;
  OnlineModelRequests& m_model;
};

extern const kit::Provider<EnergyAiService> energyAiServiceProvider;
