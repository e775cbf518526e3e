#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The kinds of certificate a school issues to a student; the order decides the texts.
enum class CertificateType { transferCertificate, bonafide, merit, participation };

struct CertificateTypeX {
  static const QList<CertificateType>& all();
  // The member's name, as file names carry it ("transferCertificate").
  static QString name(CertificateType type);
  static QString label(CertificateType type);
  static QString labelHi(CertificateType type);
};

// One certificate as the page asks for it; not stored.
struct CertificateRequest {
  CertificateType type = CertificateType::bonafide;
  QString studentName;
  QString className;  // as the student record stores it ("Class_8" stays so)
  QString rollNumber;
  std::optional<QString> event;   // merit and participation
  std::optional<QString> reason;  // transfer certificate
  QDateTime issueDate;

  // The trimmed text, or none when nothing but blanks is left.
  static std::optional<QString> optionalText(const QString& text);
};
