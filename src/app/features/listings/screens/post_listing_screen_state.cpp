#include "features/listings/screens/post_listing_screen_state.h"

#include "core/logging.h"
#include "core/providers/platform_providers.h"
#include "core/router/app_router.h"
#include "core/ui/app_context.h"
#include "core/ui/message_bars.h"
#include "features/home/providers/home_provider.h"
#include "features/listings/providers/post_listing_provider.h"
#include "features/listings/widgets/photo_thumb_image.h"

#include <QHash>
#include <QVariantMap>

namespace kavri::listings {

namespace {

const QString kHome = QStringLiteral("/home");

// What the picker handed back; nothing when it failed (no message: the user simply picks again).
QCoro::Task<QList<platform::PickedFile>> pickSeveral(std::shared_ptr<platform::ImagePicker> picker)
{
    try {
        co_return co_await picker->pickMultiImage();
    } catch (...) {
        qCInfo(lcFeatures) << "no photos picked:" << currentFailureText();
        co_return QList<platform::PickedFile>();
    }
}

} // namespace

QString digitsOnly(const QString &text)
{
    QString digits;
    digits.reserve(text.size());
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    return digits;
}

QString postFailureMessage(const std::optional<QString> &error)
{
    if (error && error->contains(QLatin1String("Not authenticated")))
        return QStringLiteral("Please log in to post a listing.");
    return QStringLiteral("Could not post listing: ") + (error ? *error : QStringLiteral("please try again"));
}

QValidator::State DigitsOnlyValidator::validate(QString &input, int &position) const
{
    const QString kept = digitsOnly(input);
    if (kept.size() != input.size()) {
        // The cursor stays after the digits that were before it.
        position = int(digitsOnly(input.left(position)).size());
        input = kept;
    }
    return Acceptable;
}

PickedPhotoModel::PickedPhotoModel(QObject *parent) : ui::KeyedListModel(PickedPhoto::staticMetaObject, parent) {}

void PickedPhotoModel::setPhotos(const QList<platform::PickedFile> &files)
{
    // A file added twice is one picture in two places: its second place gets a key of its own.
    QHash<quint64, int> seen;
    QList<Row> rows;
    rows.reserve(files.size());
    for (const platform::PickedFile &file : files) {
        const PickedPhoto photo(file);
        const int repeat = seen[file.serial]++;
        const QString key = repeat == 0 ? photo.key() : photo.key() + QLatin1Char('#') + QString::number(repeat);
        rows.append(Row{key, QVariant::fromValue(photo)});
    }
    applyRows(std::move(rows));
}

PostListingScreenState::PostListingScreenState(QObject *parent)
    : ui::ScreenState(parent), m_photos(new PickedPhotoModel(this))
{
}

PostListingScreenState::~PostListingScreenState() = default;

void PostListingScreenState::started()
{
    home::retryFailedCategories(container());
    m_form = container().listen(
        postListingProvider,
        [this](const PostListingState &form) {
            m_photos->setPhotos(form.images());
            emit formChanged();
        },
        true);
    m_categories =
        container().listen(home::categoriesProvider, this, &PostListingScreenState::categoriesChanged, true);
}

PostListingState PostListingScreenState::form() const
{
    return isAttached() ? container().read(postListingProvider) : PostListingState();
}

QString PostListingScreenState::title() const
{
    return form().title();
}

QString PostListingScreenState::description() const
{
    return form().description();
}

QString PostListingScreenState::price() const
{
    return form().price();
}

QString PostListingScreenState::location() const
{
    return form().location();
}

QString PostListingScreenState::stock() const
{
    return form().stock();
}

bool PostListingScreenState::canPost() const
{
    const PostListingState current = form();
    return isAttached() && current.isValid() && !current.isSubmitting();
}

bool PostListingScreenState::valid() const
{
    return form().isValid();
}

bool PostListingScreenState::submitting() const
{
    return form().isSubmitting();
}

int PostListingScreenState::photoCount() const
{
    return int(form().images().size());
}

QString PostListingScreenState::photoCounter() const
{
    return QString::number(photoCount()) + QLatin1Char('/') + QString::number(kMaxPhotos);
}

bool PostListingScreenState::categoriesLoading() const
{
    return isAttached() && container().read(home::categoriesProvider).isLoading();
}

QVariantList PostListingScreenState::categories() const
{
    QVariantList chips;
    if (!isAttached())
        return chips;
    const auto value = container().read(home::categoriesProvider);
    if (value.isLoading() || value.hasError() || !value.hasValue())
        return chips;
    for (const data::Category &category : value.value())
        chips.append(QVariantMap{{QStringLiteral("id"), category.id()}, {QStringLiteral("name"), category.name()}});
    return chips;
}

QVariant PostListingScreenState::categoryId() const
{
    const std::optional<qint64> id = form().categoryId();
    return id ? QVariant(*id) : QVariant();
}

QString PostListingScreenState::currency() const
{
    return form().currency();
}

int PostListingScreenState::currencyIndex() const
{
    return int(postCurrencies().indexOf(currency()));
}

QString PostListingScreenState::condition() const
{
    return form().condition();
}

QStringList PostListingScreenState::currencies() const
{
    return postCurrencies();
}

QStringList PostListingScreenState::conditions() const
{
    return postConditions();
}

QColor PostListingScreenState::thumbPlaceholder() const
{
    return QColor::fromRgb(0xFFE5E7EB);
}

QColor PostListingScreenState::coverBackdrop() const
{
    return QColor::fromRgba(0x8A000000);
}

void PostListingScreenState::setTitle(const QString &text)
{
    container().read(postListingProvider.notifier).setTitle(text);
}

void PostListingScreenState::setDescription(const QString &text)
{
    container().read(postListingProvider.notifier).setDescription(text);
}

void PostListingScreenState::setPrice(const QString &text)
{
    container().read(postListingProvider.notifier).setPrice(text);
}

void PostListingScreenState::setLocation(const QString &text)
{
    container().read(postListingProvider.notifier).setLocation(text);
}

void PostListingScreenState::setStock(const QString &text)
{
    container().read(postListingProvider.notifier).setStock(text);
}

void PostListingScreenState::setCurrency(const QString &currency)
{
    container().read(postListingProvider.notifier).setCurrency(currency);
}

void PostListingScreenState::setCondition(const QString &condition)
{
    container().read(postListingProvider.notifier).setCondition(condition);
}

void PostListingScreenState::chooseCategory(qint64 id, const QString &name)
{
    container().read(postListingProvider.notifier).setCategory(id, name);
}

void PostListingScreenState::removeImage(int index)
{
    container().read(postListingProvider.notifier).removeImage(index);
}

void PostListingScreenState::pickImages()
{
    // One panel at a time; a full row offers none.
    if (!isAttached() || m_picking || photoCount() >= kMaxPhotos)
        return;
    launch(runPick());
}

QCoro::Task<void> PostListingScreenState::runPick()
{
    m_picking = true;
    const auto picker = container().read(imagePickerProvider);
    const QList<platform::PickedFile> files = co_await guard(pickSeveral(picker));
    m_picking = false;
    PostListingNotifier &notifier = container().read(postListingProvider.notifier);
    const int room = kMaxPhotos - photoCount();
    for (int i = 0; i < files.size() && i < room; ++i)
        notifier.addImage(files.at(i));
}

void PostListingScreenState::submit()
{
    if (!canPost())
        return;
    launch(runSubmit());
}

QCoro::Task<void> PostListingScreenState::runSubmit()
{
    PostListingNotifier &notifier = container().read(postListingProvider.notifier);
    const bool posted = co_await guard(notifier.submit());
    if (!posted) {
        messages().show(ui::MessageBar::failure(postFailureMessage(form().error())));
        co_return;
    }
    notifier.reset();
    messages().show(ui::MessageBar::success(QStringLiteral("Listing posted successfully!")).withRadius(12));
    router().go(kHome);
}

void PostListingScreenState::close()
{
    router().go(kHome);
}

} // namespace kavri::listings
