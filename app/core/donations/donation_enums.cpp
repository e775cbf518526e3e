/*
 * Maps the donation enums to their stored names and display labels through one constant table per
 * enum. The enum value is the row index, and the shared templates below cast between the two, so
 * the name, label and list methods add no lookup logic of their own. Reading a name never fails:
 * text that matches no row gives the fallback that the enum's fromName passes in.
 */
#include "core/donations/donation_enums.h"

#include <array>
#include <cstddef>

namespace {

// One table row, found by its position. A null label marks a text for which the enum has no
// method, so the row needs none.
struct DonationEnumMember {
  const char* name;
  const char* label;
  const char* labelHi;
};

// The rows must follow the order of the enum members: smartClassroom has the value 1 and finds the
// second row. A new member needs its row at the same position and a larger array size, since a
// size without a row leaves a null name.
constexpr std::array<DonationEnumMember, 8> kDonationCategories = {{
    {"education", "Education", "शिक्षा"},
    {"smartClassroom", "Smart Classroom", "स्मार्ट कक्षा"},
    {"library", "Library", "पुस्तकालय"},
    {"sports", "Sports", "खेल"},
    {"environment", "Environment", "पर्यावरण"},
    {"scholarship", "Scholarship", "छात्रवृत्ति"},
    {"infrastructure", "Infrastructure", "अवसंरचना"},
    {"generalFund", "General Fund", "सामान्य निधि"},
}};

constexpr std::array<DonationEnumMember, 6> kPaymentMethods = {{
    {"upi", "UPI", nullptr},
    {"razorpay", "Razorpay", nullptr},
    {"creditCard", "Credit Card", nullptr},
    {"debitCard", "Debit Card", nullptr},
    {"netBanking", "Net Banking", nullptr},
    {"bankTransfer", "Bank Transfer", nullptr},
}};

constexpr std::array<DonationEnumMember, 4> kDonationStatuses = {{
    {"pending", nullptr, nullptr},
    {"completed", nullptr, nullptr},
    {"failed", nullptr, nullptr},
    {"refunded", nullptr, nullptr},
}};

constexpr std::array<DonationEnumMember, 3> kDownloadMethods = {{
    {"mobile", "Mobile", nullptr},
    {"email", "Email", nullptr},
    {"receipt", "Receipt #", nullptr},
}};

// Uses at() so that a value cast from an integer beyond the table throws std::out_of_range instead
// of reading past its end.
template <class E, std::size_t N>
const DonationEnumMember& donationMember(const std::array<DonationEnumMember, N>& members, E value) {
  return members.at(static_cast<std::size_t>(value));
}

// Compares whole names with case, so "upi" gives member 0 while "UPI" gives the fallback.
template <class E, std::size_t N>
E donationFromName(const std::array<DonationEnumMember, N>& members, const QString& name, E fallback) {
  for (std::size_t i = 0; i < N; ++i) {
    if (name == QLatin1String(members[i].name)) return static_cast<E>(i);
  }
  return fallback;
}

// Casts 0 to N - 1 to the enum, which works because the members are numbered from 0 without gaps.
template <class E, std::size_t N>
QList<E> donationMembers() {
  QList<E> out;
  for (std::size_t i = 0; i < N; ++i) out << static_cast<E>(i);
  return out;
}

}  // namespace

const QList<DonationCategory>& DonationCategoryX::all() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const QList<DonationCategory> kAll = donationMembers<DonationCategory, kDonationCategories.size()>();
  return kAll;
}

QString DonationCategoryX::name(DonationCategory category) {
  return QString::fromLatin1(donationMember(kDonationCategories, category).name);
}

DonationCategory DonationCategoryX::fromName(const QString& name) {
  return donationFromName(kDonationCategories, name, DonationCategory::generalFund);
}

QString DonationCategoryX::label(DonationCategory category) {
  return QString::fromUtf8(donationMember(kDonationCategories, category).label);
}

// The Hindi labels lie outside Latin-1, so they must be decoded as UTF-8; the names are plain
// ASCII and can go through fromLatin1.
QString DonationCategoryX::labelHi(DonationCategory category) {
  return QString::fromUtf8(donationMember(kDonationCategories, category).labelHi);
}

QString DonationCategoryX::text(DonationCategory category) {
  return QStringLiteral("DonationCategory.") + name(category);
}

const QList<PaymentMethod>& PaymentMethodX::all() {
  static const QList<PaymentMethod> kAll = donationMembers<PaymentMethod, kPaymentMethods.size()>();
  return kAll;
}

QString PaymentMethodX::name(PaymentMethod method) {
  return QString::fromLatin1(donationMember(kPaymentMethods, method).name);
}

PaymentMethod PaymentMethodX::fromName(const QString& name) {
  return donationFromName(kPaymentMethods, name, PaymentMethod::razorpay);
}

QString PaymentMethodX::label(PaymentMethod method) {
  return QString::fromUtf8(donationMember(kPaymentMethods, method).label);
}

QString PaymentMethodX::text(PaymentMethod method) {
  return QStringLiteral("PaymentMethod.") + name(method);
}

QString DonationStatusX::name(DonationStatus status) {
  return QString::fromLatin1(donationMember(kDonationStatuses, status).name);
}

DonationStatus DonationStatusX::fromName(const QString& name) {
  // The donation lists and totals keep completed records, so this fallback lets a donation with an
  // unknown status text count as received.
  return donationFromName(kDonationStatuses, name, DonationStatus::completed);
}

QString DonationStatusX::text(DonationStatus status) {
  return QStringLiteral("DonationStatus.") + name(status);
}

QString DownloadMethodX::name(DownloadMethod method) {
  return QString::fromLatin1(donationMember(kDownloadMethods, method).name);
}

QString DownloadMethodX::label(DownloadMethod method) {
  return QString::fromUtf8(donationMember(kDownloadMethods, method).label);
}

QString DownloadMethodX::text(DownloadMethod method) {
  return QStringLiteral("DownloadMethod.") + name(method);
}
