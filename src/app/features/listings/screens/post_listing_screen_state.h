#pragma once

#include "core/platform/image_picker.h"
#include "core/state/state.h"
#include "core/ui/provider_list_model.h"
#include "shared/posting/digits_only_validator.h"
#include "shared/posting/picked_photos.h"
#include "shared/posting/posting_screen_state.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QValidator>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kavri::listings {

class PostListingState;
class PostListingNotifier;

using posting::digitsOnly;

// The red bar's text after a failed post: the sign-in hint when the failure says nobody is signed
// in, else the failure's text (or "please try again" without one) after "Could not post listing: ".
QString postFailureMessage(const std::optional<QString> &error);

// The form that posts a product listing, over the kept posting form (postListingProvider). Every
// field shows what the kept form holds, the five texts included, so what a post sends is what the
// screen shows: an earlier visit's texts show again, and a reset (after a post, or for another
// account) empties the fields. "Post" and "Post for Free": a success resets the form (and so the
// fields), shows the green bar and goes home.
class PostListingScreenState : public kavri::posting::PostingScreenState
{
    Q_OBJECT
    QML_ELEMENT
    // Valid and not sending: both send controls work.
    Q_PROPERTY(bool canPost READ canSend NOTIFY formChanged)
    Q_PROPERTY(kavri::ui::KeyedListModel *photos READ photos CONSTANT)
    // "2/5".
    Q_PROPERTY(QString photoCounter READ photoCounter NOTIFY formChanged)
    Q_PROPERTY(int photoCount READ photoCount NOTIFY formChanged)
    Q_PROPERTY(QStringList conditions READ conditions CONSTANT)
    Q_PROPERTY(QString condition READ condition NOTIFY formChanged)
    Q_PROPERTY(QString location READ location NOTIFY formChanged)
    Q_PROPERTY(QString stock READ stock NOTIFY formChanged)
    // Fixed colours of the photo row, the same in both themes.
    Q_PROPERTY(QColor thumbPlaceholder READ thumbPlaceholder CONSTANT)
    Q_PROPERTY(QColor coverBackdrop READ coverBackdrop CONSTANT)
public:
    static constexpr int kMaxPhotos = 5;

    explicit PostListingScreenState(QObject *parent = nullptr);
    ~PostListingScreenState() override;

    bool canPost() const { return canSend(); }
    ui::KeyedListModel *photos() const { return m_photos; }
    QString photoCounter() const;
    int photoCount() const;
    QStringList conditions() const;
    QString condition() const;
    QString location() const;
    QString stock() const;
    static QColor thumbPlaceholder() { return QColor::fromRgb(0xFFE5E7EB); }
    static QColor coverBackdrop() { return QColor::fromRgba(0x8A000000); }

    Q_INVOKABLE void setLocation(const QString &text);
    Q_INVOKABLE void setStock(const QString &text);
    Q_INVOKABLE void setCondition(const QString &condition);
    Q_INVOKABLE void chooseCategory(qint64 id, const QString &name);

    // The add tile: with room left, the picker for several pictures; of what comes back, as many as
    // fit under five, in their order. Cancelling or a failing picker adds nothing and says nothing.
    Q_INVOKABLE void pickImages();
    Q_INVOKABLE void removeImage(int index);
    // The cross: home, keeping the form as it is.
    Q_INVOKABLE void close();

protected:
    void opened() override;
    void posted(posting::PostingEditor &form) override;

private:
    PostListingState form() const;
    PostListingNotifier &notifier() const;
    QCoro::Task<void> runPick();

    posting::PickedPhotoModel *m_photos;
    state::ProviderSubscription m_form;
    bool m_picking = false;
};

} // namespace kavri::listings
