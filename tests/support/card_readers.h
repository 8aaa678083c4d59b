#pragma once

// What the specifications and business extras cards show, read from their views (empty while the
// card is hidden). Shared by the cards' own tests and the end-to-end test.

#include "support/view_harness.h"

#include <QQuickItem>
#include <QStringList>

namespace kavri::test {

// "name=value" per line, in the order shown.
inline QStringList shownSpecLines(const ViewHarness &view, const QQuickItem *card)
{
    QStringList out;
    if (!card->isVisible())
        return out;
    for (int i = 0; view.find(QStringLiteral("specName_%1").arg(i)); ++i)
        out.append(view.textOf(QStringLiteral("specName_%1").arg(i)) + QLatin1Char('=')
                   + view.textOf(QStringLiteral("specValue_%1").arg(i)));
    return out;
}

// The chips' texts shown (type, category, opening), then the delivery line.
inline QStringList shownExtras(const ViewHarness &view, const QQuickItem *card)
{
    QStringList out;
    if (!card->isVisible())
        return out;
    for (const char *kind : {"type", "category", "opening"}) {
        const QString name = QStringLiteral("extrasChip_") + QLatin1String(kind) + QStringLiteral("_text");
        if (view.find(name))
            out.append(view.textOf(name));
    }
    if (view.find(QStringLiteral("deliveryLine")))
        out.append(view.textOf(QStringLiteral("deliveryLine")));
    return out;
}

} // namespace kavri::test
