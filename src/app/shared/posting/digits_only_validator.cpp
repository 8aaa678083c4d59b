/*
 * Strips everything but digits from the field's text and moves the cursor to match, so input is
 * never refused.
 */
#include "shared/posting/digits_only_validator.h"

namespace kavri::posting {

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

QValidator::State DigitsOnlyValidator::validate(QString &input, int &position) const
{
    const QString kept = digitsOnly(input);
    if (kept.size() != input.size()) {
        // The cursor stays after the digits that were before it.
        position = int(digitsOnly(input.left(position)).size());
        // Replaced last, since the cursor is counted in the old text: "1,500" with the cursor at 3
        // gives 2.
        input = kept;
    }
    return Acceptable;
}

} // namespace kavri::posting
