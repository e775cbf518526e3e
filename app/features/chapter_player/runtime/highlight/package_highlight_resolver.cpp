/*
 * Looks up the rectangles of the word, sentence, paragraph, formula and diagram that a timeline
 * names and returns them as one shared frame. A call first compares its inputs with those of the
 * call before; only when they differ does it fetch the package's id maps, built on first use and
 * found again by the package's hash. The memo and the maps sit in one process-wide object with no
 * lock, so calls must stay on one thread. An id that is absent or unknown leaves its rectangle
 * empty and is no error.
 */
#include "features/chapter_player/runtime/highlight/package_highlight_resolver.h"

#include <QHash>
#include <QStringList>

namespace {

struct PackageIndex {
  QHash<QString, PkgParagraph> paragraphs;
  QHash<QString, PkgFormula> formulas;
  QHash<QString, PkgDiagram> diagrams;
};

// Holds just the values a frame is built from. The timeline's sentenceIndex and sentenceCount are
// left out, so a change in those alone still returns the same frame.
struct HighlightInputs {
  QString sha256;
  std::optional<QString> wordId;
  std::optional<QString> sentenceId;
  std::optional<QString> paragraphId;
  std::optional<QString> formulaId;
  std::optional<QString> diagramId;
  int page = 0;

  bool operator==(const HighlightInputs&) const = default;
};

struct ResolverMemory {
  QHash<QString, PackageIndex> indexes;
  QStringList order;  // least recently used first
  std::optional<HighlightInputs> lastInputs;
  std::shared_ptr<const HighlightFrame> lastFrame;
};

ResolverMemory& resolverMemory() {
  static ResolverMemory memory;
  return memory;
}

// The reference points into the shared hash, so use it before the next call that may add or drop
// an index.
const PackageIndex& indexFor(const LoadedChapterPackage& package) {
  ResolverMemory& m = resolverMemory();
  const QString& sha = package.sha256();
  const qsizetype at = m.order.indexOf(sha);
  if (at >= 0) {
    // Moving a used package to the end keeps it from being dropped next. With A, B, C held, using
    // A gives B, C, A; adding D then drops B.
    if (at != m.order.size() - 1) m.order.move(at, m.order.size() - 1);
    return m.indexes[sha];
  }
  PackageIndex index;
  // When two records share an id, the later one replaces the earlier.
  for (const PkgParagraph& p : package.paragraphs()) index.paragraphs.insert(p.id, p);
  for (const PkgFormula& f : package.formulas()) index.formulas.insert(f.id, f);
  for (const PkgDiagram& d : package.diagrams()) index.diagrams.insert(d.id, d);
  m.indexes.insert(sha, std::move(index));
  m.order.append(sha);
  while (m.order.size() > PackageHighlightResolver::kIndexedPackages) m.indexes.remove(m.order.takeFirst());
  return m.indexes[sha];
}

template <class Record>
std::optional<PkgRect> rectOf(const QHash<QString, Record>& byId, const std::optional<QString>& id) {
  if (!id) return std::nullopt;
  const auto it = byId.constFind(*id);
  if (it == byId.cend()) return std::nullopt;
  return it->rect;
}

}  // namespace

std::shared_ptr<const HighlightFrame> PackageHighlightResolver::resolve(const LoadedChapterPackage& package,
                                                                       const TimelineState& timeline) {
  ResolverMemory& m = resolverMemory();
  HighlightInputs inputs{package.sha256(),    timeline.wordId,    timeline.sentenceId, timeline.paragraphId,
                         timeline.formulaId, timeline.diagramId, timeline.page};
  // A hit skips indexFor, yet the order stays right: the package of the last call is already at
  // its end.
  if (m.lastFrame && m.lastInputs == inputs) return m.lastFrame;

  const PackageIndex& index = indexFor(package);
  const QHash<QString, PkgWord>& words = package.wordById();
  auto frame = std::make_shared<HighlightFrame>();
  frame->wordRect = rectOf(words, timeline.wordId);
  if (timeline.sentenceId) {
    const auto& sentences = package.sentenceById();
    const auto sentence = sentences.constFind(*timeline.sentenceId);
    if (sentence != sentences.cend()) {
      frame->sentenceRects.reserve(sentence->wordIds.size());
      // Rectangles follow the order of the sentence's word ids. An unknown word is skipped, so the
      // list can be shorter than the ids.
      for (const QString& id : sentence->wordIds) {
        const auto word = words.constFind(id);
        if (word != words.cend()) frame->sentenceRects.append(word->rect);
      }
    }
  }
  frame->paragraphRect = rectOf(index.paragraphs, timeline.paragraphId);
  // A formula has no rectangle of its own: it is shown by the paragraph it stands in.
  if (timeline.formulaId) {
    const auto formula = index.formulas.constFind(*timeline.formulaId);
    if (formula != index.formulas.cend()) frame->formulaRect = rectOf(index.paragraphs, formula->paragraphId);
  }
  frame->diagramRect = rectOf(index.diagrams, timeline.diagramId);
  frame->page = timeline.page;

  // Inputs and frame are stored together, after the frame is complete, so the memo never pairs new
  // inputs with an old frame.
  m.lastInputs = std::move(inputs);
  m.lastFrame = std::move(frame);
  return m.lastFrame;
}

QStringList PackageHighlightResolver::indexedPackages() {
  return resolverMemory().order;
}

void PackageHighlightResolver::reset() {
  resolverMemory() = ResolverMemory{};
}
