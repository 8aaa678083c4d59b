#pragma once

#include <QString>
#include <QUrl>

namespace kavri::router {

// The QML file that draws a screen. A screen whose view is not part of the program yet opens the
// plain placeholder page, titled with its route.
QUrl viewForScreen(const QString &screen);
QUrl placeholderView();
bool hasOwnView(const QString &screen);

} // namespace kavri::router
