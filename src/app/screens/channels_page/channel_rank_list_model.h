#pragma once

#include "models/channel_rank_item.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

namespace mirelo {

// The cards of the channel ranking as shown: each entry with its rank in the list shown (from
// 1) and the texts of its card.
class ChannelRankListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("published by ChannelsPageState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        rankRole = Qt::UserRole + 1,
        channelRole,
        viewsLineRole,
        topVideoLineRole,
    };

    explicit ChannelRankListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(_entries.size()); }
    const QList<ChannelRankItem>& entries() const { return _entries; }
    void setEntries(const QList<ChannelRankItem>& entries);

    // "4 de mes vues • 2 vidéos différentes".
    static QString viewsLine(const ChannelRankItem& entry);
    // "La plus regardée par moi (3×) : {title}"; "" when the title is not known.
    static QString topVideoLine(const ChannelRankItem& entry);

signals:
    void countChanged();

private:
    QList<ChannelRankItem> _entries;
};

} // namespace mirelo
