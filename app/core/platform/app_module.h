#pragma once

#include <QString>

// A module of the application: a library beside the application library (the program's data folder, or
// the tests' build) holding code whose libraries need not load with every start. The first use opens it;
// it stays loaded, since what it made runs its code until the process ends.
struct AppModuleSymbol {
  void* address = nullptr;
  // Why there is no address: the module is missing, cannot be loaded or lacks the symbol.
  QString error;
};

// Opens the module `fileName` and finds `symbol` in it; `what` names the module in the error ("the charts
// module").
AppModuleSymbol resolveInAppModule(const QString& what, const QString& fileName, const char* symbol);
