#include "components/video_list_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace mirelo;

namespace {

QList<VideoItem> page(int first, int size) {
    QList<VideoItem> videos;
    for (int n = first; n < first + size; ++n) {
        VideoItem video;
        video.id = QStringLiteral("v%1").arg(n);
        video.title = QStringLiteral("Vidéo %1").arg(n);
        video.viewCount = n * 1000;
        videos.append(video);
    }
    return videos;
}

VideoItem videoAt(const VideoListModel& model, int row) {
    return model.data(model.index(row), VideoListModel::videoRole).value<VideoItem>();
}

} // namespace

// Pages arrive while the list is shown: the rows already there stay the same rows, so views
// keep their delegates and their scroll position.
TEST(VideoListModel, AppendedPagesKeepTheRowsShown) {
    VideoListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setVideos(page(0, 3));
    const QPersistentModelIndex second = model.index(1);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy counted(&model, &VideoListModel::countChanged);

    model.appendVideos(page(3, 4));
    model.appendVideos({});
    model.appendVideos(page(7, 1));

    EXPECT_EQ(reset.count(), 0);
    ASSERT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted[0].at(1).toInt(), 3);
    EXPECT_EQ(inserted[0].at(2).toInt(), 6);
    EXPECT_EQ(inserted[1].at(1).toInt(), 7);
    EXPECT_EQ(inserted[1].at(2).toInt(), 7);
    EXPECT_EQ(counted.count(), 2);
    EXPECT_EQ(model.count(), 8);
    ASSERT_TRUE(second.isValid());
    EXPECT_EQ(second.row(), 1);
    EXPECT_EQ(videoAt(model, 1), page(1, 1).first());
    EXPECT_EQ(videoAt(model, 7), page(7, 1).first());
    EXPECT_EQ(model.data(model.index(7), VideoListModel::statisticsLineRole).toString(),
              "7.0 k vues");

    // A new list (a new search) replaces every row at once.
    model.setVideos(page(100, 2));
    EXPECT_EQ(reset.count(), 1);
    EXPECT_FALSE(second.isValid());
    EXPECT_EQ(videoAt(model, 0).id, "v100");
}

TEST(VideoListModel, LoadingAndErrorTextAreAnnouncedOnlyWhenTheyChange) {
    VideoListModel model;
    QSignalSpy loading(&model, &VideoListModel::isLoadingChanged);
    QSignalSpy error(&model, &VideoListModel::errorTextChanged);
    EXPECT_FALSE(model.isLoading());
    EXPECT_EQ(model.errorText(), "");

    model.setLoading(true);
    model.setLoading(true);
    model.setErrorText("La connexion à YouTube a échoué.");
    model.setErrorText("La connexion à YouTube a échoué.");
    model.setLoading(false);
    model.setErrorText("");

    EXPECT_EQ(loading.count(), 2);
    EXPECT_EQ(error.count(), 2);
    EXPECT_FALSE(model.isLoading());
    EXPECT_EQ(model.property("errorText").toString(), "");
    model.setErrorText("Réessaie.");
    EXPECT_EQ(model.property("errorText").toString(), "Réessaie.");
    EXPECT_EQ(model.property("isLoading").toBool(), false);
}
