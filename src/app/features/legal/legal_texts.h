#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kavri::legal {

// One numbered section of a legal page. The body is plain text: paragraphs are separated by an
// empty line, list items start with "• " and the steps of a procedure with "1. ", "2. ", ...
class LegalSection
{
    Q_GADGET
    QML_VALUE_TYPE(legalSection)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString body MEMBER body CONSTANT)
public:
    QString title;
    QString body;
};

// Who runs the marketplace and where to reach them; the texts quote these.
namespace operatorInfo {
inline constexpr char company[] = "Kavri Marketplace Ltd.";
inline constexpr char city[] = "Nairobi";
inline constexpr char country[] = "Kenya";
inline constexpr char contactEmail[] = "contact@kavri.app";
inline constexpr char supportEmail[] = "support@kavri.app";
inline constexpr char privacyEmail[] = "privacy@kavri.app";
inline constexpr char termsUrl[] = "https://kavri.app/terms";
inline constexpr char privacyUrl[] = "https://kavri.app/privacy";
} // namespace operatorInfo

QString termsHeader();
QString privacyHeader();
// The date line both pages show under their heading.
QString lastUpdatedLine();
const QList<LegalSection> &termsSections();
const QList<LegalSection> &privacySections();

// The texts as the views read them (`LegalTexts.termsSections`, ...).
class LegalTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString termsHeader READ termsHeader CONSTANT)
    Q_PROPERTY(QString privacyHeader READ privacyHeader CONSTANT)
    Q_PROPERTY(QString lastUpdated READ lastUpdated CONSTANT)
    Q_PROPERTY(QVariantList termsSections READ termsSectionList CONSTANT)
    Q_PROPERTY(QVariantList privacySections READ privacySectionList CONSTANT)
public:
    using QObject::QObject;

    static QString termsHeader() { return legal::termsHeader(); }
    static QString privacyHeader() { return legal::privacyHeader(); }
    static QString lastUpdated() { return lastUpdatedLine(); }
    static QVariantList termsSectionList();
    static QVariantList privacySectionList();
};

} // namespace kavri::legal

Q_DECLARE_METATYPE(kavri::legal::LegalSection)
