#pragma once

#include "core/backend/json.h"
#include "core/ui/provider_list_model.h"
#include "core/ui/screen_state.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace kavri::businesses {

// One entry of the user's businesses, read from a loaded row.
class MyBusinessRow
{
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    // The type and the city that are present, joined by " · ".
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    // Empty without a logo.
    Q_PROPERTY(QString logoUrl READ logoUrl CONSTANT)
public:
    MyBusinessRow() = default;
    // A row of the select below; a value of another kind reads as absent.
    static MyBusinessRow fromJson(const backend::Json &row);

    const QString &id() const { return m_id; }
    const QString &name() const { return m_name; }
    const QString &subtitle() const { return m_subtitle; }
    const QString &logoUrl() const { return m_logoUrl; }

private:
    QString m_id;
    QString m_name;
    QString m_subtitle;
    QString m_logoUrl;
};

class MyBusinessesListModel : public kavri::ui::KeyedListModel
{
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit MyBusinessesListModel(QObject *parent = nullptr);
    void setRows(const QList<MyBusinessRow> &rows);
};

// The signed-in user's businesses, read by the screen itself when it opens and again after a save
// in the edit sheet; a later load keeps the rows shown until its answer replaces them. A failed
// load is silent. Signed out, nothing is asked and the empty view shows.
class MyBusinessesScreenState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool emptyShown READ emptyShown NOTIFY changed)
    Q_PROPERTY(kavri::ui::KeyedListModel *rows READ rows CONSTANT)
public:
    explicit MyBusinessesScreenState(QObject *parent = nullptr);
    ~MyBusinessesScreenState() override;

    static QString selectColumns();

    bool loading() const { return m_loading; }
    bool emptyShown() const { return !m_loading && m_rows->rowCount() == 0; }
    ui::KeyedListModel *rows() const { return m_rows; }

    Q_INVOKABLE void openBusiness(const QString &id);
    Q_INVOKABLE void createBusiness();
    // The edit sheet for the business, over `page`; a save loads the list again.
    Q_INVOKABLE void edit(QQuickItem *page, const QString &id);

Q_SIGNALS:
    void changed();

protected:
    void started() override;

private:
    QCoro::Task<void> load();
    QCoro::Task<void> runEdit(QQuickItem *page, QString id);

    bool m_loading = true;
    MyBusinessesListModel *m_rows;
};

} // namespace kavri::businesses

Q_DECLARE_METATYPE(kavri::businesses::MyBusinessRow)
