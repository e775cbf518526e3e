#pragma once

#include "core/export/erp_export_service.h"
#include "core/school_context/domain/school.h"
#include "features/certificates/domain/certificate_request.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QString>

// The fixed certificate layout: one A4 page with 48-point margins, the school's heading, the boxed
// title, the kind's body text justified and the footer at the foot of the content area. Drawn with the
// PDF faces, so Devanagari names print. Keeps no state.
class CertificatePdfService {
 public:
  static inline const QString kShareText = QStringLiteral("School Certificate");

  // Draws the certificate and writes it into the documents folder as fileName(request), replacing a file
  // of that name; gives the path.
  static QCoro::Task<QString> generate(CertificateRequest request, School school);
  static QCoro::Task<ShareOutcome> share(QString file);

  // The page's bytes; safe on a worker once the PDF faces are loaded.
  static QByteArray draw(const CertificateRequest& request, const School& school);
  static QString bodyText(const CertificateRequest& request);
  // Day/month/year without leading zeros: 5/3/2026.
  static QString dateText(const QDate& date);
  // "cert_<kind>_<name>.pdf", every character of the name but ASCII letters, digits and "_" made "_".
  static QString fileName(const CertificateRequest& request);
};
