#include "components/record_value_types.h"
#include "support/qt_printers.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <gtest/gtest.h>
#include <memory>

using namespace mirelo;
using namespace std::chrono_literals;

// Screens hand the records to QML as they are: QML reads their fields, a missing value reads as
// undefined, nothing can be changed, and the record comes back to C++ whole.
TEST(RecordValueTypes, QmlReadsTheRecordsWithoutChangingThem) {
    VideoItem video;
    video.id = "abc";
    video.title = "Tarte aux pommes";
    video.author = "Chez Lise";
    video.thumbnailUrl = "https://i.ytimg.com/vi/abc/hqdefault.jpg";
    video.duration = 245500ms;
    video.viewCount = 1250;
    video.uploadDate = QDateTime(QDate(2024, 2, 29), QTime(8, 30), Qt::UTC);
    const SubscriptionChannel channel{"UC1", "Chez Lise", "https://yt3.ggpht.com/lise", ""};

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        import Mirelo
        QtObject {
            property videoItem video
            property subscriptionChannel channel
            readonly property string texts: [video.id, video.title, video.author,
                video.thumbnailUrl, video.durationLabel, video.durationSeconds, video.viewCount,
                video.description, channel.channelId, channel.title, channel.thumbnailUrl].join("|")
            readonly property var missing: [video.likeCount, video.commentCount, video.channelId]
            readonly property bool hasUploadDate: video.uploadDate.getUTCFullYear() === 2024
            function rename() { video.title = "Autre titre" }
        })",
                      QUrl("qrc:/record_value_types_test.qml"));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    const std::unique_ptr<QObject> object(component.createWithInitialProperties(
        {{"video", QVariant::fromValue(video)}, {"channel", QVariant::fromValue(channel)}}));
    ASSERT_NE(object, nullptr) << component.errorString().toStdString();

    EXPECT_EQ(object->property("texts").toString(),
              "abc|Tarte aux pommes|Chez Lise|https://i.ytimg.com/vi/abc/hqdefault.jpg|4:05|245|"
              "1250||UC1|Chez Lise|https://yt3.ggpht.com/lise");
    const QVariantList missing = object->property("missing").toList();
    ASSERT_EQ(missing.size(), 3);
    for (const QVariant& value : missing) {
        EXPECT_FALSE(value.isValid()) << value.toString().toStdString();
    }
    EXPECT_TRUE(object->property("hasUploadDate").toBool());

    QMetaObject::invokeMethod(object.get(), "rename");
    const VideoItem back = object->property("video").value<VideoItem>();
    EXPECT_EQ(back.title, video.title) << "QML cannot rename the video";
    EXPECT_EQ(back, video);
    EXPECT_EQ(object->property("channel").value<SubscriptionChannel>(), channel);
}
