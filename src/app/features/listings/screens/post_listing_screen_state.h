#pragma once

#include "core/platform/image_picker.h"
#include "core/state/state.h"
#include "core/ui/provider_list_model.h"
#include "core/ui/screen_state.h"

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

// The digits of `text` in their order; everything else dropped ("1,500" gives "1500").
QString digitsOnly(const QString &text);

// The red bar's text after a failed post: the sign-in hint when the failure says nobody is signed
// in, else the failure's text (or "please try again" without one) after "Could not post listing: ".
QString postFailureMessage(const std::optional<QString> &error);

// Lets only digits into a text field, from the keyboard and from pasted text alike: anything else is
// dropped from the input instead of refusing it whole, so "1,500" pasted reads "1500".
class DigitsOnlyValidator : public QValidator
{
    Q_OBJECT
    QML_ELEMENT
public:
    using QValidator::QValidator;
    State validate(QString &input, int &position) const override;
};

// The photos of the form as a list keyed by each photo's file (PickedPhoto records), so removing
// one moves the others' thumbnails instead of showing other pictures in them.
class PickedPhotoModel : public ui::KeyedListModel
{
    Q_OBJECT
public:
    explicit PickedPhotoModel(QObject *parent = nullptr);
    void setPhotos(const QList<platform::PickedFile> &files);
};

// The form that posts a product listing, over the kept posting form (postListingProvider). Every
// field shows what the kept form holds, the five texts included, so what a post sends is what the
// screen shows: an earlier visit's texts show again, and a reset (after a post, or for another
// account) empties the fields.
class PostListingScreenState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    // Valid and not sending: both send controls work.
    Q_PROPERTY(bool canPost READ canPost NOTIFY formChanged)
    // Valid: "Post" in the accent colour.
    Q_PROPERTY(bool valid READ valid NOTIFY formChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY formChanged)
    Q_PROPERTY(kavri::ui::KeyedListModel *photos READ photos CONSTANT)
    Q_PROPERTY(int photoCount READ photoCount NOTIFY formChanged)
    // "2/5".
    Q_PROPERTY(QString photoCounter READ photoCounter NOTIFY formChanged)
    Q_PROPERTY(bool categoriesLoading READ categoriesLoading NOTIFY categoriesChanged)
    // {id, name} per category in the catalogue's order; empty while loading or after a failure.
    Q_PROPERTY(QVariantList categories READ categories NOTIFY categoriesChanged)
    // The chosen category's id; undefined before one is chosen.
    Q_PROPERTY(QVariant categoryId READ categoryId NOTIFY formChanged)
    Q_PROPERTY(QString currency READ currency NOTIFY formChanged)
    // The currency's place in `currencies` (-1 for a code set elsewhere that is not offered).
    Q_PROPERTY(int currencyIndex READ currencyIndex NOTIFY formChanged)
    Q_PROPERTY(QString condition READ condition NOTIFY formChanged)
    // The kept texts, as typed.
    Q_PROPERTY(QString title READ title NOTIFY formChanged)
    Q_PROPERTY(QString description READ description NOTIFY formChanged)
    Q_PROPERTY(QString price READ price NOTIFY formChanged)
    Q_PROPERTY(QString location READ location NOTIFY formChanged)
    Q_PROPERTY(QString stock READ stock NOTIFY formChanged)
    Q_PROPERTY(QStringList currencies READ currencies CONSTANT)
    Q_PROPERTY(QStringList conditions READ conditions CONSTANT)
    // Fixed colours of the photo row, the same in both themes.
    Q_PROPERTY(QColor thumbPlaceholder READ thumbPlaceholder CONSTANT)
    Q_PROPERTY(QColor coverBackdrop READ coverBackdrop CONSTANT)
public:
    static constexpr int kMaxPhotos = 5;

    explicit PostListingScreenState(QObject *parent = nullptr);
    ~PostListingScreenState() override;

    bool canPost() const;
    bool valid() const;
    bool submitting() const;
    ui::KeyedListModel *photos() const { return m_photos; }
    int photoCount() const;
    QString photoCounter() const;
    bool categoriesLoading() const;
    QVariantList categories() const;
    QVariant categoryId() const;
    QString currency() const;
    int currencyIndex() const;
    QString condition() const;
    QString title() const;
    QString description() const;
    QString price() const;
    QString location() const;
    QString stock() const;
    QStringList currencies() const;
    QStringList conditions() const;
    QColor thumbPlaceholder() const;
    QColor coverBackdrop() const;

    // Each passes the whole text to the form.
    Q_INVOKABLE void setTitle(const QString &text);
    Q_INVOKABLE void setDescription(const QString &text);
    Q_INVOKABLE void setPrice(const QString &text);
    Q_INVOKABLE void setLocation(const QString &text);
    Q_INVOKABLE void setStock(const QString &text);
    Q_INVOKABLE void setCurrency(const QString &currency);
    Q_INVOKABLE void setCondition(const QString &condition);
    Q_INVOKABLE void chooseCategory(qint64 id, const QString &name);

    // The add tile: with room left, the picker for several pictures; of what comes back, as many as
    // fit under five, in their order. Cancelling or a failing picker adds nothing and says nothing.
    Q_INVOKABLE void pickImages();
    Q_INVOKABLE void removeImage(int index);
    // "Post" and "Post for Free": a success resets the form (and so the fields), shows the green bar
    // and goes home; a failure shows the red bar and keeps everything. Nothing of this happens when
    // the screen has gone meanwhile (the post itself goes on).
    Q_INVOKABLE void submit();
    // The cross: home, keeping the form as it is.
    Q_INVOKABLE void close();

Q_SIGNALS:
    void formChanged();
    void categoriesChanged();

protected:
    void started() override;

private:
    PostListingState form() const;
    QCoro::Task<void> runPick();
    QCoro::Task<void> runSubmit();

    PickedPhotoModel *m_photos;
    state::ProviderSubscription m_form;
    state::ProviderSubscription m_categories;
    bool m_picking = false;
};

} // namespace kavri::listings
