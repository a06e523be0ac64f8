#pragma once

#include "components/video_list_model.h"
#include "core/failure.h"
#include "services/youtube/youtube_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace mirelo {

class AppSettingsService;

// The search tab: the query, the ranked results of the last search, whether one runs and why
// the last one failed. Results of the previous search stay while a new one runs. Further pages
// of results are appended on demand, each ranked on its own below the ones shown; the list
// model tells whether a page is loading and why the last one failed. A query that is a YouTube
// address opens what it names instead of being searched.
class SearchPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(mirelo::VideoListModel* results READ results CONSTANT)
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY isSearchingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    // False when the error is a refusal for good (an address of a removed video, say).
    Q_PROPERTY(bool canRetry READ canRetry NOTIFY errorMessageChanged)
    Q_PROPERTY(QString lastQuery READ lastQuery NOTIFY lastQueryChanged)
    Q_PROPERTY(Body body READ body NOTIFY bodyChanged)

public:
    // What the body shows, the first that applies.
    // Upper case: QML reads enumeration values only by capitalised names.
    enum class Body { Searching, Failed, Welcome, NothingFound, Results };
    Q_ENUM(Body)

    // A screen built from QML: its own YoutubeService with the screens' options.
    explicit SearchPageState(QObject* parent = nullptr);
    SearchPageState(YoutubeServiceOptions options, AppSettingsService& settings,
                    QObject* parent = nullptr);
    ~SearchPageState() override;

    const QString& query() const { return _query; }
    void setQuery(const QString& query);
    VideoListModel* results() { return &_results; }
    bool isSearching() const { return _isSearching; }
    const QString& errorMessage() const { return _errorMessage; }
    bool canRetry() const { return _canRetry; }
    const QString& lastQuery() const { return _lastQuery; }
    Body body() const;

    // Searches the query, trimmed, or opens the video or channel it is the address of; does
    // nothing when it is empty or a search runs already.
    Q_INVOKABLE void search();
    // Empties the query, the results and the error; a running search still shows its results.
    Q_INVOKABLE void clear();
    // Asks for the next page of results, unless one is loading, the last one failed, a search
    // runs or the results have ended.
    Q_INVOKABLE void loadNextPage();
    // Asks again for the page that failed.
    Q_INVOKABLE void retryNextPage();

    static QString messageFor(FailureKind kind);
    // The failure's own message when it says what is refused for good, else that of its kind.
    static QString messageFor(const Failure& failure);

signals:
    void queryChanged();
    void isSearchingChanged();
    void errorMessageChanged();
    void lastQueryChanged();
    void bodyChanged();
    // A search ended, with results or an error.
    void searchFinished();
    // The query was the address of this video or channel: the view opens it.
    void videoOpened(const mirelo::VideoItem& video);
    void channelOpened(const mirelo::SubscriptionChannel& channel);

private:
    QCoro::Task<> _search(QString query);
    QCoro::Task<> _openAddress(youtube::YoutubeAddress address, QString query);
    QCoro::Task<> _loadNextPage();
    void _fail(const Failure& failure);
    // Forgets the pages asked for: a late one is not appended.
    void _stopPaging();
    void _refreshBody();
    void _setSearching(bool searching);
    void _setErrorMessage(const QString& message, bool retryable = true);
    void _setLastQuery(const QString& query);
    void _setResults(const QList<VideoItem>& videos);

    YoutubeService _youtube;
    AppSettingsService& _settings;
    VideoListModel _results;
    QString _query;
    bool _isSearching = false;
    QString _errorMessage;
    bool _canRetry = true;
    QString _lastQuery;
    Body _body = Body::Welcome;
    int _pagingGeneration = 0;
};

} // namespace mirelo
