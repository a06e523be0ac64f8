#include "models/interest_categories.h"
#include "services/recommendations/interest_keywords.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace mirelo;

namespace {

VideoItem video(const QString& title, const QString& author = {}, const QString& description = {}) {
    VideoItem item;
    item.id = "v";
    item.title = title;
    item.author = author;
    item.description = description;
    return item;
}

} // namespace

TEST(InterestKeywords, WholeKeywordTest) {
    struct Case {
        QString text;
        QString keyword;
        bool expected;
    };
    const Case cases[] = {
        {"Le meilleur GTA", "gta", true},
        {"GTAV speedrun", "gta", false},
        {"GTA-6 trailer", "gta", true},
        {"Deux PCs gamer", "pc", false},
        {"Mon PC", "PC", true},
        {"Le Ballon d'Or 2024", "ballon d or", true},
        {"ballon d orange", "ballon d or", false},
        {"High-Tech", "high tech", true},
        {"Un film d’horreur", "film d horreur", true},
        {"قصة رعب حقيقية", "قصة رعب", true},
        {"Texte", "", false},
        {"Texte", " !? ", false},
        {"", "texte", false},
        {"?!", "texte", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.text + " / " + c.keyword));
        EXPECT_EQ(containsWholeKeyword(c.text, c.keyword), c.expected);
    }
}

TEST(InterestKeywords, ClassifiesByTheHighestScoreEarlierCategoryWinningTies) {
    struct Case {
        VideoItem video;
        QString expected;
    };
    const Case cases[] = {
        // "horror movie" counts 2 and "horror" 1: three points, so three "Politique" words tie
        // (earlier category wins) and two do not.
        {video("Horror movie night"), "Paranormal"},
        {video("Horror movie", "", "Macron, Trump et Biden"), "Politique"},
        {video("Horror movie", "", "Macron et Trump"), "Paranormal"},
        {video("La politique du gaming"), "Politique"},
        // "high tech" twice (2 + 2) and "tech" once: five points, beaten only by six.
        {video("Le meilleur high-tech", "", "nature wildlife arte history reportage"),
         "Documentaires"},
        {video("Le meilleur high-tech", "", "nature wildlife arte history"), "High-tech"},
        {video("GTAV speedrun"), "Autres"},
        {video("GTA V speedrun"), "Jeux vidéo"},
        {video("Deux PCs"), "Autres"},
        {video("Mon PC"), "High-tech"},
        {video("Les pyramides", "ARTE"), "Documentaires"},
        {video("Vlog du dimanche", "", "Résumé du match du PSG"), "Football"},
        {video("ÉLECTION présidentielle"), "Politique"},
        {video("Barça - Real Madrid"), "Football"},
        {video("Le Ballon d'Or"), "Football"},
        {video("Mbappé"), "Football"},
        {video("ChatGPT expliqué"), "Technologie & IA"},
        {video("L'IA et le machine learning", "", "une review de chatgpt"), "High-tech"},
        {video("Un film d’horreur"), "Paranormal"},
        {video("قصة رعب حقيقية"), "Paranormal"},
        {video("أفضل هاتف ذكي"), "High-tech"},
        {video("تلاوة القرآن الكريم"), "Islam"},
        {video("Recette de crêpes"), "Autres"},
        {video(""), "Autres"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.video.title + " | " + c.video.description));
        EXPECT_EQ(classifyByKeywords(c.video), c.expected);
    }
}

TEST(InterestKeywords, TableCoversTheNineAssignableCategoriesInOrder) {
    QStringList categories;
    for (const InterestKeywordGroup& group : interestKeywordTable()) {
        categories.append(group.category);
        EXPECT_FALSE(group.keywords.isEmpty());
    }
    EXPECT_EQ(categories, InterestCategories::assignable());
}
