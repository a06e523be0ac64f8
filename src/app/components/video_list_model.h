#pragma once

#include "models/video_item.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

namespace mirelo {

// A list of videos as the result cards draw them: each row carries its video and the texts of
// its card ready to show (statistics line, description on one paragraph). A long list arrives
// page by page: each page is appended after the rows shown, which keep their delegates and the
// view its scroll position; a new list (a new search) replaces every row.
class VideoListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Lists are published by the screens' state objects")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // A page is being fetched.
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // Why the last page could not be fetched; "" when it could.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    enum Role {
        videoRole = Qt::UserRole + 1,
        statisticsLineRole,
        descriptionLineRole,
    };

    explicit VideoListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(_videos.size()); }
    const QList<VideoItem>& videos() const { return _videos; }
    // Replaces every row.
    void setVideos(const QList<VideoItem>& videos);
    // Adds `videos` after the last row.
    void appendVideos(const QList<VideoItem>& videos);

    bool isLoading() const { return _isLoading; }
    void setLoading(bool loading);
    const QString& errorText() const { return _errorText; }
    void setErrorText(const QString& text);

    // "{views} vues • {likes} likes • il y a 9 mois" with only the parts known ("diffusé il y
    // a 14 minutes" for a past live); "" without any.
    static QString statisticsLine(const VideoItem& video,
                                  const QDateTime& now = QDateTime::currentDateTime());
    // The description trimmed, every run of white space made one space.
    static QString descriptionLine(const VideoItem& video);

signals:
    void countChanged();
    void isLoadingChanged();
    void errorTextChanged();

private:
    QList<VideoItem> _videos;
    bool _isLoading = false;
    QString _errorText;
};

} // namespace mirelo
