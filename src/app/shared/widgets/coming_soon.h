#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace kavri::shared {

// The sentence of the coming-soon sheet: the feature's name followed directly by the fixed text,
// which begins with a blank.
QString comingSoonMessage(const QString &featureName);

// Opens the coming-soon sheet for a feature that is not open yet and returns at once. The sheet
// slides up inside `page` (the screen's root item), follows its width, and is gone once closed.
void showComingSoon(QQuickItem *page, const QString &featureName);

// The same from QML, in one call from any screen:
//   ComingSoon.showComingSoon(screenRoot, "Ad campaigns")
class ComingSoon : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE void showComingSoon(QQuickItem *page, const QString &featureName) const;
};

} // namespace kavri::shared
