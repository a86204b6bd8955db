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
// condition is written into result in UTF-16, then a terminating 0 (result
// holds capacity + 1 units). A condition longer than capacity is never cut:
// the user is told and the text is empty, as after Cancel or a failure.
extern "C" DATRIX_EXPORT void LoadDatrix(QApplication *app, const char *connectionName, const char *groupNameUtf8,
                                         char16_t *result, int capacity);
