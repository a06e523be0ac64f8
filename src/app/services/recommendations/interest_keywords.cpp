#include "services/recommendations/interest_keywords.h"

#include "core/text_forms.h"
#include "models/interest_categories.h"

namespace mirelo {
namespace {

struct WeightedKeyword {
    QString padded; // " keyword " in matching form
    int weight;
};

struct WeightedGroup {
    QString category;
    QList<WeightedKeyword> keywords;
};

QString padded(const QString& matchingForm) {
    return QLatin1Char(' ') + matchingForm + QLatin1Char(' ');
}

const QList<WeightedGroup>& weightedTable() {
    static const QList<WeightedGroup> table = [] {
        QList<WeightedGroup> groups;
        for (const InterestKeywordGroup& group : interestKeywordTable()) {
            WeightedGroup weighted{group.category, {}};
            for (const QString& keyword : group.keywords) {
                const QString form = normalizeForMatching(keyword).trimmed();
                if (!form.isEmpty()) {
                    weighted.keywords.append(
                        {padded(form), form.contains(QLatin1Char(' ')) ? 2 : 1});
                }
            }
            groups.append(std::move(weighted));
        }
        return groups;
    }();
    return table;
}

} // namespace

const QList<InterestKeywordGroup>& interestKeywordTable() {
    static const QList<InterestKeywordGroup> table{
        {QStringLiteral("Politique"),
         {"politique", "politics",   "président", "president",    "gouvernement", "government",
          "parlement", "élection",   "election",  "géopolitique", "geopolitics",  "ministre",
          "minister",  "diplomatie", "diplomacy", "macron",       "trump",        "biden",
          "poutine",   "putin",      "ukraine",   "gaza",         "israel",       "iran",
          "onu",       "nato",       "otan"}},
        {QStringLiteral("Jeux vidéo"),
         {"jeu vidéo",   "jeux vidéo", "gaming",   "gameplay", "gamer",        "game",
          "playstation", "ps5",        "xbox",     "nintendo", "switch",       "steam",
          "minecraft",   "roblox",     "fortnite", "gta",      "call of duty", "pokemon",
          "elden ring",  "cyberpunk",  "console"}},
        {QStringLiteral("Documentaires"),
         {"documentaire", "documentary", "reportage", "enquête", "enquete", "investigation",
          "histoire", "history", "civilisation", "civilization", "archéologie", "archeology",
          "nature", "wildlife", "arte", "national geographic", "discovery channel",
          "science documentaire"}},
        {QStringLiteral("Paranormal"), {"horreur",       "horror",         "épouvante",
                                        "epouvante",     "terrifiant",     "terrifiante",
                                        "effrayant",     "effrayante",     "scary",
                                        "creepy",        "slasher",        "jumpscare",
                                        "jump scare",    "creepypasta",    "analog horror",
                                        "found footage", "film d horreur", "horror movie",
                                        "horror film",   "paranormal",     "haunted",
                                        "haunting",      "ghost",          "ghosts",
                                        "spectre",       "fantôme",        "fantome",
                                        "maison hantée", "maison hantee",  "possession",
                                        "démon",         "demon",          "demonic",
                                        "exorcisme",     "exorcism",       "resident evil",
                                        "silent hill",   "outlast",        "amnesia horror",
                                        "jeu d horreur", "horror game",    "رعب",
                                        "مرعب",          "مرعبة",          "مخيف",
                                        "مخيفة",         "قصة رعب",        "قصص رعب",
                                        "اشباح",         "أشباح",          "شبح",
                                        "مسكون",         "مسكونة",         "ملعون",
                                        "ملعونة",        "لعنة",           "مسحور",
                                        "مسحورة",        "عالم آخر",       "عالم الجن",
                                        "الجن",          "دوار مهجور",     "قرية مهجورة",
                                        "مكان مهجور",    "اختفى",          "اختفاء",
                                        "مكان غريب",     "قصة مخيفة",      "قصة مرعبة"}},
        {QStringLiteral("Islam"),
         {"islam",  "islamique", "islamic", "musulman", "muslim",   "coran",   "quran",
          "hadith", "sunna",     "sunnah",  "ramadan",  "allah",    "mosquée", "mosque",
          "imam",   "prophète",  "prophet", "muhammad", "mohammed", "الاسلام", "الإسلام",
          "القرآن", "قرآن",      "حديث",    "مسلم",     "الله"}},
        {QStringLiteral("Football"),
         {"football",  "soccer",     "fifa",     "champions league", "premier league",
          "la liga",   "bundesliga", "serie a",  "ligue 1",          "real madrid",
          "barcelona", "barça",      "psg",      "manchester",       "liverpool",
          "arsenal",   "bayern",     "juventus", "inter milan",      "milan",
          "mbappé",    "mbappe",     "messi",    "ronaldo",          "ballon d or"}},
        {QStringLiteral("Finance"),
         {"finance",
          "investissement",
          "investir",
          "bourse",
          "trading",
          "trader",
          "etf",
          "action",
          "actions",
          "obligation",
          "portefeuille",
          "marché financier",
          "marches financiers",
          "économie",
          "economie",
          "wall street",
          "nasdaq",
          "cac 40",
          "crypto",
          "bitcoin"}},
        {QStringLiteral("Technologie & IA"),
         {"intelligence artificielle", "artificial intelligence", "chatgpt", "openai",
          "machine learning", "deep learning", "robot", "ia générative", "generative ai"}},
        {QStringLiteral("High-tech"),
         {"high tech",
          "high-tech",
          "technologie",
          "technology",
          "tech",
          "android",
          "windows",
          "linux",
          "iphone",
          "ios",
          "apple",
          "macbook",
          "samsung",
          "galaxy",
          "xiaomi",
          "redmi",
          "poco",
          "huawei",
          "honor",
          "oneplus",
          "oppo",
          "vivo",
          "realme",
          "google pixel",
          "pixel",
          "blackberry",
          "black berry",
          "بلاك بيري",
          "بلاكبيري",
          "سمارتفون",
          "هاتف ذكي",
          "هواتف ذكية",
          "هاتف",
          "هواتف",
          "تقنية",
          "تكنولوجيا",
          "اندرويد",
          "أندرويد",
          "سامسونج",
          "شاومي",
          "ايفون",
          "آيفون",
          "هواوي",
          "هونر",
          "smartphone",
          "phone",
          "mobile",
          "laptop",
          "ordinateur",
          "ordinateur gaming",
          "pc",
          "tablet",
          "tablette",
          "gpu",
          "nvidia",
          "geforce",
          "radeon",
          "amd",
          "intel",
          "snapdragon",
          "qualcomm",
          "mediatek",
          "mediatek dimensity",
          "usb",
          "wifi",
          "bluetooth",
          "oled",
          "amoled",
          "review",
          "test smartphone",
          "comparatif smartphone",
          "intelligence artificielle",
          "artificial intelligence",
          "ai",
          "chatgpt",
          "openai",
          "robot",
          "machine learning",
          "deep learning"}},
    };
    return table;
}

bool containsWholeKeyword(const QString& text, const QString& keyword) {
    const QString textForm = normalizeForMatching(text).trimmed();
    const QString keywordForm = normalizeForMatching(keyword).trimmed();
    if (textForm.isEmpty() || keywordForm.isEmpty()) {
        return false;
    }
    return padded(textForm).contains(padded(keywordForm));
}

QString classifyByKeywords(const VideoItem& video) {
    const QString text = padded(normalizeForMatching(video.title + QLatin1Char(' ') + video.author +
                                                     QLatin1Char(' ') + video.description)
                                    .trimmed());
    QString best = InterestCategories::other;
    int bestScore = 0;
    for (const WeightedGroup& group : weightedTable()) {
        int score = 0;
        for (const WeightedKeyword& keyword : group.keywords) {
            if (text.contains(keyword.padded)) {
                score += keyword.weight;
            }
        }
        if (score > bestScore) {
            bestScore = score;
            best = group.category;
        }
    }
    return best;
}

} // namespace mirelo
