#pragma once

#include "components/video_list_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace mirelo {

class LibraryService;

// One list of the library, history or favourites, as its screen shows it; follows every change
// of that list.
class LibraryPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(List list READ list WRITE setList NOTIFY listChanged)
    Q_PROPERTY(QString title READ title NOTIFY listChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY listChanged)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY listChanged)
    Q_PROPERTY(bool canRemove READ canRemove NOTIFY listChanged)
    Q_PROPERTY(mirelo::VideoListModel* videos READ videos CONSTANT)

public:
    // Upper case: QML reads enumeration values only by capitalised names.
    enum class List { History, Favorites };
    Q_ENUM(List)

    explicit LibraryPageState(QObject* parent = nullptr);
    explicit LibraryPageState(LibraryService& library, QObject* parent = nullptr);

    List list() const { return _list; }
    void setList(List list);
    QString title() const;
    QString emptyTitle() const;
    QString emptyMessage() const;
    // Only history entries can be removed one by one.
    bool canRemove() const { return _list == List::History; }
    VideoListModel* videos() { return &_videos; }

    Q_INVOKABLE void remove(const QString& videoId);
    Q_INVOKABLE void clearAll();

signals:
    void listChanged();

private:
    void _reload();

    LibraryService& _library;
    List _list = List::History;
    VideoListModel _videos;
};

} // namespace mirelo
