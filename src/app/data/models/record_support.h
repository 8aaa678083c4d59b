#pragma once

// Small helpers records use to show optional fields to QML: none reads as undefined there.

#include <QVariant>

#include <optional>

namespace kavri::data {

template<typename T>
QVariant optionalToVariant(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

} // namespace kavri::data
