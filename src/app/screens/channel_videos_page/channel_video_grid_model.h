#pragma once

#include "models/video_item.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace mirelo {

// The cards of a channel's grid, in the order shown, each with its rank and the texts it draws.
// It shows a list it does not own (the loaded videos, which only grow between two replacements)
// through an order of their positions. A redraw of the same order changes the rows that changed
// and appends the new ones, so the grid keeps its delegates and its scroll position; a new
// order changes every row.
class ChannelVideoGridModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("published by ChannelVideosPageState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        videoRole = Qt::UserRole + 1,
        rankRole,
        viewsTextRole,
        likesTextRole,
        commentsTextRole,
        publishedLineRole,
        descriptionLineRole,
    };

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // `videos` outlives the model, or the next showVideos.
    explicit ChannelVideoGridModel(const QList<VideoItem>* videos, QObject* parent = nullptr);

    int count() const { return static_cast<int>(_order.size()); }
    // The videos in the order shown.
    QList<VideoItem> videos() const;
    const VideoItem& videoAt(int row) const { return (*_videos)[_order[row]]; }

    // The same order with the latest videos: rows whose video changed (another position, or a
    // position from `changedFrom` on) are updated in place and further rows appended. Fewer rows
    // replace every row.
    void update(std::vector<int> order, qsizetype changedFrom);
    // Another order: every row shows another video.
    void replace(std::vector<int> order);
    // Another list: every row is replaced.
    void showVideos(const QList<VideoItem>* videos, std::vector<int> order);

    // The small figures of a card, "" for each that is not shown: "{views} vues" when views are
    // above 0, "{likes} likes" when likes are above 0, "{comments} commentaires" whenever a
    // comment count exists; counts in compact form.
    static QString viewsText(const VideoItem& video);
    static QString likesText(const VideoItem& video);
    static QString commentsText(const VideoItem& video);
    // "Publiée le 05/03/2021"; "" without a date.
    static QString publishedLine(const VideoItem& video);

signals:
    void countChanged();

private:
    const QList<VideoItem>* _videos;
    std::vector<int> _order;
};

} // namespace mirelo
