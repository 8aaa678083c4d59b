/*
 * Holds the form that creates a business page or a shop, checks it and carries the submission
 * through. Typed texts live in m_fields, while the photo, the business type and the hours live in
 * m_extras. runSubmit() validates both, copies the texts into the create notifier, fixes the
 * extras, creates the business and then writes the extras under the new id. busy() covers that
 * whole stretch and keeps submit() from starting twice. m_isShop selects the wording, and a change
 * of the user key empties the form.
 */
#include "features/businesses/screens/create_business_screen_state.h"

#include "core/providers/backend_client_provider.h"
#include "core/router/app_router.h"
#include "core/ui/app_context.h"
#include "core/ui/clock.h"
#include "core/ui/message_bars.h"
#include "features/businesses/models/business_extras.h"
#include "features/businesses/providers/business_providers.h"

#include <QColor>

namespace kavri::businesses {

namespace {

// The closed set of text fields: the constructor and resetForm() fill m_fields from it, and
// setField() ignores other keys. A new field has to be added here first, then passed on in
// copyInto() or, like "delivery", to the extras.
const QStringList &fieldKeys()
{
    static const QStringList keys{
        QStringLiteral("name"),     QStringLiteral("description"), QStringLiteral("phone"),
        QStringLiteral("whatsapp"), QStringLiteral("email"),       QStringLiteral("website"),
        QStringLiteral("city"),     QStringLiteral("country"),     QStringLiteral("address"),
        QStringLiteral("instagram"), QStringLiteral("facebook"),   QStringLiteral("youtube"),
        QStringLiteral("tiktok"),   QStringLiteral("twitter"),     QStringLiteral("linkedin"),
        QStringLiteral("telegram"), QStringLiteral("delivery")};
    return keys;
}

// The color's alpha counts, since fromRgba() reads it: 0xFFE1306C is opaque, while 0x00E1306C
// would be invisible. Name and hint are read as UTF-8, key and icon as Latin-1.
QVariantMap socialField(const char *key, const char *name, const char *hint, QRgb color, const char *icon)
{
    return {{QStringLiteral("key"), QString::fromLatin1(key)},
            {QStringLiteral("name"), QString::fromUtf8(name)},
            {QStringLiteral("hint"), QString::fromUtf8(hint)},
            {QStringLiteral("color"), QColor::fromRgba(color)},
            {QStringLiteral("icon"), QString::fromLatin1(icon)}};
}

// Copies the texts as typed into the create form's notifier.
void copyInto(CreateBusinessNotifier &notifier, const CreateBusinessScreenState &form)
{
    // Nothing is trimmed on the way: runSubmit() trims only to count, so " Amani " passes as 5
    // characters and is handed over with its blanks. "delivery" is left out because it travels
    // with the extras.
    notifier.setName(form.field(QStringLiteral("name")));
    notifier.setDescription(form.field(QStringLiteral("description")));
    notifier.setPhone(form.field(QStringLiteral("phone")));
    notifier.setWhatsapp(form.field(QStringLiteral("whatsapp")));
    notifier.setEmail(form.field(QStringLiteral("email")));
    notifier.setWebsite(form.field(QStringLiteral("website")));
    notifier.setCity(form.field(QStringLiteral("city")));
    notifier.setCountry(form.field(QStringLiteral("country")));
    notifier.setAddress(form.field(QStringLiteral("address")));
    notifier.setInstagram(form.field(QStringLiteral("instagram")));
    notifier.setFacebook(form.field(QStringLiteral("facebook")));
    notifier.setYoutube(form.field(QStringLiteral("youtube")));
    notifier.setTiktok(form.field(QStringLiteral("tiktok")));
    notifier.setTwitter(form.field(QStringLiteral("twitter")));
    notifier.setLinkedin(form.field(QStringLiteral("linkedin")));
    notifier.setTelegram(form.field(QStringLiteral("telegram")));
}

// The writes after the creation; they end with the feed loaded again, so a directory that loaded
// the new page without its logo shows it with it. Touches no screen, so it runs to its end.
QCoro::Task<void> finishCreation(state::ProviderContainer *container, QString businessId, QString ownerId,
                                 std::optional<platform::PickedFile> photo, backend::Json extras, qint64 nowMs)
{
    // The ids, the photo and the extras are the coroutine's own copies, so the writes do not
    // depend on what becomes of the form meanwhile.
    backend::BackendClient *client = container->read(backendClientProvider);
    co_await writeNewBusinessExtras(*client, businessId, ownerId, std::move(photo), std::move(extras), nowMs);
    container->invalidate(businessesFeedProvider);
    container->invalidate(myBusinessesProvider);
}

} // namespace

CreateBusinessScreenState::CreateBusinessScreenState(QObject *parent)
    : ScreenState(parent), m_extras(new BusinessExtrasForm(this))
{
    // photoLabel() is worked out from the extras form, so that form's signal is passed on for the
    // label to be read again.
    connect(m_extras, &BusinessExtrasForm::photoChanged, this, &CreateBusinessScreenState::photoLabelChanged);
    // The keys must exist from the start, because setField() refuses a key that m_fields does not
    // contain.
    for (const QString &key : fieldKeys())
        m_fields.insert(key, QString());
}

CreateBusinessScreenState::~CreateBusinessScreenState() = default;

void CreateBusinessScreenState::started()
{
    m_extras->attach(context());
    // busy() reads isSubmitting from this provider, so its changes are announced as busyChanged.
    m_createState = container().listen(createBusinessProvider, this, &CreateBusinessScreenState::busyChanged);
    // Another account starts from an empty form.
    m_user = container().listen(state::userKeyProvider, [this] { resetForm(); });
}

void CreateBusinessScreenState::setIsShop(bool shop)
{
    if (shop == m_isShop)
        return;
    // The titles, hints and messages are worked out from this flag on each read, so there is no
    // other text to update.
    m_isShop = shop;
    emit isShopChanged();
}

QString CreateBusinessScreenState::title() const
{
    return m_isShop ? QStringLiteral("Open a Shop") : QStringLiteral("Create Business Page");
}

QString CreateBusinessScreenState::firstSectionTitle() const
{
    return m_isShop ? QStringLiteral("Shop Details") : QStringLiteral("Business Info");
}

QString CreateBusinessScreenState::nameLabel() const
{
    return m_isShop ? QStringLiteral("Shop Name *") : QStringLiteral("Business Name *");
}

QString CreateBusinessScreenState::nameHint() const
{
    return m_isShop ? QStringLiteral("e.g. Mama Rose Fashion") : QStringLiteral("e.g. Kampala Digital Studio");
}

QString CreateBusinessScreenState::descriptionHint() const
{
    return m_isShop ? QStringLiteral("What do you sell? Who are your customers?")
                    : QStringLiteral("What does your business do?");
}

QString CreateBusinessScreenState::submitLabel() const
{
    return m_isShop ? QStringLiteral("Open Shop") : QStringLiteral("Create Business Page");
}

QString CreateBusinessScreenState::successMessage() const
{
    return m_isShop ? QStringLiteral("Shop created!") : QStringLiteral("Business page created!");
}

void CreateBusinessScreenState::setField(const QString &key, const QString &text)
{
    // An unknown key is dropped without a signal. An unchanged text is dropped too, so a field
    // that writes back what it was just given causes no further round.
    if (!m_fields.contains(key) || m_fields.value(key).toString() == text)
        return;
    m_fields.insert(key, text);
    emit fieldsChanged();
}

QString CreateBusinessScreenState::photoLabel() const
{
    return m_extras->photoPicked() ? QStringLiteral("Photo selected ✓") : QStringLiteral("Add logo / cover photo");
}

QVariantList CreateBusinessScreenState::socialFields()
{
    // Each key must also be in fieldKeys(), or what is typed into that field would be ignored by
    // setField(). The order here is the list's own and differs from fieldKeys(): TikTok stands
    // before YouTube.
    return {
        socialField("instagram", "Instagram", "@yourhandle", 0xFFE1306C, "camera_alt"),
        socialField("facebook", "Facebook", "facebook.com/yourpage", 0xFF1877F2, "facebook"),
        socialField("tiktok", "TikTok", "@yourtiktok", 0xFF000000, "music_video"),
        socialField("youtube", "YouTube", "youtube.com/@yourchannel", 0xFFFF0000, "play_circle"),
        socialField("twitter", "X / Twitter", "@yourhandle", 0xFF1DA1F2, "alternate_email"),
        socialField("linkedin", "LinkedIn", "linkedin.com/in/yourprofile", 0xFF0A66C2, "work"),
        socialField("telegram", "Telegram", "@yourtelegram", 0xFF2CA5E0, "send"),
    };
}

bool CreateBusinessScreenState::busy() const
{
    // m_finishing spans the creation and the writing of the extras, so the answer does not hang on
    // when the notifier ends isSubmitting.
    if (m_finishing)
        return true;
    return isAttached() && container().read(createBusinessProvider).isSubmitting;
}

void CreateBusinessScreenState::setFinishing(bool finishing)
{
    if (finishing == m_finishing)
        return;
    m_finishing = finishing;
    emit busyChanged();
}

void CreateBusinessScreenState::resetForm()
{
    // The texts are blanked one by one instead of clearing the map, which would remove the keys
    // setField() looks for.
    for (const QString &key : fieldKeys())
        m_fields.insert(key, QString());
    emit fieldsChanged();
    // The empty type makes runSubmit() ask for a business type again.
    m_extras->load(QString(), WeekHours::defaults());
}

void CreateBusinessScreenState::submit()
{
    // runSubmit() reaches setFinishing(true) before its first suspension, so a second tap during
    // the creation finds busy() true and is ignored.
    if (isAttached() && !busy())
        launch(runSubmit());
}

QCoro::Task<void> CreateBusinessScreenState::runSubmit()
{
    const auto fail = [this](const QString &text) { messages().show(ui::MessageBar::failure(text)); };
    // The checks stop at the first failure, so one message is shown at a time. They come before
    // setFinishing(true), so returning leaves nothing to undo. " A " trims to 1 character and is
    // refused.
    if (field(QStringLiteral("name")).trimmed().size() < 2) {
        fail(QStringLiteral("Enter your business name (at least 2 characters)."));
        co_return;
    }
    // Counted without outer blanks: "Shoes shop" has exactly 10 characters and passes.
    if (field(QStringLiteral("description")).trimmed().size() < 10) {
        fail(QStringLiteral("Add a short description (at least 10 characters)."));
        co_return;
    }
    if (m_extras->businessType().isEmpty()) {
        fail(QStringLiteral("Choose your business type."));
        co_return;
    }

    CreateBusinessNotifier &notifier = container().read(createBusinessProvider.notifier);
    copyInto(notifier, *this);
    // What the extras are made of is taken now, as the form stands when the user submits.
    const std::optional<platform::PickedFile> photo = m_extras->photo();
    const backend::Json extras =
        newBusinessExtras(m_extras->businessType(), m_extras->hours(), field(QStringLiteral("delivery")));
    // Read before the creation is awaited, so the owner passed to the extras is the user who
    // submitted, even if the account changes during the wait.
    const std::optional<QString> ownerId = [this]() -> std::optional<QString> {
        const auto user = container().read(backendClientProvider)->currentUser();
        return user ? std::optional<QString>(user->id()) : std::nullopt;
    }();

    // Both buttons stay disabled from here until the extras are written.
    setFinishing(true);
    // An empty result stands for a failed creation; there is no id then to write the extras under.
    const std::optional<QString> businessId = co_await guard(notifier.create());
    if (!businessId) {
        // Released before the message so the user can try again; the typed texts stay, as nothing
        // resets the form on this path.
        setFinishing(false);
        const std::optional<QString> error = container().read(createBusinessProvider).error;
        // The notifier's own error text is preferred; the general sentence is used when it left
        // none.
        fail(error.value_or(QStringLiteral("Failed to create. Please try again.")));
        co_return;
    }
    // Read after the creation, so the time passed on is that of the extras' writing and not of the
    // tap.
    const qint64 nowMs = container().read(ui::clockProvider).now().toMSecsSinceEpoch();
    // Awaited so that the buttons stay disabled, and the success message and the move to the home
    // page wait, until this step ends.
    co_await guard(finishCreation(&container(), *businessId, ownerId.value_or(QString()), photo, extras, nowMs));
    setFinishing(false);
    // The create state is held in the container and not in this screen, so it is reset explicitly.
    // The notifier is read afresh instead of reusing the reference taken before the suspensions.
    container().read(createBusinessProvider.notifier).reset();
    messages().show(ui::MessageBar::success(successMessage()).withRadius(12));
    router().go(QStringLiteral("/home"));
}

} // namespace kavri::businesses
