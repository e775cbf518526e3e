#pragma once

#include "features/smart_campus/domain/smart_campus_models.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class CctvLocalStorageService;
class OnlineModelRequests;
class SmartCampusFirestoreService;

// Turns a camera threat into a logged security event: a severity from a fixed table, a one-sentence
// description from the online model when a key is set (fixed sentences otherwise), a clip record on the
// local recorder and the stored event.
class AiSecurityAssistantService {
 public:
  static constexpr const char* kCameraName = "Main Gate Camera";
  static constexpr const char* kPromptContext = "Live feed — school entrance";

  AiSecurityAssistantService(SmartCampusFirestoreService& store, OnlineModelRequests& model,
                             CctvLocalStorageService& clips)
      : m_store(store), m_model(model), m_clips(clips) {}

  // Logs one event and gives it (its id stays empty). A failing clip record or event write reaches the
  // caller and nothing further happens.
  QCoro::Task<std::optional<AiSecurityEvent>> analyzeAndLog(QString schoolId, AiThreatType threatType);

  QCoro::Task<QString> _generateDescription(AiThreatType threatType);
  static AiThreatSeverity _severityFor(AiThreatType threatType);

 private:
  SmartCampusFirestoreService& m_store;
  OnlineModelRequests& m_model;
  CctvLocalStorageService& m_clips;
};

extern const kit::Provider<AiSecurityAssistantService> aiSecurityAssistantProvider;
