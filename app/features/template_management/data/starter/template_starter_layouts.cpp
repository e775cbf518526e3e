/*
 * Expands the starter tables, a JSON asset, into the fields of a document template. The tables are
 * parsed at first use and kept; each call looks up the kind's rows by name, and StarterExpansion
 * turns them into fields in table order, going down into shared layouts where a row includes one.
 * fieldsFor gives that list, applyStarter puts it into a template, and build makes the template
 * first. A mistake in the tables is thrown as std::logic_error, so no half-built list reaches a
 * caller.
 */
#include "features/template_management/data/starter/template_starter_layouts.h"

#include "core/l10n/app_locale.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <stdexcept>

namespace {

const QString kStarterTablesPath = QStringLiteral(":/assets/data/template_starters.json");

// Never returns, so the callers below may use an optional right after the check that ends here. A
// message reads, for example, ":/assets/data/template_starters.json: cannot be read".
[[noreturn]] void starterTableFault(const QString& what) {
  throw std::logic_error((kStarterTablesPath + QStringLiteral(": ") + what).toStdString());
}

// The tables as shipped, read once; the fields are made from them afresh on every call.
const QJsonObject& starterTables() {
  // C++ runs this initialiser once even when several threads call; if it throws, the static stays
  // unset and the next call reads the asset again.
  static const QJsonObject tables = [] {
    QFile file(kStarterTablesPath);
    if (!file.open(QIODevice::ReadOnly)) starterTableFault(QStringLiteral("cannot be read"));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
      starterTableFault(QStringLiteral("not a JSON object (%1)").arg(error.errorString()));
    return document.object();
  }();
  return tables;
}

// The rows of a starter kind, or of a shared layout; none when neither names it.
std::optional<QJsonArray> starterRowsNamed(const QString& name) {
  // Starters are searched before shared layouts, so a shared layout under a starter's name would
  // not be reached, and of two starters with one kind the first wins. A starter without a "rows"
  // array gives an empty list, not none.
  for (const QJsonValue& starter : starterTables().value("starters").toArray()) {
    if (starter.toObject().value("kind").toString() == name)
      return starter.toObject().value("rows").toArray();
  }
  const QJsonValue shared = starterTables().value("shared").toObject().value(name);
  if (shared.isArray()) return shared.toArray();
  return std::nullopt;
}

// One level of inclusion: the values handed down by the including row and how deep the level lies.
// The levels append to the same output list, so included fields take the place of the row that
// includes them and the drawing order follows the tables.
class StarterExpansion {
 public:
  StarterExpansion(QJsonObject with, int depth) : m_with(std::move(with)), m_depth(depth) {}

  void rows(const QJsonArray& rows, QList<TemplateField>& out) const {
    for (const QJsonValue& value : rows) row(value.toObject(), out);
  }

 private:
  // Takes the first rule that fits: an include, a row without a label, then a labelled row whose
  // kind names its rule. A value that is no object arrives as an empty row and fails for want of
  // an id.
  void row(const QJsonObject& row, QList<TemplateField>& out) const {
    if (row.contains("include")) {
      const QString name = row.value("include").toString();
      const std::optional<QJsonArray> included = starterRowsNamed(name);
      // The depth stops a layout that includes itself. A starter's own rows are at depth 0, so
      // includes work at depths 0, 1 and 2, and one met at depth 3 is a fault.
      if (!included || m_depth > 2) starterTableFault(QStringLiteral("cannot include \"%1\"").arg(name));
      // "with" replaces this level's values rather than adding to them, so a layout sees only what
      // the row directly including it gives.
      StarterExpansion(row.value("with").toObject(), m_depth + 1).rows(*included, out);
      return;
    }
    const QString id = row.value("id").toString();
    const QString kind = row.value("kind").toString();
    if (id.isEmpty()) starterTableFault(QStringLiteral("a row without an id"));
    const double y = number(row, "y");
    const std::optional<QString> tag = text(row.value("tag"));
    // The presence of the key decides, not its value: a label that resolves to none is a fault
    // below, not a plain field.
    if (!row.contains("label")) {
      out << plainField(row, id, kind, tag, y);
      return;
    }
    // The five row rules: a label and the tag's value, side by side or as one line.
    const std::optional<QString> label = text(row.value("label"));
    if (!label || !tag) starterTableFault(QStringLiteral("row \"%1\" needs a label and a tag").arg(id));
    if (kind == QLatin1String("idRow")) {
      const double x = number(row, "x");
      // The value starts where the label ends: with x = 0.3 the label spans 0.30 to 0.52 and the
      // value 0.52 to 0.94. The value keeps the row's id; the label takes it with a suffix.
      out << labelField(id + "_l", *label + ": ", x, y, 0.22, 0.06, style("9 bold left"));
      out << valueField(id, tag, x + 0.22, y, 0.42, 0.06, style("10 left"));
    } else if (kind == QLatin1String("receiptRow")) {
      out << labelField(id + "_l", *label + ": ", 0.08, y, 0.32, 0.035, style("11 bold left"));
      out << valueField(id, tag, 0.40, y, 0.52, 0.035, style("11 left"));
    } else if (kind == QLatin1String("tcRow")) {
      out << lineField(id, *label, tag, y, style("11 left"));
    } else if (kind == QLatin1String("amountRow")) {
      // The label runs from 0.06 to 0.61, then after a gap of 0.01 the amount is right-aligned to
      // 0.94, the right edge of lineField too (0.06 + 0.88).
      out << labelField(id + "_lbl", *label, 0.06, y, 0.55, 0.028, style("11 left"));
      out << valueField(id, tag, 0.62, y, 0.32, 0.028, style("11 right"));
    } else if (kind == QLatin1String("labelledLine")) {
      out << lineField(id, *label, tag, y, style(row.value("style").toString()));
    } else {
      starterTableFault(QStringLiteral("row \"%1\": no row rule \"%2\"").arg(id, kind));
    }
  }

  // A field the row sets out whole: a text, an image, a code or a branding image.
  TemplateField plainField(const QJsonObject& row, const QString& id, const QString& kind,
                           const std::optional<QString>& tag, double y) const {
    const TemplateFieldKind fieldKind = TemplateFieldKindX::fromName(kind);
    // Turning the kind back into its name rejects a misspelt word even if fromName answers it with
    // a default kind.
    if (TemplateFieldKindX::name(fieldKind) != kind)
      starterTableFault(QStringLiteral("row \"%1\": no kind").arg(id));
    TemplateField field{.id = id,
                        .kind = fieldKind,
                        .mergeTag = tag,
                        .staticText = text(row.value("text")),
                        .assetKey = text(row.value("asset")),
                        .x = number(row, "x"),
                        .y = y,
                        .width = number(row, "w"),
                        .height = number(row, "h")};
    if (row.contains("style")) field.style = style(row.value("style").toString());
    return field;
  }

  static TemplateField labelField(const QString& id, const QString& label, double x, double y, double w,
                                  double h, const TemplateFieldStyle& style) {
    return {.id = id, .staticText = label, .x = x, .y = y, .width = w, .height = h, .style = style};
  }

  static TemplateField valueField(const QString& id, const std::optional<QString>& tag, double x, double y,
                                  double w, double h, const TemplateFieldStyle& style) {
    return {.id = id, .mergeTag = tag, .x = x, .y = y, .width = w, .height = h, .style = style};
  }

  // The label, a colon and the tag's value as one text across the page.
  static TemplateField lineField(const QString& id, const QString& label, const std::optional<QString>& tag,
                                 double y, const TemplateFieldStyle& style) {
    return {.id = id,
            .mergeTag = tag,
            .staticText = label + ": ",
            .x = 0.06,
            .y = y,
            .width = 0.88,
            .height = 0.028,
            .style = style};
  }

  // A text as it is stored: a single text as it stands, an [English, Hindi] pair in the language on
  // now; "$name" takes the value the including row gives under that name.
  std::optional<QString> text(QJsonValue value) const {
    // Replaced once only: a handed-down value that itself begins with "$" is given out as it
    // stands, and a name the including row lacks becomes undefined, hence no text.
    if (value.isString() && value.toString().startsWith(u'$')) value = m_with.value(value.toString().mid(1));
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (value.isString()) return value.toString();
    const QJsonArray pair = value.toArray();
    if (pair.size() != 2 || !pair.at(0).isString() || !pair.at(1).isString())
      starterTableFault(QStringLiteral("a text that is neither a text nor a pair"));
    return ::tr(pair.at(0).toString(), pair.at(1).toString());
  }

  static double number(const QJsonObject& row, const char* key) {
    const QJsonValue value = row.value(QLatin1String(key));
    if (!value.isDouble())
      starterTableFault(
          QStringLiteral("row \"%1\" has no number \"%2\"").arg(row.value("id").toString(), key));
    return value.toDouble();
  }

  // "size [bold] [#colour] alignment", as the tables write it.
  static TemplateFieldStyle style(const QString& written) {
    // Words may come in any order, and a later size, colour or alignment overrides an earlier one:
    // "9 bold left" gives size 9, bold, left-aligned, in the default colour. An empty text fails
    // at the end for want of a size, as for a labelledLine row without a style.
    TemplateFieldStyle style;
    bool sized = false;
    for (const QString& word : written.split(u' ', Qt::SkipEmptyParts)) {
      bool isNumber = false;
      const double size = word.toDouble(&isNumber);
      if (isNumber) {
        style.fontSize = size;
        sized = true;
      } else if (word == QLatin1String("bold")) {
        style.bold = true;
      } else if (word.startsWith(u'#')) {
        style.colorHex = word;
      } else if (word == QLatin1String("left") || word == QLatin1String("center") ||
                 word == QLatin1String("right")) {
        style.alignment = word;
      } else {
        starterTableFault(QStringLiteral("a style with \"%1\"").arg(word));
      }
    }
    if (!sized) starterTableFault(QStringLiteral("a style without a size: \"%1\"").arg(written));
    return style;
  }

  QJsonObject m_with;
  int m_depth;
};

// Starts at depth 0 with no values, so a "$name" in a starter's own rows resolves to none.
QList<TemplateField> starterFieldsOf(DocumentTemplateType type) {
  QList<TemplateField> fields;
  if (const std::optional<QJsonArray> rows = starterRowsNamed(DocumentTemplateTypeX::name(type)))
    StarterExpansion({}, 0).rows(*rows, fields);
  return fields;
}

}  // namespace

bool TemplateStarterLayouts::hasStarter(DocumentTemplateType type) {
  return !fieldsFor(type).isEmpty();
}

QList<TemplateField> TemplateStarterLayouts::fieldsFor(DocumentTemplateType type) {
  return starterFieldsOf(type);
}

DocumentTemplate TemplateStarterLayouts::applyStarter(const DocumentTemplate& base) {
  QList<TemplateField> fields = fieldsFor(base.type);
  if (fields.isEmpty()) return base;
  const QString label = DocumentTemplateTypeX::label(base.type);
  return base.copyWith({.name = ::tr(label + QString::fromUtf8(" — Starter"), QString::fromUtf8("स्टार्टर")),
                        .fields = std::move(fields)});
}

DocumentTemplate TemplateStarterLayouts::build(DocumentTemplateType type, const QString& schoolId,
                                               const std::optional<QString>& backgroundUrl,
                                               const std::optional<QString>& createdByUid) {
  // isDefault only marks the object built here: nothing is stored, and clearing the kind's other
  // defaults is left to saveTemplate. The plain label remains the name when applyStarter finds no
  // starter.
  const DocumentTemplate blank{.id = QUuid::createUuid().toString(QUuid::WithoutBraces),
                               .schoolId = schoolId,
                               .type = type,
                               .name = DocumentTemplateTypeX::label(type),
                               .backgroundUrl = backgroundUrl,
                               .isDefault = true,
                               .createdByUid = createdByUid};
  return applyStarter(blank);
}

// From here on each method gives the starter of one fixed kind, expanded anew at every call.
QList<TemplateField> TemplateStarterLayouts::studentIdCardFrontFields() {
  return starterFieldsOf(DocumentTemplateType::studentIdCardFront);
}
QList<TemplateField> TemplateStarterLayouts::studentIdCardBackFields() {
  return starterFieldsOf(DocumentTemplateType::studentIdCardBack);
}
QList<TemplateField> TemplateStarterLayouts::donationReceiptFields() {
  return starterFieldsOf(DocumentTemplateType::donationReceipt);
}
QList<TemplateField> TemplateStarterLayouts::donationCertificateFields() {
  return starterFieldsOf(DocumentTemplateType::donationCertificate);
}
QList<TemplateField> TemplateStarterLayouts::feeReceiptFields() {
  return starterFieldsOf(DocumentTemplateType::feeReceipt);
}
QList<TemplateField> TemplateStarterLayouts::appointmentLetterFields() {
  return starterFieldsOf(DocumentTemplateType::appointmentLetter);
}
QList<TemplateField> TemplateStarterLayouts::characterCertificateFields() {
  return starterFieldsOf(DocumentTemplateType::characterCertificate);
}
QList<TemplateField> TemplateStarterLayouts::bonafideCertificateFields() {
  return starterFieldsOf(DocumentTemplateType::bonafideCertificate);
}
QList<TemplateField> TemplateStarterLayouts::experienceCertificateFields() {
  return starterFieldsOf(DocumentTemplateType::experienceCertificate);
}
QList<TemplateField> TemplateStarterLayouts::transferCertificateFields() {
  return starterFieldsOf(DocumentTemplateType::transferCertificate);
}
QList<TemplateField> TemplateStarterLayouts::salarySlipFields() {
  return starterFieldsOf(DocumentTemplateType::salarySlip);
}
