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
// statistic chips) and the summary of the catalogue loaded so far. Each part is announced only
// when it changed: the screen redraws many times while a catalogue loads.
class ChannelInfoState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of ChannelVideosPageState")
    // "" when there is no picture: an account icon stands in.
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY cardChanged)
    Q_PROPERTY(QString title READ title NOTIFY cardChanged)
    // "Pays : FR"; "" without a country.
    Q_PROPERTY(QString countryLine READ countryLine NOTIFY cardChanged)
    Q_PROPERTY(QString description READ description NOTIFY cardChanged)
    Q_PROPERTY(bool loadingDetails READ loadingDetails NOTIFY cardChanged)
    // Each chip {"kind", "label", "value", "secondLine", "infoMark"}, in the order shown.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY chipsChanged)
    // Why likes are summed here: shown once some video has likes.
    Q_PROPERTY(bool likesExplained READ likesExplained NOTIFY chipsChanged)
    Q_PROPERTY(bool summaryVisible READ summaryVisible NOTIFY metricsChanged)
    // Each metric {"kind", "label", "value"}, in the order shown.
    Q_PROPERTY(QVariantList metrics READ metrics NOTIFY metricsChanged)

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

    const QString& avatarUrl() const { return _card.avatarUrl; }
    const QString& title() const { return _card.title; }
    const QString& countryLine() const { return _card.countryLine; }
    const QString& description() const { return _card.description; }
    bool loadingDetails() const { return _card.loadingDetails; }
    const QVariantList& chips() const { return _chips.chips; }
    bool likesExplained() const { return _chips.likesExplained; }
    bool summaryVisible() const { return _summary.visible; }
    const QVariantList& metrics() const { return _summary.metrics; }

signals:
    void cardChanged();
    void chipsChanged();
    void metricsChanged();

private:
    struct Card {
        QString avatarUrl;
        QString title;
        QString countryLine;
        QString description;
        bool loadingDetails = true;
        bool operator==(const Card&) const = default;
    };
    struct Chips {
        QVariantList chips;
        bool likesExplained = false;
        bool operator==(const Chips&) const = default;
    };
    struct Summary {
        bool visible = false;
        QVariantList metrics;
        bool operator==(const Summary&) const = default;
    };

    static Card _cardOf(const Inputs& inputs);
    static Chips _chipsOf(const Inputs& inputs);
    static Summary _summaryOf(const Inputs& inputs);

    Card _card;
    Chips _chips;
    Summary _summary;
};

} // namespace mirelo
