/*
 * Ties Qt's quit-on-last-window-closed setting to the delegate's own answer at construction.
 */
#include "app_delegate.h"

#include <QGuiApplication>

namespace kavri::host {

AppDelegate::AppDelegate(QObject *parent) : QObject(parent)
{
    QGuiApplication::setQuitOnLastWindowClosed(applicationShouldTerminateAfterLastWindowClosed());
}

} // namespace kavri::host
