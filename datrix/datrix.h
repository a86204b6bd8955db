#pragma once
// The filter wizard that list windows call for their filter command.
#include <QtCore/qglobal.h>

QT_BEGIN_NAMESPACE
class QApplication;
QT_END_NAMESPACE

#if defined(DATRIX_BUILDING)
#define DATRIX_EXPORT __attribute__((visibility("default")))
#else
#define DATRIX_EXPORT
#endif

// Shows the wizard for the query items of one group (a list window's table
// name) on the caller's connection, named as Qt knows it. With OK the
// condition is written into result: at most capacity UTF-16 code units, never
// half a surrogate pair, then a terminating 0 (result holds capacity + 1
// units). Cancel, or a failure, writes an empty text.
extern "C" DATRIX_EXPORT void LoadDatrix(QApplication *app, const char *connectionName, const char *groupNameUtf8,
                                         char16_t *result, int capacity);
