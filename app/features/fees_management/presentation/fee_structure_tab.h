#pragma once

#include "features/fees_management/data/fees_firestore_service.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <variant>

class AppDialog;
class AppText;
class QVBoxLayout;

namespace kit {
class ProviderContainer;
}

// What the structure dialog's fields hold, as typed.
struct FeeStructureForm {
  QString title;
  QString amount;
  QString className;
  QString installments;
  kit::LocalDateTime dueDate;
  QString lateFee;
  QString discount;
  QString scholarship;
};

// The fee structures of the school: a card each (tap or Edit opens the dialog, Delete removes it at
// once) and the button that adds one.
class FeeStructureTab : public QWidget {
  Q_OBJECT
 public:
  FeeStructureTab(kit::ProviderContainer& container, QString schoolId, QWidget* parent = nullptr);

  QStringList shownIds() const;
  // Each card's two lines: the title and the summary.
  QStringList cardLines() const;
  // The dialog for a new structure, or for an edit of `existing`.
  AppDialog* _showAddStructure(std::optional<FeeStructure> existing = std::nullopt);
  bool edit(const QString& structureId);
  bool remove(const QString& structureId);

  // "₹12000 · 4 installments · Due 5/7/2025 · Late ₹10/day · 5% discount" (late fee and discount only
  // when above 0).
  static QString summaryLine(const FeeStructure& structure);
  // The record Save writes: an edit keeps what the form does not show (scope, student, academic year).
  // Empty amounts take their defaults; a typed amount that is no number gives the message naming it.
  static std::variant<FeeStructure, QString> structureOf(const FeeStructureForm& form, const QString& schoolId,
                                                         const std::optional<FeeStructure>& existing);

 private:
  void _render();
  const FeeStructure* _shown(const QString& id) const;
  void _showMenu(QWidget* anchor, const QString& id);
  static QCoro::Task<> _runDelete(QPointer<FeeStructureTab> tab, QString structureId);
  static QCoro::Task<> _runSave(QPointer<FeeStructureTab> tab, QPointer<AppDialog> dialog,
                                QPointer<AppText> failure, FeeStructure structure, bool isNew);

  kit::ProviderContainer& m_container;
  QString m_schoolId;
  QWidget* m_listBox = nullptr;
  QVBoxLayout* m_list = nullptr;
  std::optional<kit::BroadcastStream<FeeStructuresFeed>> m_stream;
  kit::Subscription m_subscription;
  QList<FeeStructure> m_structures;
  QStringList m_lines;
};
