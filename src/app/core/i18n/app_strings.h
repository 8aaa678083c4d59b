#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace kavri::i18n {

// A constant map that keeps its entries in the order they were given, with a hashed index for
// look-ups. Built once; look-ups hand out pointers into it, never copies.
template<typename V>
class OrderedMap
{
public:
    using Entry = std::pair<QString, V>;

    explicit OrderedMap(QList<Entry> entries) : m_entries(std::move(entries))
    {
        m_index.reserve(m_entries.size());
        for (qsizetype i = 0; i < m_entries.size(); ++i)
            m_index.insert(m_entries[i].first, i);
    }

    const QList<Entry> &entries() const { return m_entries; }
    qsizetype size() const { return m_entries.size(); }
    QStringList keys() const
    {
        QStringList keys;
        keys.reserve(m_entries.size());
        for (const Entry &entry : m_entries)
            keys.append(entry.first);
        return keys;
    }
    // The value of `key`; null when the map has none.
    const V *find(const QString &key) const
    {
        const auto it = m_index.constFind(key);
        return it == m_index.cend() ? nullptr : &m_entries[*it].second;
    }

private:
    QList<Entry> m_entries;
    QHash<QString, qsizetype> m_index;
};

// One language's texts by translation key ("home.trendingIn"), in the table's order.
using StringTable = OrderedMap<QString>;

// Every language's texts by language code, in the order of kAppLocales. Each holds the same keys in
// the same order.
extern const OrderedMap<StringTable> kTranslations;
// The English texts: the fallback of every look-up (the "en" entry of kTranslations).
extern const StringTable &kEnglishStrings;

// Values for the placeholders of a text ("{place}"); for a name given twice the first counts.
using TranslationParams = QList<std::pair<QString, QString>>;

// The text of `key` in the language `languageCode`, falling back to English and then to the key
// itself. Every "{name}" of the text is replaced by its parameter's value as plain text; values are
// not read for placeholders, so the parameters' order never matters. Unfilled placeholders stay.
QString translate(const QString &languageCode, const QString &key, const TranslationParams &params = {});

} // namespace kavri::i18n
