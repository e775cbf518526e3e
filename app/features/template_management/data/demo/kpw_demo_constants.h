#pragma once

#include "core/donations/donation_record.h"
#include "core/people/student_profile.h"
#include "core/school_context/domain/school.h"
#include "features/template_management/domain/document_template.h"
#include "features/template_management/domain/merge_map.h"

#include <QList>
#include <QString>

// The built-in demonstration organisation, an NGO-run school, with which the whole document chain can
// be tried on realistic data. Its people, numbers and addresses are made up; web, e-mail and UPI
// addresses sit under a reserved example domain.
struct KpwDemoConstants {
  // One id serves the school, its NGO and its tenant.
  static inline const QString schoolId = QStringLiteral("kpw_pelwari_nagar");
  static inline const QString schoolCode = QStringLiteral("KPW000001");
  static inline const QString codePrefix = QStringLiteral("KPW");
  static inline const QString nameEn = QStringLiteral("Shri Ostravel Youth Society (KPW)");
  static inline const QString nameHi = QStringLiteral("श्री ओस्ट्रावेल यूथ सोसायटी (KPW)");
  static inline const QString addressLine = QStringLiteral("Pelwari Nagar, Tolvandi (Mirvat)");
  static inline const QString locality = QStringLiteral("Pelwari Nagar");
  static inline const QString localityHi = QStringLiteral("पेलवारी नगर");
  static inline const QString district = QStringLiteral("Sarvanpur");
  static inline const QString districtHi = QStringLiteral("सरवनपुर");
  static inline const QString districtCode = QStringLiteral("SRVP");
  static inline const QString studentId = QStringLiteral("stu_demo_kpw_001");
  static inline const QString studentIdCode = QStringLiteral("KPW-STU-2026-001");
  static inline const QString donationId = QStringLiteral("don_demo_kpw_001");
  static inline const QString receiptNumber = QStringLiteral("KPW-DN-2026-0001");
  static inline const QString paymentId = QStringLiteral("pay_KPW_DEMO_001");
  static inline const QString website = QStringLiteral("https://kpw.example.org");
  static inline const QString email = QStringLiteral("office@kpw.example.org");
  static inline const QString upiId = QStringLiteral("kpw.donate@example.org");
  // The Qt resource folder of the built-in branding images.
  static inline const QString assetFolder = QStringLiteral(":/assets/templates/kpw/");

  // One built-in branding image: the asset key it fills and its file in assetFolder.
  struct BrandingImage {
    QString assetKey;
    QString file;
  };
  // The twelve images the seed uploads, in order; one file may serve two keys.
  static const QList<BrandingImage>& brandingImages();

  static School demoSchool();
  static StudentProfile demoStudent();
  // Built anew on every call.
  static DonationRecord demoDonation();
  // The demo donation's merge map.
  static MergeMap sampleDonationMergeData();
  // A default donation receipt starter of the demo school with a new id, no background and no
  // creator; stored nowhere.
  static DocumentTemplate donationReceiptTemplate();
};
