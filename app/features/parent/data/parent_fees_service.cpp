/*
 * Reads a child's payments and fee structures from Firestore and reduces them to one status for
 * the fees tab. The queries run one after another, first the payments, then the child's own
 * structures, then those of its class, and the sums start once all have answered. Amounts are
 * added in whole paise and turned into rupees at the end. An exception on the way gives none
 * instead of partial figures.
 */
#include "features/parent/data/parent_fees_service.h"

#include "cloud/firestore.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/cloud/school_document_path.h"
#include "core/logging/app_logger.h"
#include "features/fees_management/data/fee_payment.h"
#include "features/fees_management/data/fee_structure.h"
#include "kit/format.h"
#include "kit/money.h"

#include <QDate>

#include <algorithm>
#include <exception>

namespace {

const QString kParentFeesTag = QStringLiteral("ParentFeesService");

// Receipt number "R12" paid on 5 August 2025 gives "R12 · 5/8/2025"; without a number the date
// stands alone.
QString parentReceiptLabel(const FeePayment& payment) {
  const QString date = kit::formatDate(payment.paidAt, u"d/M/yyyy");
  return payment.receiptNo && !payment.receiptNo->isEmpty()
             ? *payment.receiptNo + QStringLiteral(" · ") + date
             : date;
}

}  // namespace

// The arguments are taken by value because the coroutine suspends at each read, and references
// could outlive the caller's strings.
QCoro::Task<std::optional<ParentFeeStatus>> ParentFeesService::load(QString schoolId, QString childId,
                                                                    QString className) {
  if (schoolId.isEmpty() || childId.isEmpty()) co_return std::nullopt;
  try {
    const QString school = schoolDocumentPath(schoolId);
    const cloud::Query paymentsOfChild = m_db.collection(school + QStringLiteral("/fee_payments"))
                                             .whereEqualTo(QStringLiteral("studentId"), childId);
    const cloud::QuerySnapshot paymentDocs = co_await paymentsOfChild.get();
    QList<FeePayment> payments;
    for (const cloud::DocumentSnapshot& doc : paymentDocs.docs())
      payments << FeePayment::fromFirestore(doc.id(), doc.data());

    QList<FeeStructure> structures;
    const cloud::Query namingChild = m_db.collection(school + QStringLiteral("/fee_structures"))
                                         .whereEqualTo(QStringLiteral("studentId"), childId);
    const cloud::QuerySnapshot ownDocs = co_await namingChild.get();
    for (const cloud::DocumentSnapshot& doc : ownDocs.docs())
      structures << FeeStructure::fromFirestore(doc.id(), doc.data());
    // Without a class name the query is left out, and only structures naming the child are
    // charged.
    if (!className.isEmpty()) {
      // A class's structures name no student; the query keeps to them, as a parent may read only those.
      const cloud::Query ofClass = m_db.collection(school + QStringLiteral("/fee_structures"))
                                       .whereEqualTo(QStringLiteral("className"), className)
                                       .whereEqualTo(QStringLiteral("studentId"), cloud::Value(nullptr));
      // This query asks for a null student and the one before for the child's id, so no structure
      // comes back from both and is charged twice.
      const cloud::QuerySnapshot classDocs = co_await ofClass.get();
      for (const cloud::DocumentSnapshot& doc : classDocs.docs())
        structures << FeeStructure::fromFirestore(doc.id(), doc.data());
    }

    ParentFeeStatus status;
    qint64 paid = 0;
    // The stable sort leaves payments of the same moment in the order the query gave them.
    std::stable_sort(payments.begin(), payments.end(),
                     [](const FeePayment& a, const FeePayment& b) { return a.paidAt > b.paidAt; });
    for (const FeePayment& payment : payments) {
      paid += payment.totalPaidPaise();
      status.receipts << FeeReceiptSummary{parentReceiptLabel(payment),
                                           kit::rupeesOf(payment.totalPaidPaise())};
    }
    qint64 charged = 0;
    const QDate today = kit::LocalDateTime::now().toQDate();
    // Past structures still add to the charge; the date test affects the next due date alone. With
    // today 10 May and due dates 9 May, 10 May and 1 June, the result is 10 May, as a fee due
    // today still counts.
    for (const FeeStructure& s : structures) {
      charged += kit::paiseOf(s.totalAmount);
      if (s.dueDate.toQDate() >= today && (!status.nextDue || s.dueDate < *status.nextDue))
        status.nextDue = s.dueDate;
    }
    status.paid = kit::rupeesOf(paid);
    // Charges of 5000 with 3200 paid leave 1800; with 6000 paid the difference of -1000 becomes 0.
    status.pending = kit::rupeesOf(std::max<qint64>(0, charged - paid));
    co_return status;
  } catch (const std::exception& e) {
    // The message goes to the log, and the caller learns of the failure from the empty result
    // alone.
    AppLogger::warning(QStringLiteral("Fees not read: ") + QString::fromUtf8(e.what()), kParentFeesTag);
    co_return std::nullopt;
  }
}

const kit::Provider<ParentFeesService> parentFeesServiceProvider{
    QStringLiteral("parentFeesServiceProvider"), [](kit::Ref& ref) {
      return std::make_shared<ParentFeesService>(ref.read(cloudAppProvider).firestore());
    }};
