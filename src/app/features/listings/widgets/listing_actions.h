#pragma once

#include "core/ui/app_context.h"
#include "core/ui/screen_state.h"
#include "data/models/review.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QQuickItem;

namespace kavri::listings {

// The caller's save of the edit sheet: the trimmed title, the trimmed description and the new price.
// A failure it throws is shown on the sheet.
using SaveListingAction = std::function<QCoro::Task<void>(QString title, QString description, double price)>;

// What the edit sheet starts from and says.
struct EditListingValues
{
    QString title;
    // Empty when the listing has none.
    QString description;
    double price = 0;
    // Shown only, in the price field's label.
    QString currency;
    QString priceLabel = QStringLiteral("Price");
    // The message after a save that lowered the price.
    QString priceDropText = QStringLiteral("Updated — buyers who saved it will be notified of the price drop.");
};

// Prices as the owner's fields show and read them.
struct PriceInput
{
    // The exact stored price: whole prices without decimals, others with two ("1500.40"), so a save
    // that leaves the field alone stores the same price.
    static QString fieldText(double price);
    // The trimmed text as a finite number; none for anything else ("1,500", "abc", "inf", "").
    static std::optional<double> parse(const QString &text);
    // parse(), or AppException("Invalid price: <text>"): a form never sends a null price.
    static double required(const QString &text);
    // A price the owner may store: a finite number above 0.
    static std::optional<double> listingPrice(const QString &text);
    // A sale price: a finite number, 0 or more.
    static std::optional<double> salePrice(const QString &text);
    static QString invalidText() { return QStringLiteral("Enter a valid title and price"); }
    // The mark-sold dialog asks for a price alone.
    static QString invalidPriceText() { return QStringLiteral("Enter a valid price"); }
};

// The edit sheet while it is open: its starting texts, the check and the caller's save. The sheet
// stays open with what was typed until the save succeeds.
class EditListingEditor : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showEditListingSheet.")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(QString priceText READ priceText CONSTANT)
    // The label, a blank and the currency code in round brackets: "Starting price (KES)".
    Q_PROPERTY(QString priceLabel READ priceLabel CONSTANT)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
public:
    EditListingEditor(EditListingValues values, SaveListingAction onSave, QObject *parent = nullptr);

    QString title() const { return m_values.title; }
    QString description() const { return m_values.description; }
    QString priceText() const { return PriceInput::fieldText(m_values.price); }
    QString priceLabel() const;
    bool saving() const { return m_saving; }

    // "Save Changes" with what the fields hold.
    Q_INVOKABLE void save(const QString &title, const QString &description, const QString &price);

Q_SIGNALS:
    void savingChanged();
    // The save succeeded: the sheet closes.
    void finished();

private:
    QCoro::Task<void> runSave(QString title, QString description, double price);
    void setSaving(bool saving);

    EditListingValues m_values;
    SaveListingAction m_onSave;
    bool m_saving = false;
};

// Opens the edit sheet over `page` and returns at once. Saving checks the title and price, awaits
// `onSave`, then closes the sheet with a success message; a failure keeps the sheet open and says why.
void showEditListingSheet(QQuickItem *page, EditListingValues values, SaveListingAction onSave);

// "Write a review" over `page`: after "Submit" the review is stored for the entity and `onDone` is
// awaited, then thanks are said. Never fails to its caller: failures end in a message (only while the
// page is still there). Cancelling or dismissing stores and shows nothing.
QCoro::Task<void> showWriteReviewDialog(QQuickItem *page, QString entityId, data::ReviewEntityType entityType,
                                        std::function<QCoro::Task<void>()> onDone);

} // namespace kavri::listings
