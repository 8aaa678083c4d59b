#pragma once

#include "core/backend/backend_client.h"
#include "core/platform/image_picker.h"
#include "data/models/product.h"
#include "data/repositories/storage_repository.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace kavri::data {

// Every backend call about product listings: the home feed's rows, search, one listing with its view
// count, the seller's own listings, posting, editing, status changes and deletion, and favourites.
// Nothing is cached: each call asks anew. Per-user reads give nothing (and send nothing) when signed out.
class ProductsRepository
{
public:
    explicit ProductsRepository(backend::BackendClient &client);

    // Live listings, sponsored first, then by trending score and age; rows 0..limit-1. Location and
    // country match anywhere in their columns when given and not empty.
    QCoro::Task<QList<Product>> getTrending(std::optional<qint64> categoryId, int limit,
                                            std::optional<QString> location = std::nullopt,
                                            std::optional<QString> country = std::nullopt) const;
    // The 10 newest live listings.
    QCoro::Task<QList<Product>> getJustListed(std::optional<qint64> categoryId,
                                              std::optional<QString> location = std::nullopt) const;
    // At most 10 live listings of the user's interest categories that are neither the user's own nor
    // among the user's favourites.
    QCoro::Task<QList<Product>> getRecommended() const;
    // At most 30 live listings whose title contains `query` ("%" and "_" act as wildcards).
    QCoro::Task<QList<Product>> search(QString query, std::optional<qint64> categoryId) const;
    // The listing, counting one view; none when there is no such row (then no view is counted).
    QCoro::Task<std::optional<Product>> getById(QString id) const;
    // The signed-in seller's listings of every status, newest first.
    QCoro::Task<QList<Product>> getMyProducts() const;
    // Posts a live listing with its photos (in order) and returns its id. Fails with "Not
    // authenticated" before anything is sent when signed out. When a photo or its image row fails
    // after the listing exists, the listing is deleted (deleteProduct: its stored photos, then its
    // row) before the failure reaches the caller, so no half-posted listing stays live. A refused
    // stock quantity is ignored.
    QCoro::Task<QString> createProduct(QString title, QString description, QString currency, QString condition,
                                       QString location, double price, qint64 categoryId,
                                       std::optional<qint64> stockQuantity,
                                       QList<platform::PickedFile> images) const;
    // Sets the given columns (a JSON object of column to value).
    QCoro::Task<void> updateProduct(QString id, backend::Json changes) const;
    QCoro::Task<void> markSold(QString id, double soldPrice) const;
    // "paused", or "approved" to resume or relist.
    QCoro::Task<void> setProductStatus(QString id, QString status) const;
    // Removes the listing's stored photos (best effort, signed in only) and then its row.
    QCoro::Task<void> deleteProduct(QString id) const;
    QCoro::Task<void> toggleFavorite(QString productId) const;
    QCoro::Task<bool> isFavorited(QString productId) const;
    // The favourite listings of every status, in no set order.
    QCoro::Task<QList<Product>> getFavorites() const;

private:
    backend::QueryBuilder products() const;
    backend::QueryBuilder favoriteLookup(const QString &userId, const QString &productId) const;
    // The entity ids of the user's product favourites; each must be text.
    QCoro::Task<QStringList> favoriteIds(QString userId) const;

    backend::BackendClient *m_client;
    StorageRepository m_storage;
};

} // namespace kavri::data
