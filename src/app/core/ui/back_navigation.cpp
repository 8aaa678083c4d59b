#include "core/ui/back_navigation.h"

#include <QQuickItem>

namespace kavri::ui {

QQuickItem *BackNavigation::backControlIn(QQuickItem *page)
{
    if (page == nullptr || !page->isVisible() || !page->isEnabled())
        return nullptr;
    if (page->property("backControl").toBool())
        return page;
    const auto children = page->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *control = backControlIn(child))
            return control;
    }
    return nullptr;
}

bool BackNavigation::goBack(QQuickItem *page) const
{
    QQuickItem *control = backControlIn(page);
    if (control == nullptr)
        return false;
    // The control's own click handler decides (pop, or the page's own back action).
    return QMetaObject::invokeMethod(control, "clicked");
}

} // namespace kavri::ui
