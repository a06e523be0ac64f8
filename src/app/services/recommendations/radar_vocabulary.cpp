#include "services/recommendations/radar_vocabulary.h"

namespace mirelo::RadarVocabulary {
namespace {

QStringList words(std::initializer_list<const char*> list) {
    QStringList result;
    result.reserve(static_cast<qsizetype>(list.size()));
    for (const char* word : list) {
        result.append(QString::fromUtf8(word));
    }
    return result;
}

QSet<QString> wordSet(std::initializer_list<const char*> list) {
    const QStringList all = words(list);
    return QSet<QString>(all.cbegin(), all.cend());
}

} // namespace

const QList<RadarInterest>& interests() {
    static const QList<RadarInterest> list = [] {
        QList<RadarInterest> result;
        const std::initializer_list<std::pair<const char*, const char*>> table = {
            {"Tous", ""},
            {"Politique", "politique géopolitique actualité gouvernement élections"},
            {"Finance", "finance investissement bourse ETF marchés financiers"},
            {"Technologie & IA", "technologie intelligence artificielle informatique"},
            {"Jeux vidéo", "jeux vidéo gaming gameplay nouveautés"},
            {"Culture & histoire", "culture histoire documentaire civilisation"},
            {"Science & espace", "science espace astronomie univers"},
            {"OVNI & mystères", "ovni uap mystères inexpliqué"},
            {"Auto & transport", "automobile voiture transport technologie"},
            {"Musique", "musique artistes concert nouveautés"},
            {"Société & actualité", "société actualité reportage économie"},
            {"Tutoriels & apprentissage", "tutoriel apprendre guide formation"},
        };
        for (const auto& [name, seed] : table) {
            result.append({QString::fromUtf8(name), QString::fromUtf8(seed)});
        }
        return result;
    }();
    return list;
}

QStringList interestNames() {
    QStringList names;
    for (const RadarInterest& interest : interests()) {
        names.append(interest.name);
    }
    return names;
}

const QSet<QString>& stopWords() {
    static const QSet<QString> set = wordSet({
        "the",  "and",  "for",  "with",     "from",  "this",    "that", "you",  "your",  "are",
        "how",  "why",  "what", "into",     "une",   "des",     "les",  "pour", "avec",  "dans",
        "sur",  "est",  "que",  "qui",      "pas",   "plus",    "tout", "tous", "cette", "ces",
        "aux",  "du",   "de",   "la",       "le",    "un",      "en",   "der",  "die",   "das",
        "und",  "mit",  "für",  "von",      "ist",   "ein",     "eine", "wie",  "den",   "dem",
        "auf",  "los",  "las",  "una",      "uno",   "con",     "para", "por",  "como",  "del",
        "este", "esta", "هذا",  "هذه",      "على",   "من",      "في",   "الى",  "إلى",   "كيف",
        "مع",   "عن",   "كل",   "official", "video", "youtube",
    });
    return set;
}

QString querySuffix(RadarSessionMode mode) {
    switch (mode) {
    case RadarSessionMode::normal:
        return {};
    case RadarSessionMode::discovery:
        return QStringLiteral(" découverte nouvelles chaînes");
    case RadarSessionMode::learn:
        return QStringLiteral(" tutorial explained");
    case RadarSessionMode::relax:
        return QStringLiteral(" relaxing");
    case RadarSessionMode::shortVideos:
        return QStringLiteral(" court");
    case RadarSessionMode::longFormat:
        return QStringLiteral(" long format");
    }
    return {};
}

const QList<RadarKeywordGroup>& classificationKeywords() {
    static const QList<RadarKeywordGroup> table = {
        {QStringLiteral("Jeux vidéo"),
         words({"jeu vidéo", "jeux vidéo", "gaming", "gameplay", "gamer", "fortnite", "minecraft",
                "roblox", "gta", "call of duty", "playstation", "ps5", "xbox", "nintendo", "switch",
                "steam", "pokemon", "elden ring"})},
        {QStringLiteral("Culture & histoire"),
         words({"culture", "histoire", "history", "historique", "documentaire", "documentary",
                "empire", "civilisation", "civilization", "archéologie", "archeology", "mythologie",
                "mythology", "art ", "littérature", "literature", "philosophie"})},
        {QStringLiteral("OVNI & mystères"),
         words({"ovni", "ufo", "uap", "alien", "extraterrestre", "extraterrestrial", "paranormal",
                "mystère", "mystery", "mysterious", "inexpliqué", "unexplained", "roswell",
                "area 51", "zone 51", "crop circle", "conspiracy", "complot"})},
        {QStringLiteral("Technologie & IA"), words({"technologie",
                                                    "technology",
                                                    "tech ",
                                                    "intelligence artificielle",
                                                    "artificial intelligence",
                                                    "chatgpt",
                                                    "openai",
                                                    "android",
                                                    "windows",
                                                    "linux",
                                                    "xiaomi",
                                                    "samsung",
                                                    "iphone",
                                                    "apple",
                                                    "gpu",
                                                    "nvidia",
                                                    "amd",
                                                    "ordinateur",
                                                    "smartphone",
                                                    "robot"})},
        {QStringLiteral("Science & espace"),
         words({"science", "espace", "space", "nasa", "spacex", "astronomie", "astronomy",
                "physique", "physics", "quantique", "quantum", "mars ", "lune", "moon", "univers",
                "universe", "telescope", "télescope"})},
        {QStringLiteral("Auto & transport"),
         words({"voiture", "automobile", "car ", "cars ", "tesla", "bmw", "mercedes", "audi",
                "porsche", "moto", "motorcycle", "train", "avion", "airplane", "aviation"})},
        {QStringLiteral("Musique"),
         words({"music", "musique", "song", "chanson", "album", "concert", "live music", "piano",
                "guitar", "guitare", "rap ", "hip hop", "jazz"})},
        {QStringLiteral("Politique"),
         words({"politique",  "politics",   "political", "gouvernement", "government",
                "parlement",  "parliament", "président", "president",    "élection",
                "election",   "élections",  "elections", "géopolitique", "geopolitics",
                "diplomatie", "diplomacy",  "ministre",  "minister",     "الانتخابات",
                "سياسة",      "السياسة",    "حكومة",     "الحكومة"})},
        {QStringLiteral("Finance"),
         words({"finance",      "financial",    "investissement", "investment",
                "investing",    "investisseur", "investor",       "bourse",
                "stock market", "stocks",       "actions",        "etf",
                "ipo",          "dividende",    "dividend",       "trading",
                "trader",       "forex",        "crypto",         "bitcoin",
                "ethereum",     "banque",       "banking",        "épargne",
                "epargne",      "portefeuille", "portfolio",      "nasdaq",
                "s&p 500",      "sp500",        "cac 40",         "masi",
                "bvc",          "استثمار",      "الاستثمار",      "البورصة",
                "الأسهم",       "تداول",        "التداول",        "بيتكوين"})},
        {QStringLiteral("Société & actualité"),
         words({"actualité", "actualités", "news", "société", "society", "économie", "economy",
                "reportage", "interview", "social", "actualité internationale"})},
        {QStringLiteral("Tutoriels & apprentissage"),
         words({"tutorial", "tutoriel", "tuto ", "guide", "cours", "course", "learn", "apprendre",
                "expliqué", "explained", "how to", "comment ", "formation"})},
    };
    return table;
}

const QSet<QString>& learningWords() {
    static const QSet<QString> set = wordSet(
        {"tutorial", "guide", "explained", "learn", "course", "cours", "tuto", "شرح", "تعلم"});
    return set;
}

const QSet<QString>& relaxingWords() {
    static const QSet<QString> set =
        wordSet({"relax", "relaxing", "chill", "calm", "music", "musique", "ambient"});
    return set;
}

} // namespace mirelo::RadarVocabulary
