#pragma once

#include <QString>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <cstddef>
#include <vector>

namespace screen_target_detail {

template <std::size_t N>
struct Literal {
  char text[N];
  consteval Literal(const char (&s)[N]) { std::copy_n(s, N, text); }
};

// Adds `path` to the list of every written target; called once per literal as the library loads.
const char* enlist(const char* path);

template <Literal L>
inline const char* const enlisted = enlist(L.text);

}  // namespace screen_target_detail

// Where an entry (a tile, card, chip, button or settings row) leads: a screen's path, written as a
// literal, "/fees"_screen, and nothing else. Every literal written anywhere is listed by
// ScreenTarget::written() from the moment the library loads, before any page is built, so a test holds
// each against the declared screens: a misspelt target fails there instead of hiding its entry
// without a word.
class ScreenTarget {
 public:
  // Leads nowhere.
  ScreenTarget() = default;

  // The same screen with a query ("?return=%2Flogin") or a fragment made at run time.
  ScreenTarget withSuffix(const QString& suffix) const {
    ScreenTarget t = *this;
    t.m_suffix = suffix;
    return t;
  }

  // The same screen with its ":name" segments given: "/schools/:id/edit"_screen.filled({{"id", id}}) leads to
  // that school's form. Each value stands as one segment, percent-encoded, so an id holding "/" or "?" still
  // names the one school; a segment left unnamed stays as written.
  ScreenTarget filled(std::initializer_list<std::pair<QString, QString>> values) const;

  bool isEmpty() const { return !m_path; }
  // The declared path, as written ("/schools/:id").
  QString path() const { return m_path ? QString::fromUtf8(m_path) : QString(); }
  QString location() const { return (m_filledPath.isEmpty() ? path() : m_filledPath) + m_suffix; }
  operator QString() const { return location(); }

  friend bool operator==(const ScreenTarget& a, const ScreenTarget& b) { return a.location() == b.location(); }
  friend bool operator==(const ScreenTarget& a, const QString& b) { return a.location() == b; }

  // Every target literal of the program and of the tests linked with it.
  static const std::vector<const char*>& written();

 private:
  template <screen_target_detail::Literal L>
  friend ScreenTarget operator""_screen();

  explicit ScreenTarget(const char* path) : m_path(path) {}

  const char* m_path = nullptr;
  QString m_filledPath;
  QString m_suffix;
};

template <screen_target_detail::Literal L>
ScreenTarget operator""_screen() {
  // Naming the enlisted pointer instantiates it, and so lists the literal, wherever the literal is
  // written, whether or not that code ever runs.
  static_cast<void>(&screen_target_detail::enlisted<L>);
  return ScreenTarget(L.text);
}
