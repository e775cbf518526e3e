#include "features/ebook_ai_teach/data/pdf_follower.h"

#include "core/logging/app_logger.h"
#include "engine/plugins/study_pdf_viewer.h"
#include "features/ebook_ai_teach/data/legacy_hindi_converter.h"
#include "kit/async.h"

#include <QCoroFuture>
#include <QElapsedTimer>
#include <QFile>
#include <QFuture>
#include <QStringView>
#include <QtConcurrent>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

const QString kIndexFailedText = QStringLiteral(
    "Could not index the PDF for page-following \u2014 the lesson still plays, the page just will not "
    "auto-turn");

// Lookup texts are sought by their beginning first; a key this short would match almost anywhere.
constexpr qsizetype kLongKey = 40;
constexpr qsizetype kShortKey = 24;
constexpr qsizetype kMinKey = 8;
constexpr qsizetype kLoggedText = 28;

struct PdfFileBytes {
  QByteArray bytes;
  QString error;
};

PdfFileBytes readPdfFileBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {{}, path + QStringLiteral(": ") + file.errorString()};
  PdfFileBytes out{file.readAll(), {}};
  if (file.error() != QFileDevice::NoError) out.error = path + QStringLiteral(": ") + file.errorString();
  return out;
}

// Letter sequences that legacy-font text commonly leaves behind, and what they stand for. The candra e
// and the nukta go altogether: fonts and lesson authors set them inconsistently.
struct PdfNormRepair {
  QStringView from;
  QStringView to;
};
constexpr PdfNormRepair kNormRepairs[] = {
    {u"\u0935\u093F\u0935\u0947\u094D\u0930\u092B",
     u"\u0935\u093F\u0915\u094D\u0930\u0947"},  // विवे्रफ -> विक्रे
    {u"\u0935\u0947\u092B", u"\u0915\u0947"},   // वेफ -> के
    {u"\u0935\u0902\u092B", u"\u0915\u0902"},   // वंफ -> कं
    {u"\u0935\u0941\u092B", u"\u0915\u0941"},   // वुफ -> कु
    {u"\u0935\u0948\u092B", u"\u0915\u0948"},   // वैफ -> कै
    {u"\u094D\u0930\u092B", u"\u094D\u0930"},   // ्रफ -> ्र
    {u"\u0945", u""},                           // candra e
    {u"\u093C", u""},                           // nukta
};

QString joinedPageText(const QString& text) {
  QStringList lines = text.split(u'\n');
  for (QString& line : lines)
    if (LegacyHindiConverter::looksLikeLegacyEncoding(line)) line = LegacyHindiConverter::toUnicode(line);
  return lines.join(u' ');
}

}  // namespace

PdfFollower::PdfFollower(QString pdfPath, const engine::PdfTextReader* reader, QObject* parent)
    : QObject(parent), m_pdfPath(std::move(pdfPath)), m_reader(reader) {}

PdfFollower::~PdfFollower() = default;

QCoro::Task<> PdfFollower::open() {
  return _index(QPointer<PdfFollower>(this), m_pdfPath, m_reader);
}

QCoro::Task<> PdfFollower::_index(QPointer<PdfFollower> self, QString path, const engine::PdfTextReader* reader) {
  QElapsedTimer watch;
  watch.start();
  try {
    // The worker gets its own copy of the bytes and hands back plain texts: nothing is shared with the view.
    QFuture<PdfFileBytes> reading = QtConcurrent::run(readPdfFileBytes, path);
    PdfFileBytes file = co_await reading;
    if (!self) co_return;
    if (!file.error.isEmpty()) throw std::runtime_error(file.error.toStdString());
    if (!reader) throw std::runtime_error("PDF reading is not available");
    QFuture<QStringList> extracting = QtConcurrent::run(&PdfFollower::_extractPages, reader, std::move(file.bytes));
    QStringList pages = co_await extracting;
    // The view closed meanwhile: its follower is gone, and so is any use for the pages.
    if (!self) co_return;
    self->m_pages = std::move(pages);
    self->m_ready = !self->m_pages.isEmpty();
    AppLogger::debug(QStringLiteral("indexed %1 pages in %2ms ready=%3")
                         .arg(self->m_pages.size())
                         .arg(watch.elapsed())
                         .arg(self->m_ready ? QStringLiteral("true") : QStringLiteral("false")),
                     kTag);
  } catch (...) {
    AppLogger::error(kIndexFailedText, kTag, kit::describeException(std::current_exception()));
  }
}

QStringList PdfFollower::_extractPages(const engine::PdfTextReader* reader, const QByteArray& bytes) {
  try {
    const std::unique_ptr<engine::PdfTextDocument> document = reader ? reader->open(bytes) : nullptr;
    if (!document) return {};
    const int count = document->pageCount();
    QStringList pages;
    pages.reserve(count);
    // A page that will not give its text reads as empty; the others still match.
    for (int i = 0; i < count; ++i) pages.append(_norm(joinedPageText(document->pageText(i))));
    return pages;
  } catch (...) {
    return {};
  }
}

QString PdfFollower::_norm(const QString& text) {
  QString out;
  out.reserve(text.size());
  bool blank = false;
  for (QChar c : text) {
    if (c.isSpace()) {
      blank = true;
      continue;
    }
    if (blank && !out.isEmpty()) out += u' ';
    blank = false;
    out += c;
  }
  for (const PdfNormRepair& repair : kNormRepairs)
    if (out.contains(repair.from))
      out.replace(repair.from.data(), repair.from.size(), repair.to.data(), repair.to.size());
  return out;
}

std::optional<int> PdfFollower::_find(const QString& normalised) const {
  if (m_pages.isEmpty()) return std::nullopt;
  const QStringView text(normalised);
  QList<QStringView> keys;
  if (text.size() > kLongKey) keys.append(text.left(kLongKey));
  if (text.size() > kShortKey) keys.append(text.left(kShortKey));
  keys.append(text);
  const qsizetype count = m_pages.size();
  // From the current page onwards first, so that the viewer keeps moving forward through the chapter.
  const qsizetype start = std::clamp<qsizetype>(m_currentPage, 1, count) - 1;
  for (const QStringView key : keys) {
    if (key.size() < kMinKey) continue;
    for (qsizetype step = 0; step < count; ++step) {
      const qsizetype index = (start + step) % count;
      if (m_pages[index].contains(key)) return static_cast<int>(index + 1);
    }
  }
  return std::nullopt;
}

void PdfFollower::follow(const std::optional<QString>& text) {
  if (!m_ready) return;
  const QString key = _norm(text.value_or(QString()));
  if (key.isEmpty()) return;
  std::optional<int> page;
  const auto cached = m_lookups.constFind(key);
  if (cached != m_lookups.cend()) {
    page = *cached;
  } else {
    page = _find(key);
    m_lookups.insert(key, page);
    AppLogger::debug(QStringLiteral("lookup \"%1\" page=%2 viewer=%3")
                         .arg(key.left(kLoggedText), page ? QString::number(*page) : QStringLiteral("null"),
                              QString::number(m_controller.currentPage())),
                     kTag);
  }
  if (!page) return;
  m_currentPage = *page;
  if (m_controller.currentPage() == *page) return;
  if (const std::optional<QString> error = m_controller.jumpToPage(*page))
    AppLogger::error(QStringLiteral("Could not jump the PDF to page ") + QString::number(*page), kTag,
                     *error);
}
