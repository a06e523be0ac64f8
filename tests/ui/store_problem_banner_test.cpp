/*
 * Runs the application's start-up inside the test process and follows one storage failure from the
 * database to the screen and back. The environment and the broken database path are set up before
 * initializeServices, so the failure is already known when the window appears. StoreProblemService
 * holds the message that the banner shows: closing the banner empties it, and a failed write
 * through LibraryService fills it again.
 */
#include "components/store_problem_service.h"
#include "core/failure.h"
#include "services/store/library_service.h"
#include "startup.h"
#include "startup_warm_up.h"
#include "support/quick_items.h"
#include "support/screenshots.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;

// The real start-up over a database that cannot be opened (a folder in its place): the window
// says so across its top until the person closes it, and says it again at the next change it
// cannot keep.
TEST(StoreProblemBanner, TellsUntilClosedAndAgainAtTheNextLostChange) {
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    prepareProcess();
    // SQLite cannot open a folder as a database file, and this obstacle holds even for root,
    // unlike removed permissions.
    ASSERT_TRUE(QDir().mkpath(home.path() + "/Mirelo/preferences.sqlite"));
    StartupWarmUp warmUp;
    initializeServices();
    QQmlApplicationEngine engine;
    QQuickWindow* window = showRootApplication(engine, &warmUp);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    const QString message = QStringLiteral("Impossible d’enregistrer : le fichier des données ne "
                                           "peut pas être ouvert. Tes changements ne seront pas "
                                           "conservés.");
    QQuickItem* banner = visibleItem(*window, "storeProblemBanner");
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(visibleItem(*window, "storeProblemText")->property("text").toString(), message);
    EXPECT_EQ(banner->mapToScene(QPointF(0, 0)), QPointF(0, 0)) << "across the top";
    EXPECT_EQ(banner->width(), window->width());
    EXPECT_NE(visibleItem(*window, "navigationRail"), nullptr)
        << "a 1280 x 720 window keeps the wide layout under the banner";
    ASSERT_TRUE(framesSettle(*window));
    takeScreenshot(*window, "store_problem_banner");

    click(*window, visibleItem(*window, "storeProblemClose"));
    // Closing hides the item without destroying it, so the same pointer can be checked again
    // below.
    EXPECT_TRUE(eventually([&] { return !banner->isVisible(); }));
    EXPECT_EQ(StoreProblemService::instance().storeProblem(), QString());

    VideoItem video;
    video.id = "v1";
    video.title = "Titre";
    // The caller gets the failure as an exception, while the banner learns of the same lost write
    // through the service.
    EXPECT_THROW(LibraryService::instance().toggleFavorite(video), Failure);
    EXPECT_TRUE(eventually([&] { return banner->isVisible(); }));
    EXPECT_EQ(StoreProblemService::instance().storeProblem(), message);
}
