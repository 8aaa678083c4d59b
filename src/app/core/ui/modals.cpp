/*
 * Builds a QML popup over a page, opens it and turns its closing into a coroutine result.
 * openModal creates the view and ties its lifetime to the page; showModal adds a ModalWait that
 * stores the answer and wakes the coroutine. The view type must offer an open() method and the
 * signals closed() and finished(QVariant,bool), which are looked up by name at run time.
 */
#include "core/ui/modals.h"
#include "core/logging.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

namespace kavri::ui {

namespace detail {
void ModalWait::finish(const QVariant &result, bool answered)
{
    // An answer without a value becomes true, so the caller can tell it from a dismissal, which
    // leaves the optional empty.
    if (answered)
        answer = result.isValid() ? result : QVariant(true);
    // On the next turn, so the popup has finished closing before the opener goes on.
    QMetaObject::invokeMethod(this, &ModalWait::done, Qt::QueuedConnection);
}
} // namespace detail

QUrl moduleView(const QString &moduleFile)
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Kavri/") + moduleFile);
}

QObject *openModal(QQuickItem *page, const QUrl &view, const QVariantMap &properties)
{
    if (page == nullptr)
        return nullptr;
    QQmlEngine *engine = qmlEngine(page);
    if (engine == nullptr) {
        qCWarning(kavri::lcUi, "showModal: the page was not made by a QML engine");
        return nullptr;
    }
    QQmlComponent component(engine, view);
    if (component.isError()) {
        qCWarning(kavri::lcUi, "showModal: %s", qPrintable(component.errorString()));
        return nullptr;
    }
    QVariantMap initial = properties;
    // Set last, so it replaces any "parent" the caller passed. This is the visual parent; the
    // setParent call below sets the QObject owner.
    initial.insert(QStringLiteral("parent"), QVariant::fromValue(page));
    QQmlContext *context = qmlContext(page);
    QObject *modal = component.createWithInitialProperties(initial, context != nullptr ? context : engine->rootContext());
    if (modal == nullptr) {
        qCWarning(kavri::lcUi, "showModal: %s", qPrintable(component.errorString()));
        return nullptr;
    }
    // The page owns the popup while it shows (it goes with the page); a closed one is thrown away.
    modal->setParent(page);
    QObject::connect(modal, SIGNAL(closed()), modal, SLOT(deleteLater()));
    QMetaObject::invokeMethod(modal, "open");
    return modal;
}

QCoro::Task<std::optional<QVariant>> showModal(QQuickItem *page, QUrl view, QVariantMap properties)
{
    QObject *modal = openModal(page, view, properties);
    if (modal == nullptr)
        co_return std::nullopt;
    // Lives in the coroutine frame, so its connections and queued calls end with it when the
    // coroutine finishes.
    detail::ModalWait wait;
    QObject::connect(modal, SIGNAL(finished(QVariant,bool)), &wait, SLOT(finish(QVariant,bool)));
    // Gone with its page while open: no answer.
    QObject::connect(modal, &QObject::destroyed, &wait, [&wait] { wait.finish(QVariant(), false); });
    // Should the popup be destroyed after it has answered but before this resumes, the second
    // finish() passes answered as false and leaves the stored answer alone.
    co_await qCoro(&wait, &detail::ModalWait::done);
    co_return wait.answer;
}

QCoro::Task<std::optional<QVariant>> showModal(QQuickItem *page, const QString &moduleFile, QVariantMap properties)
{
    // This overload is no coroutine itself: the address is built before the call and passed by
    // value, so moduleFile need not outlive it.
    return showModal(page, moduleView(moduleFile), std::move(properties));
}

} // namespace kavri::ui
