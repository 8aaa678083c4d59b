/*
 * Installs Qt's translation files for one language and answers the standard control texts from
 * them. load() replaces the current pair of translators, and text() reads from the base translator
 * that load() left behind. The language code is recorded even when no file can be loaded, because
 * text() needs it to recognise Hindi. Where neither a translator nor the Hindi table has an
 * answer, the English source text is used.
 */
#include "core/i18n/standard_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace kavri::i18n {

namespace {

// The source text and Qt's translation context of each standard text.
const char *sourceOf(StandardText which)
{
    switch (which) {
    case StandardText::ok:
        return "OK";
    case StandardText::cancel:
        return "Cancel";
    case StandardText::close:
        return "Close";
    }
    return "";
}

// Qt ships no Hindi: the few texts the kit shows.
QString hindi(StandardText which)
{
    switch (which) {
    case StandardText::ok:
        return QStringLiteral(u"ठीक है");
    case StandardText::cancel:
        return QStringLiteral(u"रद्द करें");
    case StandardText::close:
        return QStringLiteral(u"बंद करें");
    }
    return {};
}

} // namespace

QString qtTranslationName(const QString &code)
{
    if (code == QLatin1String("pt"))
        return QStringLiteral("pt_BR");
    if (code == QLatin1String("zh"))
        return QStringLiteral("zh_CN");
    if (code.isEmpty() || code == QLatin1String("en") || code == QLatin1String("hi"))
        return {};
    return code;
}

QtTranslations::QtTranslations() = default;

QtTranslations::~QtTranslations()
{
    remove();
}

void QtTranslations::remove()
{
    // The null tests let this run when nothing was loaded, or when only the base file was found.
    if (m_base)
        QCoreApplication::removeTranslator(m_base.get());
    if (m_declarative)
        QCoreApplication::removeTranslator(m_declarative.get());
    m_base.reset();
    m_declarative.reset();
}

bool QtTranslations::load(const QString &code)
{
    // Asking again for the current language does nothing if its base file is installed or if Qt
    // has no file for it. A code whose base file failed to load earlier does not pass this test
    // and is tried again.
    if (code == m_code && (m_base || qtTranslationName(code).isEmpty()))
        return m_base != nullptr;
    // The old language goes before the new files are tried, so after a failed load no translator
    // of this object stays installed.
    remove();
    m_code = code;
    const QString name = qtTranslationName(code);
    if (name.isEmpty())
        return false;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto base = std::make_unique<QTranslator>();
    // Leaving here also skips the declarative file; for "pt" the file wanted is "qtbase_pt_BR".
    if (!base->load(QStringLiteral("qtbase_") + name, folder))
        return false;
    auto declarative = std::make_unique<QTranslator>();
    // This file is optional: without it the language still counts as loaded.
    if (declarative->load(QStringLiteral("qtdeclarative_") + name, folder)) {
        QCoreApplication::installTranslator(declarative.get());
        m_declarative = std::move(declarative);
    }
    // Qt asks the translator installed last first, so the base file is searched before the
    // declarative one.
    QCoreApplication::installTranslator(base.get());
    m_base = std::move(base);
    return true;
}

QString QtTranslations::text(StandardText which) const
{
    if (m_code == QLatin1String("hi"))
        return hindi(which);
    const char *source = sourceOf(which);
    // Read from this language's file only, so another program part's translator cannot answer.
    QString text = m_base ? m_base->translate("QPlatformTheme", source) : QString();
    // An empty text means that no base file is loaded or that it has no entry for this source.
    if (text.isEmpty())
        text = QString::fromLatin1(source);
    // Qt's texts carry keyboard mnemonics ("&Yes"), which the kit does not draw.
    text.remove(QLatin1Char('&'));
    return text;
}

StandardTexts QtTranslations::texts() const
{
    StandardTexts texts;
    texts.ok = text(StandardText::ok);
    texts.cancel = text(StandardText::cancel);
    texts.close = text(StandardText::close);
    return texts;
}

} // namespace kavri::i18n
