#pragma once
// For authors of plug-in modules of the Qorvan client.
//
// A module is a shared library in the folder "Modules" beside the qorvan
// executable, recorded in TSysModule with ModuleType '1' and its bare file
// name as UnitName (for instance "libworkshopboard.so"). "qorvan --module N"
// or the client's own dispatch loads it and calls LoadModule once per
// request, on the user-interface thread.
//
// - The connection is the client's own: use it, never close it or keep it
//   beyond the client's life.
// - Make every window WA_DeleteOnClose (or give it a parent): at log-out the
//   client closes every window and frees them before it releases the
//   library, each load once, the last loaded first.
// - Let no exception leave LoadModule.
//
// Build with the same Qt as the client and export the function with C
// linkage; including this header does both for the definition:
//
//     #include <qorvan/module.h>
//     void LoadModule(QApplication *app, QSqlDatabase *connection) { ... }

class QApplication;
class QSqlDatabase;

#define QORVAN_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

QORVAN_MODULE_EXPORT void LoadModule(QApplication *app, QSqlDatabase *connection);

namespace qorvan {
using LoadModuleFunction = void (*)(QApplication *, QSqlDatabase *);
inline constexpr char LoadModuleSymbol[] = "LoadModule";
} // namespace qorvan
