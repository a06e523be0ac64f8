#pragma once

#include "models/channel_details.h"
#include "models/subscription_channel.h"
#include "services/channels/channel_catalogue_figures.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace mirelo {

// What a channel's info panel shows: the info card (picture, name, country, description, the
// statistic chips) and the summary of the catalogue loaded so far.
class ChannelInfoState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of ChannelVideosPageState")
    // "" when there is no picture: an account icon stands in.
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // "Pays : FR"; "" without a country.
    Q_PROPERTY(QString countryLine READ countryLine NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(bool loadingDetails READ loadingDetails NOTIFY changed)
    // Each chip {"kind", "label", "value", "secondLine", "infoMark"}, in the order shown.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
    // Why likes are summed here: shown once some video has likes.
    Q_PROPERTY(bool likesExplained READ likesExplained NOTIFY changed)
    Q_PROPERTY(bool summaryVisible READ summaryVisible NOTIFY changed)
    // Each metric {"kind", "label", "value"}, in the order shown.
    Q_PROPERTY(QVariantList metrics READ metrics NOTIFY changed)

public:
    // What the panel is drawn from.
    struct Inputs {
        SubscriptionChannel channel;
        std::optional<ChannelDetails> details;
        bool loadingDetails = true;
        bool loadingVideos = true;
        bool complete = false;
        qint64 videoCount = 0;
        ChannelCatalogueFigures figures;
    };

    explicit ChannelInfoState(QObject* parent = nullptr);

    void show(const Inputs& inputs);

    QString avatarUrl() const;
    QString title() const;
    QString countryLine() const;
    QString description() const;
    bool loadingDetails() const { return _inputs.loadingDetails; }
    QVariantList chips() const;
    bool likesExplained() const { return _inputs.figures.likesMeasuredVideos > 0; }
    bool summaryVisible() const { return !(_inputs.loadingVideos && _inputs.videoCount == 0); }
    QVariantList metrics() const;

signals:
    void changed();

private:
    Inputs _inputs;
};

} // namespace mirelo
