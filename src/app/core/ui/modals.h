#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <optional>

class QQuickItem;

namespace kavri::ui {

// Opens a modal sheet or dialog (a view built on ModalSheet / ModalDialog) over `page`, the item it
// belongs to (a screen's root inside the app column), and resumes with its answer once it has
// closed: the value given to `answer(value)`, or none when it was dismissed (Esc, a press outside,
// a drag down) or `page` went away while it was open. A view that cannot be built is none too.
//
//   const auto address = co_await ui::showModal(page, QStringLiteral("features/auth/screens/ResetPasswordDialog.qml"),
//                                               {{QStringLiteral("email"), current}});
//   if (address) ...
QCoro::Task<std::optional<QVariant>> showModal(QQuickItem *page, QUrl view, QVariantMap properties = {});
// `moduleFile` is the view's path inside the Kavri module.
QCoro::Task<std::optional<QVariant>> showModal(QQuickItem *page, const QString &moduleFile,
                                               QVariantMap properties = {});

// Builds and opens the view without waiting for its answer; nullptr when it cannot be built.
QObject *openModal(QQuickItem *page, const QUrl &view, const QVariantMap &properties);

// The module address of a view inside the Kavri module.
QUrl moduleView(const QString &moduleFile);

namespace detail {
// Holds the answer until the waiting coroutine runs again.
class ModalWait : public QObject
{
    Q_OBJECT
public:
    std::optional<QVariant> answer;
public Q_SLOTS:
    void finish(const QVariant &result, bool answered);
Q_SIGNALS:
    void done();
};
} // namespace detail

} // namespace kavri::ui
