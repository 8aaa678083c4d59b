#pragma once

#include "core/backend/json.h"
#include "core/ui/screen_state.h"
#include "features/businesses/widgets/business_extras_form.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace kavri::shared {

// What the business edit sheet shows and does while it is open: the loaded page's texts, its type,
// hours and photo, saving (the sheet stays open, busy and not dismissible until the main columns,
// the extras and the photo are written; a refused main update keeps it open with what was typed),
// and deleting the page after the typed confirmation.
class BusinessEditor : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showBusinessEditSheet.")
    // "name", "description", "phone", "whatsapp", "email", "website", "address", "delivery".
    Q_PROPERTY(QVariantMap fields READ fields NOTIFY fieldsChanged)
    Q_PROPERTY(kavri::businesses::BusinessExtrasForm *extras READ extras CONSTANT)
    Q_PROPERTY(QString photoLabel READ photoLabel NOTIFY photoLabelChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The page the sheet is opened on; dialogs and pickers open over it too.
    Q_PROPERTY(QQuickItem *page READ page CONSTANT)
public:
    BusinessEditor(QString businessId, QQuickItem *page, QObject *parent = nullptr);

    // Fills the form from the loaded row.
    void load(const backend::Json &row);

    QVariantMap fields() const { return m_fields; }
    QString field(const QString &key) const { return m_fields.value(key).toString(); }
    Q_INVOKABLE void setField(const QString &key, const QString &text);
    businesses::BusinessExtrasForm *extras() const { return m_extras; }
    QString photoLabel() const;
    bool busy() const { return m_busy; }
    QQuickItem *page() const { return m_page; }
    const QString &ownerId() const { return m_ownerId; }

    // The main update: the name trimmed, and description, contacts and address trimmed or null.
    backend::Json mainUpdate() const;
    // Type and category (only with a type), delivery areas (trimmed or null), and the opening hours
    // when the days or times were changed here or when none were stored (the shown defaults).
    backend::Json extrasUpdate() const;
    // Whether the delete dialog's text confirms: "DELETE", surrounding spaces allowed.
    static bool confirmsDelete(const QString &typed);

    // "Save changes".
    Q_INVOKABLE void save();
    // "Delete this business": the typed confirmation, then the deletion.
    Q_INVOKABLE void askDelete();

Q_SIGNALS:
    void fieldsChanged();
    void photoLabelChanged();
    void busyChanged();
    // The sheet closes with this result.
    void finished(bool saved);

protected:
    void started() override;

private:
    void setBusy(bool busy);
    QCoro::Task<void> runSave();
    QCoro::Task<void> runDelete();

    QString m_businessId;
    QPointer<QQuickItem> m_page;
    QString m_ownerId;
    bool m_hadLogo = false;
    bool m_hoursStored = false;
    QVariantMap m_fields;
    businesses::BusinessExtrasForm *m_extras;
    bool m_busy = false;
};

// Loads the business, lets its owner edit it in a bottom sheet over `page`, and writes the
// changes. True when the user saved and the main update succeeded; false when the business could
// not be loaded, the sheet was dismissed (nothing is written), or the business was deleted. After a
// save or a delete, the directory, the user's pages and that business's page are loaded again; a
// save once started runs to its end even when the page goes meanwhile.
QCoro::Task<bool> showBusinessEditSheet(QQuickItem *page, QString businessId);

} // namespace kavri::shared
