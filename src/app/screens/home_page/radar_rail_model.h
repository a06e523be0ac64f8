#pragma once

#include "models/radar_recommendation.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace mirelo {

// One Radar rail as its cards draw it: each row carries its recommendation and the card's
// metadata line, which gains the channel's subscribers once they are known. The reasons and the
// score's parts are asked for by row when a "why" sheet opens: a new feed refills every card, and
// making them into script lists for each card would be thrown away nearly every time.
class RadarRailModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Rails are published by the home page's state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        videoRole = Qt::UserRole + 1,
        scoreRole,
        firstReasonRole,
        isNewChannelRole,
        descriptionLineRole,
        // "{n} abonnés • {n} vues • {n} likes" with what is known.
        metadataLineRole,
        // The channel's details are still asked for and nothing else is known yet.
        metadataLoadingRole,
    };

    explicit RadarRailModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(_recommendations.size()); }
    const QList<RadarRecommendation>& recommendations() const { return _recommendations; }
    void setRecommendations(const QList<RadarRecommendation>& recommendations);
    Q_INVOKABLE QStringList reasonsAt(int row) const;
    // [{"label", "value"}] in the score's order.
    Q_INVOKABLE QVariantList scorePartsAt(int row) const;

    // The subscribers of a channel once its details came back (nothing when unknown); rows of
    // a channel not told yet show a spinner when they have nothing else to show.
    void setSubscriberCount(const QString& channelId, std::optional<qint64> count);

    static QString metadataLine(const VideoItem& video, std::optional<qint64> subscribers);

signals:
    void countChanged();

private:
    QList<RadarRecommendation> _recommendations;
    QHash<QString, std::optional<qint64>> _subscribers;
};

} // namespace mirelo
