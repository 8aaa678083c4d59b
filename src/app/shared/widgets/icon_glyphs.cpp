#include "shared/widgets/icon_glyphs.h"

#include <QSet>

namespace kavri::shared {

bool iconHasDirection(const QString &name)
{
    static const QSet<QString> directional{
        QStringLiteral("arrow_back"),          QStringLiteral("arrow_back_ios"),
        QStringLiteral("arrow_back_ios_new"),  QStringLiteral("arrow_forward"),
        QStringLiteral("arrow_forward_ios"),   QStringLiteral("arrow_left"),
        QStringLiteral("arrow_right"),         QStringLiteral("chevron_left"),
        QStringLiteral("chevron_right"),       QStringLiteral("keyboard_arrow_left"),
        QStringLiteral("keyboard_arrow_right"), QStringLiteral("navigate_before"),
        QStringLiteral("navigate_next"),       QStringLiteral("first_page"),
        QStringLiteral("last_page"),           QStringLiteral("send"),
        QStringLiteral("reply"),               QStringLiteral("undo"),
        QStringLiteral("redo"),                QStringLiteral("login"),
        QStringLiteral("logout"),              QStringLiteral("exit_to_app"),
        QStringLiteral("star_half"),           QStringLiteral("list"),
    };
    return directional.contains(name);
}

} // namespace kavri::shared
