#pragma once

#include "features/accounts_finance/data/accounts_firestore_service.h"
#include "features/accounts_finance/domain/account_entry.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class AppDialog;
class AppText;
class BrandStatTile;
class CommonPrimaryButton;
class CommonSecondaryButton;
class QVBoxLayout;

namespace kit {
class ProviderContainer;
}

// The school's cash book ("/accounts"): its income, expense and balance, the cash-book spreadsheet and
// the balance sheet, the newest entries, and an entry dialog to add and edit them. The school is the
// effective one, else the user's own; nothing is written unless a member of staff is signed in.
class AccountsFinancePage : public QWidget {
  Q_OBJECT
 public:
  // The entries listed at the most; the totals and the exports cover them all.
  static constexpr int kListedEntries = 20;

  explicit AccountsFinancePage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  const QString& schoolId() const { return m_schoolId; }
  // The totals the tiles show: all zeros until the first summary arrives, and after a failed read.
  const FinancialSummary& summary() const { return m_summary; }
  // The Income, Expense and Balance tiles' values as shown ("₹101").
  QStringList tileValues() const;
  // The entries listed, newest first: their ids, and a tile's texts (title, the two lines, amount).
  QStringList shownEntryIds() const;
  QStringList entryTexts(const QString& entryId) const;
  CommonPrimaryButton* addButton() const { return m_add; }
  CommonSecondaryButton* cashBookButton() const { return m_cashBook; }
  CommonSecondaryButton* balanceSheetButton() const { return m_balanceSheet; }

  // The entry dialog, for a new entry (none) or on an existing one.
  AppDialog* openEntryDialog(const std::optional<AccountEntry>& entry);
  // A listed entry's "Edit" and "Delete", as its menu runs them; false when no entry of that id is listed.
  bool edit(const QString& entryId);
  bool remove(const QString& entryId);

  // "₹" and the amount rounded to whole rupees, halves away from zero.
  static QString rupeeText(double rupees);
  // The categories offered for a type, stored as they are written ("Fees / शुल्क").
  static const QStringList& categoriesOf(AccountEntryType type);
  // The amount of a typed text in rupees, to the paisa; 0 when it is no number.
  static double typedAmount(const QString& text);

 private:
  void _render();
  void _refreshSummary();
  void _showError(const QString& text);
  std::optional<AccountEntry> _listed(const QString& entryId) const;
  bool _canWrite() const;

  static QCoro::Task<> _runSummary(QPointer<AccountsFinancePage> page, quint64 run);
  static QCoro::Task<> _runSave(QPointer<AccountsFinancePage> page, QPointer<AppDialog> dialog,
                                QPointer<AppText> failure, AccountEntry entry);
  static QCoro::Task<> _runDelete(QPointer<AccountsFinancePage> page, AccountEntry entry);
  static QCoro::Task<> _runCashBook(QPointer<AccountsFinancePage> page);
  static QCoro::Task<> _runBalanceSheet(QPointer<AccountsFinancePage> page);

  kit::ProviderContainer& m_container;
  QString m_schoolId;
  FinancialSummary m_summary;
  quint64 m_summaryRun = 0;
  QList<BrandStatTile*> m_tiles;
  CommonPrimaryButton* m_add = nullptr;
  CommonSecondaryButton* m_cashBook = nullptr;
  CommonSecondaryButton* m_balanceSheet = nullptr;
  QWidget* m_listArea = nullptr;
  QVBoxLayout* m_listLayout = nullptr;
  std::optional<kit::BroadcastStream<AccountEntriesFeed>> m_stream;
  // The last delivery: none until the first arrives.
  std::optional<AccountEntriesFeed> m_feed;
  QList<QPair<QString, QStringList>> m_shown;
};
