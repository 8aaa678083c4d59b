/*
 * Backs the form for posting a listing without storing the field values itself: getters read the
 * state of postListingProvider and setters pass the input to its notifier. Once opened, the screen
 * listens to that provider, and each change refreshes the photo model and then the bindings.
 * Picking photos is the step that waits, with a flag to keep a second picker from opening.
 */
#include "features/listings/screens/post_listing_screen_state.h"

#include "core/logging.h"
#include "core/providers/platform_providers.h"
#include "core/router/app_router.h"
#include "core/ui/app_context.h"
#include "core/ui/message_bars.h"
#include "features/home/providers/posting_categories.h"
#include "features/listings/providers/post_listing_provider.h"


namespace kavri::listings {

namespace {

const QString kHome = QStringLiteral("/home");
// The screen's base class is given the address of this object, so it has to outlive every screen;
// at namespace scope it does.
const posting::KeptForm<PostListingNotifier> kKeptForm{postListingProvider};

} // namespace

QString postFailureMessage(const std::optional<QString> &error)
{
    return posting::failureMessage(error, QStringLiteral("listing"));
}

PostListingScreenState::PostListingScreenState(QObject *parent)
    : posting::PostingScreenState(parent, {&kKeptForm, postCurrencies(), &postFailureMessage, &home::postingCategories()})
    , m_photos(new posting::PickedPhotoModel(this))
{
}

PostListingScreenState::~PostListingScreenState() = default;

void PostListingScreenState::opened()
{
    m_form = container().listen(
        postListingProvider,
        [this](const PostListingState &form) {
            // The model is filled before the signal, so whoever reads the photos on formChanged
            // finds them in step with the count.
            m_photos->setPhotos(form.images());
            emit formChanged();
        },
        true);
}

PostListingState PostListingScreenState::form() const
{
    // Bindings may read before the screen is attached, when there is no container to ask; they get
    // the values of a default form.
    return isAttached() ? container().read(postListingProvider) : PostListingState();
}

// Has no fallback like form() does, so the setters and removeImage() may be called only while the
// screen is attached.
PostListingNotifier &PostListingScreenState::notifier() const
{
    return container().read(postListingProvider.notifier);
}

int PostListingScreenState::photoCount() const
{
    return int(form().images().size());
}

QString PostListingScreenState::photoCounter() const
{
    return QString::number(photoCount()) + QLatin1Char('/') + QString::number(kMaxPhotos);
}

QStringList PostListingScreenState::conditions() const
{
    return postConditions();
}

QString PostListingScreenState::condition() const
{
    return form().condition();
}

QString PostListingScreenState::location() const
{
    return form().location();
}

QString PostListingScreenState::stock() const
{
    return form().stock();
}

void PostListingScreenState::setLocation(const QString &text)
{
    notifier().setLocation(text);
}

void PostListingScreenState::setStock(const QString &text)
{
    notifier().setStock(text);
}

void PostListingScreenState::setCondition(const QString &condition)
{
    notifier().setCondition(condition);
}

void PostListingScreenState::chooseCategory(qint64 id, const QString &name)
{
    notifier().setCategory(id, name);
}

void PostListingScreenState::removeImage(int index)
{
    notifier().removeImage(index);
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
    // Raised before the picker opens; pickImages() turns further taps away until it is lowered.
    m_picking = true;
    const auto picker = container().read(imagePickerProvider);
    const QList<platform::PickedFile> files = co_await guard(posting::pickPhotos(picker));
    m_picking = false;
    PostListingNotifier &notifier = this->notifier();
    // Counted after the picker has closed, since the form may have changed while it was open. With
    // 3 photos kept and 4 picked, room is 2 and the first two are added.
    const int room = kMaxPhotos - photoCount();
    for (int i = 0; i < files.size() && i < room; ++i)
        notifier.addImage(files.at(i));
}

void PostListingScreenState::posted(posting::PostingEditor &form)
{
    // The kept form outlives this screen, so without the reset the posted listing would fill the
    // fields on the next visit.
    form.reset();
    messages().show(ui::MessageBar::success(QStringLiteral("Listing posted successfully!")).withRadius(12));
    router().go(kHome);
}

void PostListingScreenState::close()
{
    router().go(kHome);
}

} // namespace kavri::listings
