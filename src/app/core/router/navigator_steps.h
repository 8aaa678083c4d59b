#pragma once

#include "core/router/page.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kavri::router {

// One operation on the root navigator's StackView, as the view applies it:
//   keep    frame `index` stays and takes the page's new value (the shell's new tab)
//   popTo   pop down to frame `index`
//   push    push a frame for `page`
//   replace replace the top frame by one for `page`
// `animated`: with the kind's transition, else at once.
class NavigatorStep
{
    Q_GADGET
    QML_VALUE_TYPE(navigatorStep)
    Q_PROPERTY(QString kind MEMBER kind CONSTANT)
    Q_PROPERTY(int index MEMBER index CONSTANT)
    Q_PROPERTY(kavri::router::Page page MEMBER page CONSTANT)
    Q_PROPERTY(bool animated MEMBER animated CONSTANT)
public:
    QString kind;
    int index = -1;
    Page page;
    bool animated = false;
};

// The steps that turn the frames shown (their pages' serials, bottom first) into `pages`. Frames
// whose serial matches from the bottom are kept with their screens; a shorter stack pops with the
// transition; new pages above the kept ones are pushed, the last one sliding in when it is
// animated and something lay below; a stack rebuilt above the kept frames pops at once to the
// first changed frame and replaces it.
QList<NavigatorStep> navigatorSteps(const QList<int> &shownSerials, const QList<Page> &pages);

} // namespace kavri::router

Q_DECLARE_METATYPE(kavri::router::NavigatorStep)
