// Writes numbered records into a box store until it is killed, printing each record's number on stdout once
// the write has returned. Used by the box store's crash test.
#include "kit/box_store.h"

#include "kit/box_store/crash_writer/crash_record.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: box_crash_writer <folder> <first index>\n");
    return 2;
  }
  const int first = args[2].toInt();
  try {
    kit::BoxStore store;
    store.init(args[1]);
    kit::Box& box = store.openBox(lumora::test::crash::boxName());
    // Bounded, so that a writer whose parent died does not run forever.
    for (int i = first; i < first + 100000; ++i) {
      box.putAll(lumora::test::crash::record(i));
      std::printf("%d\n", i);
      std::fflush(stdout);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "box_crash_writer: %s\n", e.what());
    return 1;
  }
  return 0;
}
