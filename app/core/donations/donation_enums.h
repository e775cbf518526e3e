#pragma once

#include <QList>
#include <QString>

// What a donation is for, stored by member name.
enum class DonationCategory {
  education,
  smartClassroom,
  library,
  sports,
  environment,
  scholarship,
  infrastructure,
  generalFund,
};

struct DonationCategoryX {
  static const QList<DonationCategory>& all();
  static QString name(DonationCategory category);
  // The member whose name equals `name` exactly; generalFund for any other text (a label included).
  static DonationCategory fromName(const QString& name);
  static QString label(DonationCategory category);    // "Smart Classroom"
  static QString labelHi(DonationCategory category);  // "स्मार्ट कक्षा"
  // "DonationCategory.smartClassroom".
  static QString text(DonationCategory category);
};

// How a donation was paid, stored by member name.
enum class PaymentMethod {
  upi,
  razorpay,
  creditCard,
  debitCard,
  netBanking,
  bankTransfer,
};

struct PaymentMethodX {
  static const QList<PaymentMethod>& all();
  static QString name(PaymentMethod method);
  // razorpay for a text that names no member.
  static PaymentMethod fromName(const QString& name);
  static QString label(PaymentMethod method);  // English only: "Net Banking"
  static QString text(PaymentMethod method);
};

// Where a donation's payment stands, stored by member name. The program itself writes only completed;
// the other states come from the server.
enum class DonationStatus {
  pending,
  completed,
  failed,
  refunded,
};

struct DonationStatusX {
  static QString name(DonationStatus status);
  // completed for a text that names no member.
  static DonationStatus fromName(const QString& name);
  static QString text(DonationStatus status);
};

// How a donor proves who they are when fetching a certificate; never stored.
enum class DownloadMethod {
  mobile,
  email,
  receipt,
};

struct DownloadMethodX {
  static QString name(DownloadMethod method);
  static QString label(DownloadMethod method);  // "Receipt #"
  static QString text(DownloadMethod method);
};
