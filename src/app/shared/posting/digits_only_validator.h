#pragma once

#include <QString>
#include <QValidator>
#include <QtQml/qqmlregistration.h>

namespace kavri::posting {

// The digits of `text` in their order; everything else dropped ("1,500" gives "1500").
QString digitsOnly(const QString &text);

// Lets only digits into a text field, from the keyboard and from pasted text alike: anything else is
// dropped from the input instead of refusing it whole, so "1,500" pasted reads "1500". The price
// fields of the product, service and property forms use it.
class DigitsOnlyValidator : public QValidator
{
    Q_OBJECT
    QML_ELEMENT
public:
    using QValidator::QValidator;
    State validate(QString &input, int &position) const override;
};

} // namespace kavri::posting
