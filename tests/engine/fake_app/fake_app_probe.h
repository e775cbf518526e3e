#pragma once

// Reads what the stand-in application library recorded, through its exported functions.
#include <QLibrary>
#include <QString>
#include <QStringList>

namespace lumora::test {

inline QString fakeAppDir() {
  return QStringLiteral(LUMORA_FAKE_APP_DIR);
}

class FakeAppProbe {
 public:
  FakeAppProbe() : m_library(fakeAppDir() + QStringLiteral("/libapp.so")) { m_library.load(); }

  bool loaded() const { return m_library.isLoaded(); }
  void reset() { call<void>("fake_app_reset"); }
  int entryCount() { return call<int>("fake_app_entry_count"); }
  QStringList arguments() { return lines("fake_app_arguments"); }
  QStringList pluginsAtEntry() { return lines("fake_app_plugins_at_entry"); }

 private:
  template <class R>
  R call(const char* name) {
    // The cast cannot be checked, so R has to match the exported function's return type.
    auto f = reinterpret_cast<R (*)()>(m_library.resolve(name));
    return f();
  }
  QStringList lines(const char* name) {
    QStringList out = QString::fromUtf8(call<const char*>(name)).split(u'\n');
    // Every recorded entry ends in a newline, so the split leaves an empty last piece: two entries
    // give three pieces, and empty text becomes an empty list.
    out.removeLast();
    return out;
  }

  QLibrary m_library;
};

}  // namespace lumora::test
