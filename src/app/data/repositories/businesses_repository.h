#pragma once

#include "core/backend/backend_client.h"
#include "data/models/business.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace kavri::data {

// The texts of the create form for a business page; an empty text is "not filled in".
struct BusinessDraft
{
    QString businessName;
    QString description;
    QString phone;
    QString whatsapp;
    QString email;
    QString website;
    QString city;
    QString country;
    QString address;
    QString instagram;
    QString facebook;
    QString youtube;
    QString tiktok;
    QString twitter;
    QString linkedin;
    QString telegram;

    bool operator==(const BusinessDraft &) const = default;
};

// The business directory, the owner's own pages, one page by id, and creating a page.
class BusinessesRepository
{
public:
    explicit BusinessesRepository(backend::BackendClient &client) : m_client(&client) {}

    // The newest 30 pages of every status.
    QCoro::Task<QList<Business>> getFeatured() const;
    // The current user's pages, newest first; empty (nothing sent) when signed out.
    QCoro::Task<QList<Business>> getMyBusinesses() const;
    // None when no page has this id.
    QCoro::Task<std::optional<Business>> getById(QString id) const;
    // The new page's id. Name and description are always sent, the other texts only when not empty.
    // Throws AppException("Not authenticated") when signed out, before anything is sent.
    QCoro::Task<QString> createBusiness(BusinessDraft draft) const;

private:
    backend::BackendClient *m_client;
};

} // namespace kavri::data
