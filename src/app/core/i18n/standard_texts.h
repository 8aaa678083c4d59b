#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QTranslator>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace kavri::i18n {

// The texts of the standard controls the kit draws itself (a picker's buttons, a sheet's close).
enum class StandardText { ok, cancel, close };

// The standard texts of one language, as views read them (`AppContext.standardTexts.ok`).
class StandardTexts
{
    Q_GADGET
    QML_VALUE_TYPE(standardTexts)
    Q_PROPERTY(QString ok MEMBER ok CONSTANT)
    Q_PROPERTY(QString cancel MEMBER cancel CONSTANT)
    Q_PROPERTY(QString close MEMBER close CONSTANT)
public:
    QString ok = QStringLiteral("OK");
    QString cancel = QStringLiteral("Cancel");
    QString close = QStringLiteral("Close");
};

// The name of Qt's own translation files for a language code, as Qt ships them: Portuguese and
// Chinese only as "pt_BR" and "zh_CN"; none for English (the source texts) and Hindi (not shipped).
QString qtTranslationName(const QString &code);

// Qt's own translations (qtbase, qtdeclarative) of one interface language, installed in the
// application while the object lives or until another language replaces them.
class QtTranslations
{
public:
    QtTranslations();
    ~QtTranslations();
    QtTranslations(const QtTranslations &) = delete;
    QtTranslations &operator=(const QtTranslations &) = delete;

    // Installs the files of `code` in place of the current ones; false when Qt has none for it.
    bool load(const QString &code);
    const QString &code() const { return m_code; }

    // A standard text in the loaded language: Qt's own translation, for Hindi a table of the kit's.
    QString text(StandardText which) const;
    StandardTexts texts() const;

private:
    void remove();

    QString m_code;
    std::unique_ptr<QTranslator> m_base;
    std::unique_ptr<QTranslator> m_declarative;
};

} // namespace kavri::i18n

Q_DECLARE_METATYPE(kavri::i18n::StandardTexts)
