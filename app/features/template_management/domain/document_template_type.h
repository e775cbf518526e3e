#pragma once

#include <QList>
#include <QString>

// The document kinds a school keeps templates for. The member index is the order below; the cloud
// stores the member name.
enum class DocumentTemplateType {
  studentIdCardFront,
  studentIdCardBack,
  teacherIdCard,
  staffIdCard,
  parentIdCard,
  donationReceipt,
  donationCertificate,
  feeReceipt,
  appointmentLetter,
  experienceCertificate,
  transferCertificate,
  characterCertificate,
  bonafideCertificate,
  admitCard,
  resultCard,
  salarySlip,
  ngoMembershipCard,
  volunteerIdCard,
};

struct DocumentTemplateTypeX {
  // Every member, in index order.
  static const QList<DocumentTemplateType>& all();
  static QString name(DocumentTemplateType type);
  // A name that matches no member reads as studentIdCardFront.
  static DocumentTemplateType fromName(const QString& name);

  // The English label, never translated.
  static QString label(DocumentTemplateType type);
  // The Hindi label; for some kinds (the card kinds and the transfer certificate) it follows the
  // language switch at the moment of the call and reads English while English is on.
  static QString labelHi(DocumentTemplateType type);

  // The seven card kinds; admit and result cards are printed on pages.
  static bool isIdCardSize(DocumentTemplateType type);
  // The design canvas: 856 by 540 for cards, the A4 page in whole points for the others.
  static double canvasWidth(DocumentTemplateType type);
  static double canvasHeight(DocumentTemplateType type);
};
