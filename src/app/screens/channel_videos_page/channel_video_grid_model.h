#pragma once

#include "models/video_item.h"

#include <QAbstractListModel>
#include <QList>
#include <QPair>
#include <QtQml/qqmlregistration.h>

namespace mirelo {

// The cards of a channel's grid, in the order shown, each with its rank and the texts it draws.
// A redraw of the same order changes the rows that changed and appends the new ones, so the
// grid keeps its delegates and its scroll position; a new order rebuilds it from the start.
class ChannelVideoGridModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("published by ChannelVideosPageState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        videoRole = Qt::UserRole + 1,
        rankRole,
        statisticsRole,
        publishedLineRole,
        descriptionLineRole,
    };

    explicit ChannelVideoGridModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(_videos.size()); }
    const QList<VideoItem>& videos() const { return _videos; }

    // The same order with its latest videos: changed rows are updated in place and further
    // ones appended. A shorter list replaces every row.
    void update(const QList<VideoItem>& videos);
    // Another order: every row is replaced.
    void replace(const QList<VideoItem>& videos);

    // The small figures of a card as (kind, text): ("views", "{views} vues") when views are
    // above 0, ("likes", "{likes} likes") when likes are above 0 and ("comments", "{comments}
    // commentaires") whenever a comment count exists, counts in compact form. The role gives
    // them as {"kind", "text"}.
    static QList<QPair<QString, QString>> statistics(const VideoItem& video);
    // "Publiée le 05/03/2021"; "" without a date.
    static QString publishedLine(const VideoItem& video);

signals:
    void countChanged();

private:
    QList<VideoItem> _videos;
};

} // namespace mirelo
