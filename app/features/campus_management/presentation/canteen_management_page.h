#pragma once

#include "features/campus_management/data/campus_firestore_service.h"
#include "features/campus_management/domain/campus_models.h"
#include "kit/provider.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class AppText;
class CommonPrimaryButton;
class IconButton;
class PageMessage;
class QVBoxLayout;
class SelectBox;
class TextField;

// The school canteen ("/canteen"). For the staff who run it, the counter: a student's ID, a top-up of the
// student's prepaid wallet, the menu to sell from and the student's purchases. A parent or a student sees
// only the wallet and purchases of the students linked to the account, and nothing they could change.
class CanteenManagementPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* kDemoStudentId = "student_demo";
  static constexpr const char* kDemoStudentName = "Aarav Sharma";

  explicit CanteenManagementPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // "Wallet Balance: ₹100": the balance rounded to whole rupees.
  static QString balanceText(double balance);
  // "₹40": an amount rounded to whole rupees.
  static QString rupees(double amount);
  // "5/3": the day and the month without leading zeros.
  static QString dayMonth(const kit::LocalDateTime& time);

  const QString& schoolId() const { return m_schoolId; }
  // Whether the signed-in user runs the counter (else sees a linked student's wallet only).
  bool isCounter() const { return m_counter; }
  QString studentId() const;
  TextField* studentField() const { return m_student; }
  TextField* nameField() const { return m_name; }
  TextField* topUpField() const { return m_topUp; }
  CommonPrimaryButton* addBalanceButton() const { return m_addBalance; }
  SelectBox* linkedStudentBox() const { return m_linked; }
  QString balanceLine() const;
  const QList<CanteenMenuItem>& shownMenu() const { return m_menu; }
  const QList<CanteenTransaction>& shownPurchases() const { return m_purchases; }
  IconButton* cartButton(int index) const;
  // The centre text of the history, empty while purchases are listed.
  QString historyMessage() const;
  // The notice shown instead of everything else, empty when there is none.
  QString noticeText() const;

  // Tops up the wallet of the student in the field by the Top-up amount.
  void addBalance();
  // Sells the shown menu item at `index` to the student in the field; false when there is none.
  bool buy(int index);

 private:
  void _buildCounter(QVBoxLayout* column);
  void _studentChanged();
  void _refreshBalance();
  void _renderMenu();
  void _renderHistory();
  void _setSelling(bool selling);
  void _fail(const QString& message);

  static QCoro::Task<> _seed(QPointer<CanteenManagementPage> page);
  static QCoro::Task<> _readBalance(QPointer<CanteenManagementPage> page, QString studentId, int read);
  static QCoro::Task<> _topUp(QPointer<CanteenManagementPage> page, QString studentId, double amount);
  static QCoro::Task<> _purchase(QPointer<CanteenManagementPage> page, CanteenMenuItem item,
                                 QString studentId, QString studentName);

  kit::ProviderContainer& m_container;
  QString m_schoolId;
  bool m_counter = false;
  TextField* m_student = nullptr;
  TextField* m_name = nullptr;
  TextField* m_topUp = nullptr;
  SelectBox* m_linked = nullptr;
  CommonPrimaryButton* m_addBalance = nullptr;
  AppText* m_balance = nullptr;
  PageMessage* m_notice = nullptr;
  QWidget* m_menuView = nullptr;
  QVBoxLayout* m_menuList = nullptr;
  PageMessage* m_historyMessage = nullptr;
  QWidget* m_historyView = nullptr;
  QVBoxLayout* m_historyList = nullptr;
  std::optional<kit::BroadcastStream<CampusFeed<CanteenMenuItem>>> m_menuFeed;
  std::optional<kit::BroadcastStream<CampusFeed<CanteenTransaction>>> m_historyFeed;
  kit::Subscription m_historySub;
  QList<CanteenMenuItem> m_menu;
  QList<CanteenTransaction> m_purchases;
  QList<IconButton*> m_cartButtons;
  QString m_linkedStudent;
  int m_balanceRead = 0;
  bool m_toppingUp = false;
  bool m_selling = false;
};
