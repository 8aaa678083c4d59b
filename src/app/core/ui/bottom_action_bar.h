#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace kavri::ui {

// What `BottomActionBar.marked: true` attaches to an item: it is its page's bottom action bar.
class BottomActionBarMark : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool marked READ marked WRITE setMarked NOTIFY markedChanged)
public:
    explicit BottomActionBarMark(QObject *bar);
    ~BottomActionBarMark() override;

    bool marked() const { return m_marked; }
    void setMarked(bool marked);
    QQuickItem *bar() const { return m_bar; }

Q_SIGNALS:
    void markedChanged();

private:
    QPointer<QQuickItem> m_bar;
    bool m_marked = false;
};

// Marks a page's bottom action bar (the tab bar, a listing's buttons, a chat's input):
//
//   Rectangle { id: actionBar; BottomActionBar.marked: true; ... }
//
// The message bars float above the marked bar of the page on top, never over it.
class BottomActionBar : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("BottomActionBar is used as an attached property.")
    QML_ATTACHED(kavri::ui::BottomActionBarMark)
public:
    static BottomActionBarMark *qmlAttachedProperties(QObject *object);

    // The height of the tallest marked bar shown inside `page` (0 without one).
    static qreal heightWithin(const QQuickItem *page);
};

// The room a page's marked bottom action bar takes at its bottom, followed as it changes.
class BottomActionBarInset : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(qreal height READ height NOTIFY heightChanged)
public:
    explicit BottomActionBarInset(QObject *parent = nullptr);

    QQuickItem *page() const { return m_page; }
    void setPage(QQuickItem *page);
    qreal height() const { return m_height; }

Q_SIGNALS:
    void pageChanged();
    void heightChanged();

private:
    void update();

    QPointer<QQuickItem> m_page;
    qreal m_height = 0;
};

} // namespace kavri::ui
