#pragma once

#include "core/state/state.h"
#include "core/ui/screen_state.h"
#include "data/models/profile.h"
#include "data/repositories/auth_repository.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kavri::profile {

// The shop profile editor: the shop's name, description, city and country, its contact details and
// social accounts. Opened without a profile (before it had loaded), it waits for the signed-in user's
// profile and fills the form from it before saving is possible, so a save never blanks stored values.
//
// The field keys: shopName, bio, city, country, phone, whatsapp, website, instagram, facebook,
// tiktok, youtube, twitter.
class EditProfileState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    // The profile the page was opened with, or none.
    Q_PROPERTY(QVariant profile READ profileValue WRITE setProfile NOTIFY filled)
    // The fields hold the stored values and Save may run.
    Q_PROPERTY(bool ready READ ready NOTIFY filled)
    // Why the form could not be filled; empty otherwise.
    Q_PROPERTY(QString loadError READ loadError NOTIFY filled)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    // {key, label, hint, color, badge (the colour faint)} of the social accounts, in the order shown.
    Q_PROPERTY(QVariantList socialFields READ socialFields NOTIFY appearanceChanged)
public:
    explicit EditProfileState(QObject *parent = nullptr);
    ~EditProfileState() override;

    static const QStringList &fieldKeys();
    // What the form starts with for a profile (every key; "" for what is not stored).
    static QHash<QString, QString> valuesOf(const std::optional<data::Profile> &profile);
    // The update a save sends for the form's values: every field, trimmed, empty texts included.
    static data::AuthRepository::ProfileUpdate updateOf(const QHash<QString, QString> &values);

    QVariant profileValue() const;
    void setProfile(const QVariant &profile);
    bool ready() const { return m_ready; }
    QString loadError() const { return m_loadError; }
    bool saving() const { return m_saving; }
    QVariantList socialFields() const;

    // The text a field holds (as typed).
    Q_INVOKABLE QString value(const QString &key) const { return m_values.value(key); }
    Q_INVOKABLE void setValue(const QString &key, const QString &text);
    // Stores the form; the page closes after a save that was stored.
    Q_INVOKABLE void save();
    // Closes the page, storing nothing.
    Q_INVOKABLE void close();

Q_SIGNALS:
    // The form was filled from a profile: the fields read their values again.
    void filled();
    void savingChanged();
    void appearanceChanged();

protected:
    void started() override;

private:
    void fill(const std::optional<data::Profile> &profile);
    void onProfileLoaded();
    void setSaving(bool saving);
    QCoro::Task<void> runSave();

    std::optional<data::Profile> m_profile;
    QHash<QString, QString> m_values;
    bool m_ready = false;
    bool m_saving = false;
    QString m_loadError;
    state::ProviderSubscription m_wait;
};

} // namespace kavri::profile
