/*
 * Builds the notice for a feature that is still to come and opens it as a sheet over the given
 * page; the ComingSoon method forwards to the same function.
 */
#include "shared/widgets/coming_soon.h"
#include "core/logging.h"

#include "core/ui/modals.h"

#include <QQmlEngine>
#include <QQuickItem>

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
    // An item created directly in C++ can lack an engine; that leaves a warning in the log, while
    // a null page is passed over silently.
    if (qmlEngine(page) == nullptr) {
        qCWarning(kavri::lcUi, "showComingSoon: the page was not made by a QML engine");
        return;
    }
    // Nothing waits for its answer: "Got it" and a dismissal both just close it.
    ui::openModal(page, ui::moduleView(QStringLiteral("shared/widgets/ComingSoonSheet.qml")),
                  {{QStringLiteral("message"), comingSoonMessage(featureName)}});
}

void ComingSoon::showComingSoon(QQuickItem *page, const QString &featureName) const
{
    // The qualified name is needed: unqualified, the call would find this method again and recurse
    // without end.
    kavri::shared::showComingSoon(page, featureName);
}

} // namespace kavri::shared
