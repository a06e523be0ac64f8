#pragma once

#include "models/radar_recommendation.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace mirelo {

// One Radar rail as its cards draw it: each row carries its recommendation, the reasons and the
// score's parts ready for the "why" sheet, and the card's metadata line, which gains the
// channel's subscribers once they are known.
class RadarRailModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Rails are published by the home page's state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        videoRole = Qt::UserRole + 1,
        scoreRole,
        reasonsRole,
        // [{"label", "value"}] in the score's order.
        scorePartsRole,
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
