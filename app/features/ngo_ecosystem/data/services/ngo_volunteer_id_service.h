#pragma once

#include "core/export/erp_export_service.h"
#include "features/ngo_ecosystem/data/services/ngo_ecosystem_service.h"
#include "kit/provider.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

// A volunteer's one-page ID card (A6, portrait) as a PDF, saved in the documents folder and handed to
// the share sheet. Holds nothing. Nothing is caught: a failed load of the faces, write or share reaches
// the caller.
class NgoVolunteerIdService {
 public:
  explicit NgoVolunteerIdService(const NgoEcosystemService& store) : m_store(store) {}

  // "volunteer_" + the card number + ".pdf".
  static QString fileNameFor(const VolunteerProfile& volunteer);

  // The card of a stored volunteer (its id is the document id). Only a super or NGO administrator may
  // have any volunteer's card; anyone else only the card of a registration made here: otherwise fails
  // with std::runtime_error before anything is written.
  QCoro::Task<ShareOutcome> generateAndShare(VolunteerProfile volunteer) const;

  // The card's bytes. The faces must be loaded.
  static QByteArray cardPdf(const VolunteerProfile& volunteer);

 private:
  const NgoEcosystemService& m_store;
};

extern const kit::Provider<NgoVolunteerIdService> ngoVolunteerIdServiceProvider;
