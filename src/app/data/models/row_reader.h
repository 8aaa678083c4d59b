#pragma once

// Reading backend rows into records. Every record reads its keys through a RowReader, which tests the
// kind of each value and fails the row (RecordFormatError) on a value of another kind. The reader works
// on two sources with the same rules: nlohmann values (`Json`, one row the client already decoded) and
// simdjson values (list answers decoded straight from the response text, see decode_records.h), so a
// record writes its reading once, as a template over the view.

#include "core/backend/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <simdjson.h>

#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kavri::data {

// A backend value of the wrong kind for its record field. One such value fails the whole row, and a
// list read fails with it.
class RecordFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// ISO-8601 date or date and time ("2025-03-04", "2025-03-04T15:30:00.123+03:00", "... 15:30Z"). A time
// with an offset or "Z" is the UTC instant; without one it is local time, and a date alone is the start of
// that local day. Invalid when it does not parse.
QDateTime parseIsoDateTime(const QString &text);

// A view of one decoded nlohmann value; a null pointer stands for an absent key.
class JsonView
{
public:
    explicit JsonView(const backend::Json *value = nullptr) : m_value(value) {}

    bool isAbsent() const { return m_value == nullptr; }
    bool isNull() const { return !m_value || m_value->is_null(); }
    bool isString() const { return m_value && m_value->is_string(); }
    bool isInteger() const { return m_value && m_value->is_number_integer(); }
    bool isNumber() const { return m_value && m_value->is_number(); }
    bool isBool() const { return m_value && m_value->is_boolean(); }
    bool isObject() const { return m_value && m_value->is_object(); }
    bool isArray() const { return m_value && m_value->is_array(); }

    QString string() const { return QString::fromStdString(m_value->get_ref<const std::string &>()); }
    // Fails (returns false) for an integer outside the 64-bit signed range.
    bool integer(qint64 &out) const
    {
        if (m_value->is_number_unsigned()) {
            const auto v = m_value->get<std::uint64_t>();
            if (v > std::uint64_t(std::numeric_limits<qint64>::max()))
                return false;
            out = qint64(v);
            return true;
        }
        out = m_value->get<std::int64_t>();
        return true;
    }
    double number() const { return m_value->get<double>(); }
    bool boolean() const { return m_value->get<bool>(); }

    JsonView member(std::string_view key) const
    {
        const auto it = m_value->find(key);
        return JsonView(it == m_value->end() ? nullptr : &*it);
    }
    template<typename F>
    void forEach(F &&visit) const
    {
        for (const auto &element : *m_value)
            visit(JsonView(&element));
    }
    // A short text of the value for messages ("3.0", "\"100\"", "true").
    std::string describe() const
    {
        return m_value ? m_value->dump(-1, ' ', false, backend::Json::error_handler_t::replace) : "absent";
    }

private:
    const backend::Json *m_value;
};

// The same over a simdjson document element; the document must outlive the view.
class SimdView
{
public:
    SimdView() = default;
    explicit SimdView(simdjson::dom::element element) : m_element(element), m_present(true) {}

    bool isAbsent() const { return !m_present; }
    bool isNull() const { return !m_present || m_element.is_null(); }
    bool isString() const { return m_present && m_element.is_string(); }
    bool isInteger() const { return m_present && (m_element.is_int64() || m_element.is_uint64()); }
    bool isNumber() const { return m_present && m_element.is_number(); }
    bool isBool() const { return m_present && m_element.is_bool(); }
    bool isObject() const { return m_present && m_element.is_object(); }
    bool isArray() const { return m_present && m_element.is_array(); }

    QString string() const
    {
        const std::string_view text = m_element.get_string().value_unsafe();
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    bool integer(qint64 &out) const
    {
        const auto value = m_element.get_int64();
        if (value.error())
            return false;
        out = value.value_unsafe();
        return true;
    }
    double number() const { return m_element.get_double().value_unsafe(); }
    bool boolean() const { return m_element.get_bool().value_unsafe(); }

    // A record reads its keys mostly in the order the select writes them, so the search starts after the
    // key found last and wraps around: most reads compare one key instead of half the row's.
    SimdView member(std::string_view key) const
    {
        const simdjson::dom::object object = m_element.get_object().value_unsafe();
        const simdjson::dom::object::iterator end = object.end();
        const simdjson::dom::object::iterator from = m_afterLast ? *m_afterLast : object.begin();
        for (auto field = from; field != end; ++field) {
            if (field.key_equals(key))
                return found(field);
        }
        for (auto field = object.begin(); field != from; ++field) {
            if (field.key_equals(key))
                return found(field);
        }
        return SimdView();
    }
    template<typename F>
    void forEach(F &&visit) const
    {
        // A named array: the result that get_array() returns is a temporary.
        const simdjson::dom::array array = m_element.get_array().value_unsafe();
        for (simdjson::dom::element element : array)
            visit(SimdView(element));
    }
    std::string describe() const { return m_present ? simdjson::minify(m_element) : std::string("absent"); }

private:
    SimdView found(simdjson::dom::object::iterator field) const
    {
        const SimdView value(field.value());
        m_afterLast = ++field;
        return value;
    }

    simdjson::dom::element m_element;
    bool m_present = false;
    mutable std::optional<simdjson::dom::object::iterator> m_afterLast;
};

// Reads the keys of one row (a JSON object) by the kinds of the records' tables. `record` names the
// record in failure messages.
template<typename View>
class RowReader
{
public:
    RowReader(View row, const char *record) : m_row(row), m_record(record)
    {
        if (!row.isObject())
            fail("the row", row, "an object");
    }

    View value(const char *key) const { return m_row.member(key); }

    // Text; absent or null gives `fallback`.
    QString text(const char *key, const QString &fallback = QString()) const
    {
        const View v = value(key);
        if (v.isNull())
            return fallback;
        if (!v.isString())
            fail(key, v, "a text");
        return v.string();
    }
    // Text that must be present and a string.
    QString requiredText(const char *key) const
    {
        const View v = value(key);
        if (!v.isString())
            fail(key, v, "a text");
        return v.string();
    }
    // Text or none; an empty string stays empty.
    std::optional<QString> optionalText(const char *key) const
    {
        const View v = value(key);
        if (v.isNull())
            return std::nullopt;
        if (!v.isString())
            fail(key, v, "a text");
        return v.string();
    }

    // A JSON integer only (5.0 fails) that fits a 64-bit signed whole number, as the tables' bigint does.
    std::optional<qint64> optionalInteger(const char *key) const
    {
        const View v = value(key);
        if (v.isNull())
            return std::nullopt;
        qint64 out = 0;
        if (!v.isInteger() || !v.integer(out))
            fail(key, v, "an integer");
        return out;
    }
    qint64 integer(const char *key, qint64 fallback = 0) const { return optionalInteger(key).value_or(fallback); }

    // Any JSON number, as a double.
    std::optional<double> optionalReal(const char *key) const
    {
        const View v = value(key);
        if (v.isNull())
            return std::nullopt;
        if (!v.isNumber())
            fail(key, v, "a number");
        return v.number();
    }
    double real(const char *key, double fallback = 0) const { return optionalReal(key).value_or(fallback); }

    // A JSON boolean only (1 and "true" fail).
    bool flag(const char *key, bool fallback = false) const
    {
        const View v = value(key);
        if (v.isNull())
            return fallback;
        if (!v.isBool())
            fail(key, v, "a flag");
        return v.boolean();
    }

    // Absent, null or unparsable text gives an invalid time; any other kind fails.
    QDateTime lenientTime(const char *key) const
    {
        const View v = value(key);
        if (v.isNull())
            return QDateTime();
        if (!v.isString())
            fail(key, v, "a time text");
        return parseIsoDateTime(v.string());
    }
    // Must be a text that parses.
    QDateTime strictTime(const char *key) const
    {
        const View v = value(key);
        if (!v.isString())
            fail(key, v, "a time text");
        QDateTime time = parseIsoDateTime(v.string());
        if (!time.isValid())
            fail(key, v, "a date or date and time");
        return time;
    }

    // An embedded object or null (absent reads as null).
    std::optional<RowReader> object(const char *key) const
    {
        const View v = value(key);
        if (v.isNull())
            return std::nullopt;
        if (!v.isObject())
            fail(key, v, "an object");
        return RowReader(v, m_record);
    }

    // An embedded list of objects or null; each element read by `read(RowReader &)`.
    template<typename T, typename F>
    QList<T> objectList(const char *key, F &&read) const
    {
        QList<T> out;
        forEachElement(key, [&](View element) {
            RowReader row(element, m_record, key);
            out.append(read(row));
        });
        return out;
    }

    // An embedded list of image rows: non-empty "image_url" values in arrival order.
    QStringList imageList(const char *key) const
    {
        QStringList urls;
        forEachElement(key, [&](View element) {
            const RowReader image(element, m_record, key);
            const QString url = image.text("image_url");
            if (!url.isEmpty())
                urls.append(url);
        });
        return urls;
    }

    // A list of texts or null; elements of other kinds are skipped.
    QStringList textElements(const char *key) const
    {
        QStringList out;
        forEachElement(key, [&](View element) {
            if (element.isString())
                out.append(element.string());
        });
        return out;
    }

    // first_name and last_name of this (profile) object: the non-empty ones joined by one blank, trimmed.
    QString personName() const
    {
        const QString first = text("first_name");
        const QString last = text("last_name");
        QString joined = first;
        if (!last.isEmpty())
            joined = joined.isEmpty() ? last : joined + QLatin1Char(' ') + last;
        return joined.trimmed();
    }

    [[noreturn]] void fail(const char *key, const View &v, const char *expected) const
    {
        throw RecordFormatError(std::string(m_record) + ": \"" + key + "\" must be " + expected + ", got "
                                + v.describe());
    }

private:
    // Visits the elements of the list under `key`; absent or null is an empty list.
    template<typename F>
    void forEachElement(const char *key, F &&visit) const
    {
        const View v = value(key);
        if (v.isNull())
            return;
        if (!v.isArray())
            fail(key, v, "a list");
        v.forEach(visit);
    }

    // An element of an embedded list, named by its list in messages.
    RowReader(View row, const char *record, const char *list) : m_row(row), m_record(record)
    {
        if (!row.isObject())
            fail(list, row, "a list of objects");
    }

    View m_row;
    const char *m_record;
};

} // namespace kavri::data
