#include "services/recommendations/young_audience_filter.h"

#include <gtest/gtest.h>

using namespace mirelo;

namespace {

VideoItem video(const QString& id, const QString& title, const QString& channel = "Chaîne",
                const QString& description = QString()) {
    VideoItem item;
    item.id = id;
    item.title = title;
    item.author = channel;
    item.channelId = QStringLiteral("UC") + channel;
    item.description = description;
    return item;
}

} // namespace

TEST(YoungAudienceFilter, EachLevelHidesItsOwnWordsAndLeavesNearMisses) {
    struct Case {
        VideoItem video;
        bool moderate;
        bool strict;
    };
    const QList<Case> cases = {
        {video("a", "Les plus belles comptines pour s’endormir"), true, true},
        {video("b", "Berceuse douce pour bébé"), true, true},
        {video("c", "Baby Shark Dance | Sing and Dance!"), true, true},
        {video("d", "Nursery Rhymes Collection 2 hours"), true, true},
        {video("e", "Toys unboxing: the biggest surprise egg"), true, true},
        {video("f", "Un dessin animé pour enfants", "Studio", ""), true, true},
        {video("g", "Mes nouveaux jouets de Noël"), true, true},
        {video("h", "Histoires du soir", "Chansons Pour Enfants TV"), true, true},
        {video("i", "Le loup et l’agneau", "Studio",
               "Une fable en dessin animé pour les tout-petits"),
         true, true},
        {video("j", "Apprendre les couleurs en maternelle"), false, true},
        {video("k", "Fun science experiments for kids"), false, true},
        {video("l", "Cartoon for kids: the lost balloon"), false, true},
        {video("m", "Preschool learning video"), false, true},
        // Near misses: adult talk about children, words inside longer words.
        {video("n", "What kids teach us about failure | TED talk"), false, false},
        {video("o", "L’enfant terrible du cinéma français"), false, false},
        {video("p", "La jouetterie de mon grand-père, un métier oublié"), false, false},
        {video("q", "Parenting lecture: raising confident children"), false, false},
        {video("r", "Conférence : élever des enfants sans crier"), false, false},
        {video("s", "Recette du bœuf bourguignon"), false, false},
    };
    const YoungAudienceFilter off(YoungAudienceLevel::off);
    const YoungAudienceFilter moderate(YoungAudienceLevel::moderate);
    const YoungAudienceFilter strict(YoungAudienceLevel::strict);
    for (const Case& c : cases) {
        EXPECT_FALSE(off.hides(c.video)) << c.video.title.toStdString();
        EXPECT_EQ(moderate.hides(c.video), c.moderate) << c.video.title.toStdString();
        EXPECT_EQ(strict.hides(c.video), c.strict) << c.video.title.toStdString();
    }
    EXPECT_EQ(moderate.hiddenReason(cases[0].video), "titre : « comptines »");
    EXPECT_EQ(moderate.hiddenReason(cases[7].video), "chaîne : « chansons pour enfants »");
    EXPECT_EQ(moderate.hiddenReason(cases[8].video), "description : « tout petits »");
}

TEST(YoungAudienceFilter, StrictHidesChannelsWhoseKnownVideosAreMostlyForChildren) {
    const QList<VideoItem> known = {
        video("1", "Comptines du matin", "Petits Loups"),
        video("2", "Berceuses du soir", "Petits Loups"),
        video("3", "La ferme en chansons", "Petits Loups"),
        video("4", "Les animaux de la ferme", "Petits Loups"), // no word, same channel
        video("5", "Comptine des saisons", "Atelier Bois"),
        video("6", "Raboter une planche", "Atelier Bois"),
        video("7", "Assembler à queue d’aronde", "Atelier Bois"),
        video("8", "Comptine du lundi", "Deux Vidéos"),
        video("9", "Le marché du mardi", "Deux Vidéos"),
    };
    const YoungAudienceFilter strict(YoungAudienceLevel::strict, known);
    const YoungAudienceFilter moderate(YoungAudienceLevel::moderate, known);

    // 2 of 4 is not more than half; a third makes it so.
    EXPECT_FALSE(strict.hides(known[3]));
    QList<VideoItem> more = known;
    more.append(video("10", "Les bébés animaux", "Petits Loups"));
    const YoungAudienceFilter strictWithMore(YoungAudienceLevel::strict, more);
    EXPECT_EQ(strictWithMore.hiddenReason(known[3]),
              "chaîne orientée jeune public : 3 vidéos sur 5");
    EXPECT_FALSE(moderate.hides(known[3]));
    // A woodworking channel with one nursery rhyme stays, and so does a channel known by too
    // few videos to judge.
    EXPECT_FALSE(strictWithMore.hides(known[5]));
    EXPECT_FALSE(strictWithMore.hides(known[8]));
    // The same video counted twice (history and favourites) counts once.
    QList<VideoItem> repeated = known;
    repeated.append(known[0]);
    repeated.append(known[1]);
    EXPECT_FALSE(YoungAudienceFilter(YoungAudienceLevel::strict, repeated).hides(known[3]));

    EXPECT_EQ(strictWithMore.shown(more).size(), 3);
}

TEST(YoungAudienceFilter, StoredLevelsOutsideTheSettingAreOff) {
    EXPECT_EQ(YoungAudienceFilter::levelFromSetting(1), YoungAudienceLevel::moderate);
    EXPECT_EQ(YoungAudienceFilter::levelFromSetting(2), YoungAudienceLevel::strict);
    for (const int stored : {0, 3, -1}) {
        EXPECT_EQ(YoungAudienceFilter::levelFromSetting(stored), YoungAudienceLevel::off);
    }
}
