/*
 * Tracks which items are marked as bottom bars and lets each inset follow the room they take on
 * its page. The marks share one process-wide list and one signal object. A mark announces when it
 * is set or cleared and when its item changes visibility, height or parent; an inset then measures
 * its page again and signals only a real difference. List and signal have no lock, so marks and
 * insets must all live on one thread.
 */
#include "core/ui/bottom_action_bar.h"

#include <QList>

#include <algorithm>
#include <utility>

namespace kavri::ui {

namespace {

class Changes : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void changed();
};

Changes &changeSignal()
{
    static Changes changes;
    return changes;
}

QList<BottomActionBarMark *> &markedBars()
{
    static QList<BottomActionBarMark *> bars;
    return bars;
}

void announce()
{
    Q_EMIT changeSignal().changed();
}

bool inside(const QQuickItem *item, const QQuickItem *page)
{
    for (const QQuickItem *at = item; at != nullptr; at = at->parentItem()) {
        if (at == page)
            return true;
    }
    return false;
}

} // namespace

BottomActionBarMark::BottomActionBarMark(QObject *bar)
    : QObject(bar)
    , m_bar(qobject_cast<QQuickItem *>(bar))
{
    if (m_bar) {
        connect(m_bar, &QQuickItem::visibleChanged, this, [] { announce(); });
        connect(m_bar, &QQuickItem::heightChanged, this, [] { announce(); });
        connect(m_bar, &QQuickItem::parentChanged, this, [] { announce(); });
    }
}

BottomActionBarMark::~BottomActionBarMark()
{
    // The list holds raw pointers, so a mark must leave it before it dies. One that was never
    // marked is not found and announces nothing.
    if (markedBars().removeOne(this))
        announce();
}

BottomActionBarMark *BottomActionBar::qmlAttachedProperties(QObject *object)
{
    return new BottomActionBarMark(object);
}

void BottomActionBarMark::setMarked(bool marked)
{
    if (m_marked == marked)
        return;
    m_marked = marked;
    if (marked)
        markedBars().append(this);
    else
        markedBars().removeOne(this);
    Q_EMIT markedChanged();
    announce();
}

qreal BottomActionBar::heightWithin(const QQuickItem *page)
{
    qreal height = 0;
    if (page == nullptr)
        return height;
    // The tallest bar counts, not the sum: bars of 56 and 80 give 80. isVisible() is also false
    // under a hidden ancestor.
    for (const BottomActionBarMark *mark : std::as_const(markedBars())) {
        const QQuickItem *bar = mark->bar();
        if (bar != nullptr && bar->isVisible() && inside(bar, page))
            height = std::max(height, bar->height());
    }
    return height;
}

BottomActionBarInset::BottomActionBarInset(QObject *parent)
    : QObject(parent)
{
    connect(&changeSignal(), &Changes::changed, this, &BottomActionBarInset::update);
}

void BottomActionBarInset::setPage(QQuickItem *page)
{
    if (m_page == page)
        return;
    m_page = page;
    Q_EMIT pageChanged();
    update();
}

void BottomActionBarInset::update()
{
    const qreal height = BottomActionBar::heightWithin(m_page);
    // qFuzzyCompare is useless near zero, so both sides are shifted by 1: 0 against 0 becomes 1
    // against 1.
    if (qFuzzyCompare(height + 1, m_height + 1))
        return;
    m_height = height;
    Q_EMIT heightChanged();
}

} // namespace kavri::ui

#include "bottom_action_bar.moc"
