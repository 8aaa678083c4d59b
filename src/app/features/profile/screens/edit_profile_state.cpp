/*
 * Fills the shop profile form from a profile and writes it back. The form lives in m_values, one
 * text per field key; a profile reaches it from setProfile, started or onProfileLoaded, and all of
 * them end in fill, which replaces the texts and sets m_ready. Only then does save run: it raises
 * m_saving, runSave turns the texts into an update, and storeProfile sends it and invalidates
 * myProfileProvider. A failure leaves the page open with the typed texts, while success closes it.
 */
#include "features/profile/screens/edit_profile_state.h"

#include "core/logging.h"
#include "features/auth/providers/auth_providers.h"
#include "core/router/app_router.h"
#include "core/ui/app_context.h"
#include "core/ui/message_bars.h"
#include "features/profile/providers/my_profile_provider.h"

#include <QColor>
#include <QVariantMap>

namespace kavri::profile {

using data::AuthRepository;
using data::Profile;

namespace {

// close() compares this with the screen on top of the router, so it must stay equal to the name
// the profile tab passes to pushScreen.
const QString kScreen = QStringLiteral("EditProfilePage");

// Stores the form for the signed-in user and shows the stored profile everywhere. Empty on success,
// else the failure's text. Signed out nothing could be stored, which is a failure, not a success.
QCoro::Task<QString> storeProfile(state::ProviderContainer *container, AuthRepository::ProfileUpdate update)
{
    try {
        const auto repository = container->read(authRepositoryProvider);
        if (!repository->currentUser())
            throw std::runtime_error("Not authenticated");
        co_await repository->updateProfile(std::move(update));
    } catch (...) {
        // Called inside the handler, while the exception is still the current one. The signed-out
        // case above takes the same way out, so the caller only has a text to look at.
        co_return currentFailureText();
    }
    // Must come after the awaited update: a reload started earlier could fetch the old row again.
    container->invalidate(myProfileProvider);
    co_return QString();
}

QString text(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

} // namespace

EditProfileState::EditProfileState(QObject *parent) : ui::ScreenState(parent)
{
    // All keys exist from the start, because setValue ignores a key the hash lacks.
    m_values = valuesOf(std::nullopt);
}

EditProfileState::~EditProfileState() = default;

const QStringList &EditProfileState::fieldKeys()
{
    // A new form field needs its key here and a matching line in both valuesOf and updateOf.
    static const QStringList keys{
        QStringLiteral("shopName"), QStringLiteral("bio"),       QStringLiteral("city"),
        QStringLiteral("country"),  QStringLiteral("phone"),     QStringLiteral("whatsapp"),
        QStringLiteral("website"),  QStringLiteral("instagram"), QStringLiteral("facebook"),
        QStringLiteral("tiktok"),   QStringLiteral("youtube"),   QStringLiteral("twitter"),
    };
    return keys;
}

QHash<QString, QString> EditProfileState::valuesOf(const std::optional<Profile> &profile)
{
    QHash<QString, QString> values;
    for (const QString &key : fieldKeys())
        values.insert(key, QString());
    if (!profile)
        return values;
    // Two keys differ from the profile's own field names: shopName is firstName and phone is
    // contactPhone. updateOf must use the same pairs, or a save would move a text into another
    // field.
    values[QStringLiteral("shopName")] = text(profile->firstName());
    values[QStringLiteral("bio")] = text(profile->bio());
    values[QStringLiteral("city")] = text(profile->city());
    values[QStringLiteral("country")] = text(profile->country());
    values[QStringLiteral("phone")] = text(profile->contactPhone());
    values[QStringLiteral("whatsapp")] = text(profile->whatsapp());
    values[QStringLiteral("website")] = text(profile->website());
    values[QStringLiteral("instagram")] = text(profile->instagram());
    values[QStringLiteral("facebook")] = text(profile->facebook());
    values[QStringLiteral("tiktok")] = text(profile->tiktok());
    values[QStringLiteral("youtube")] = text(profile->youtube());
    values[QStringLiteral("twitter")] = text(profile->twitter());
    return values;
}

AuthRepository::ProfileUpdate EditProfileState::updateOf(const QHash<QString, QString> &values)
{
    // A key missing from the hash yields an empty text, the same as a cleared field. A city typed
    // as "  Paris " is sent as "Paris".
    const auto trimmed = [&values](const char *key) { return values.value(QLatin1String(key)).trimmed(); };
    AuthRepository::ProfileUpdate update;
    update.firstName = trimmed("shopName");
    update.bio = trimmed("bio");
    update.city = trimmed("city");
    update.country = trimmed("country");
    update.contactPhone = trimmed("phone");
    update.whatsapp = trimmed("whatsapp");
    update.website = trimmed("website");
    update.instagram = trimmed("instagram");
    update.facebook = trimmed("facebook");
    update.tiktok = trimmed("tiktok");
    update.youtube = trimmed("youtube");
    update.twitter = trimmed("twitter");
    return update;
}

QVariant EditProfileState::profileValue() const
{
    return m_profile ? QVariant::fromValue(*m_profile) : QVariant();
}

void EditProfileState::setProfile(const QVariant &profile)
{
    // An invalid value or one of another type clears the profile, and started then waits for the
    // provider.
    if (profile.isValid() && profile.canConvert<Profile>())
        m_profile = profile.value<Profile>();
    else
        m_profile.reset();
    // Before the screen is attached the profile is only kept, and started fills the form from it.
    // Once the form is ready, a new profile no longer overwrites what was typed.
    if (isAttached() && m_profile && !m_ready)
        fill(m_profile);
}

void EditProfileState::started()
{
    connect(&context(), &ui::AppContext::appearanceChanged, this, &EditProfileState::appearanceChanged);
    Q_EMIT appearanceChanged();
    if (m_profile) {
        fill(m_profile);
        return;
    }
    // Opened before the profile had loaded: the form waits for it.
    m_wait = container().listen(myProfileProvider, [this] { onProfileLoaded(); });
    // Run once by hand for a value the provider already holds when the subscription begins.
    onProfileLoaded();
}

void EditProfileState::onProfileLoaded()
{
    if (m_ready)
        return;
    const auto value = container().read(myProfileProvider);
    if (value.isLoading())
        return;
    // Both failures below emit filled with m_ready still false, since loadError is announced by
    // that signal. The subscription is kept, so a profile that arrives later still fills the form
    // and clears the error.
    if (value.hasError()) {
        m_loadError = QStringLiteral("Could not load your profile: ") + value.errorMessage();
        Q_EMIT filled();
        return;
    }
    if (!value.value()) {
        m_loadError = QStringLiteral("Sign in to edit your shop profile.");
        Q_EMIT filled();
        return;
    }
    fill(value.value());
}

void EditProfileState::fill(const std::optional<Profile> &profile)
{
    m_values = valuesOf(profile);
    m_ready = true;
    m_loadError.clear();
    // Ends the wait, so later reloads of the provider, such as the one after a save, do not reach
    // the form.
    m_wait = {};
    Q_EMIT filled();
}

QVariantList EditProfileState::socialFields() const
{
    const bool dark = isAttached() && context().dark();
    const auto field = [](const char *key, const char *label, const char *hint, QColor color) {
        QColor badge = color;
        // Works on a copy, so "color" stays opaque while "badge" has 15 % opacity.
        badge.setAlphaF(0.15f);
        return QVariantMap{{QStringLiteral("key"), QString::fromLatin1(key)},
                           {QStringLiteral("label"), QString::fromUtf8(label)},
                           {QStringLiteral("hint"), QString::fromUtf8(hint)},
                           {QStringLiteral("color"), color},
                           {QStringLiteral("badge"), badge}};
    };
    return {
        field("instagram", "Instagram", "@yourhandle", QColor::fromRgb(0xFFE1306C)),
        field("facebook", "Facebook", "https://facebook.com/yourpage", QColor::fromRgb(0xFF1877F2)),
        field("tiktok", "TikTok", "@yourtiktok", dark ? QColor(Qt::white) : QColor(Qt::black)),
        field("youtube", "YouTube", "https://youtube.com/@yourchannel", QColor::fromRgb(0xFFFF0000)),
        field("twitter", "X / Twitter", "@yourhandle", QColor::fromRgb(0xFF1DA1F2)),
    };
}

void EditProfileState::setValue(const QString &key, const QString &text)
{
    if (m_values.contains(key))
        m_values[key] = text;
}

void EditProfileState::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    Q_EMIT savingChanged();
}

void EditProfileState::save()
{
    // Raising m_saving before the launch makes a second call return here while the first still
    // waits.
    if (!isAttached() || !m_ready || m_saving)
        return;
    setSaving(true);
    launch(runSave());
}

QCoro::Task<void> EditProfileState::runSave()
{
    // Named: g++ 12 can destroy temporaries of a co_await expression twice.
    QCoro::Task<QString> storing = storeProfile(&container(), updateOf(m_values));
    // The update was built from m_values before this wait, so texts typed during it are not sent.
    const QString failure = co_await guard(std::move(storing));
    if (!failure.isEmpty()) {
        // Lowered only on failure. After a success the flag stays up, which keeps another save out
        // while the page closes.
        setSaving(false);
        messages().show(ui::MessageBar::failure(QStringLiteral("Failed to save: ") + failure));
        co_return;
    }
    close();
    messages().show(ui::MessageBar::success(QStringLiteral("Shop profile saved!")));
}

void EditProfileState::close()
{
    // The user may have left, or opened another screen, while the save was waiting; popping
    // without this check would then remove the wrong screen.
    if (isAttached() && router().top().screen() == kScreen)
        router().pop();
}

} // namespace kavri::profile
