#pragma once

#include "core/backend/json.h"
#include "core/ui/app_context.h"
#include "core/ui/screen_state.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kavri::listings {

// One line of the specifications card, as shown.
struct SpecLine
{
    QString name;
    QString value;

    bool operator==(const SpecLine &) const = default;
};

// The specifications of a product, read straight from product_specs when the card is made and again
// on reload() (the listing page calls it when the listing loads again; nothing else asks). The lines
// shown stay until the next answer replaces them; an answer that is empty or failed hides the card.
class SpecsCardState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString productId READ productId WRITE setProductId NOTIFY productIdChanged REQUIRED)
    // {name, value} per line, in the order of the answer.
    Q_PROPERTY(QVariantList lines READ lines NOTIFY linesChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY linesChanged)
public:
    explicit SpecsCardState(QObject *parent = nullptr);

    QString productId() const { return m_productId; }
    void setProductId(const QString &id);
    QVariantList lines() const;
    bool shown() const { return !m_lines.isEmpty(); }
    QList<SpecLine> specLines() const { return m_lines; }

    // Asks for the specifications again; the lines shown stay until the answer arrives.
    Q_INVOKABLE void reload();

    // The lines of an answer, in its order: each name and value in its text form (a number or a
    // flag as written), a value that is null or missing as an empty text. An answer that is not an
    // array gives no lines; an element that is not an object none.
    static QList<SpecLine> linesOf(const backend::Json &answer);

Q_SIGNALS:
    void productIdChanged();
    void linesChanged();

protected:
    void started() override;

private:
    QCoro::Task<void> load();
    void setLines(QList<SpecLine> lines);

    QString m_productId;
    QList<SpecLine> m_lines;
    // Counts loads: only the answer of the latest one is shown.
    int m_turn = 0;
};

} // namespace kavri::listings
