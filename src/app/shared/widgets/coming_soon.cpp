#include "shared/widgets/coming_soon.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QUrl>

namespace kavri::shared {

QString comingSoonMessage(const QString &featureName)
{
    return featureName
        + QStringLiteral(" is on the way. We're putting the finishing touches on it — check back shortly!");
}

void showComingSoon(QQuickItem *page, const QString &featureName)
{
    if (page == nullptr)
        return;
    QQmlEngine *engine = qmlEngine(page);
    if (engine == nullptr) {
        qWarning("showComingSoon: the page was not made by a QML engine");
        return;
    }
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Kavri/shared/widgets/ComingSoonSheet.qml")));
    QQmlContext *context = qmlContext(page);
    QObject *sheet = component.createWithInitialProperties(
        {{QStringLiteral("parent"), QVariant::fromValue(page)},
         {QStringLiteral("message"), comingSoonMessage(featureName)}},
        context != nullptr ? context : engine->rootContext());
    if (sheet == nullptr) {
        qWarning("showComingSoon: %s", qPrintable(component.errorString()));
        return;
    }
    // The page owns the sheet while it shows; a closed sheet is thrown away.
    sheet->setParent(page);
    QObject::connect(sheet, SIGNAL(closed()), sheet, SLOT(deleteLater()));
    QMetaObject::invokeMethod(sheet, "open");
}

void ComingSoon::showComingSoon(QQuickItem *page, const QString &featureName) const
{
    kavri::shared::showComingSoon(page, featureName);
}

} // namespace kavri::shared
