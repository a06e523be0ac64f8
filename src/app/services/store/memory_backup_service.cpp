#include "services/store/memory_backup_service.h"

#include "core/failure.h"
#include "core/json.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <array>
#include <cmath>
#include <limits>
#include <simdjson.h>

namespace mirelo {
namespace {

const QString deviceIdKey = QStringLiteral("mirelo.sync.device_id.v1");
const QString lastImportKey = QStringLiteral("mirelo.sync.last_import_utc.v1");

Failure formatError(const QString& message) {
    return Failure(FailureKind::other, message);
}

OrderedJson encodePreference(const PreferenceValue& value) {
    OrderedJson entry;
    std::visit(
        [&entry](const auto& stored) {
            using Stored = std::decay_t<decltype(stored)>;
            if constexpr (std::is_same_v<Stored, bool>) {
                entry["type"] = "bool";
                entry["value"] = stored;
            } else if constexpr (std::is_same_v<Stored, qint64>) {
                entry["type"] = "int";
                entry["value"] = stored;
            } else if constexpr (std::is_same_v<Stored, double>) {
                entry["type"] = "double";
                entry["value"] = stored;
            } else if constexpr (std::is_same_v<Stored, QString>) {
                entry["type"] = "string";
                entry["value"] = stdString(stored);
            } else {
                entry["type"] = "stringList";
                entry["value"] = OrderedJson::array();
                for (const QString& text : stored) {
                    entry["value"].push_back(stdString(text));
                }
            }
        },
        value);
    return entry;
}

qint64 truncatedInteger(double number) {
    const double truncated = std::trunc(number);
    if (truncated >= 9.2e18) {
        return std::numeric_limits<qint64>::max();
    }
    if (truncated <= -9.2e18) {
        return std::numeric_limits<qint64>::min();
    }
    return static_cast<qint64>(truncated);
}

using simdjson::dom::element;
using simdjson::dom::element_type;

QString textOf(element value) {
    const std::string_view text = value.get_string().value_unsafe();
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<qint64> integerOf(element value) {
    switch (value.type()) {
    case element_type::INT64:
        return value.get_int64().value_unsafe();
    case element_type::UINT64:
        return std::numeric_limits<qint64>::max();
    case element_type::DOUBLE:
        return truncatedInteger(value.get_double().value_unsafe());
    default:
        return std::nullopt;
    }
}

PreferenceValue decodePreference(simdjson::dom::object entry) {
    element type;
    element value;
    const bool hasType = entry["type"].get(type) == simdjson::SUCCESS && !type.is_null();
    const bool hasValue = entry["value"].get(value) == simdjson::SUCCESS;
    QString typeName = QStringLiteral("null");
    if (hasType) {
        typeName =
            type.is_string() ? textOf(type) : QString::fromStdString(simdjson::to_string(type));
    }
    if (hasValue) {
        if (typeName == QLatin1String("bool") && value.is_bool()) {
            return value.get_bool().value_unsafe();
        }
        if (typeName == QLatin1String("int") && value.is_number()) {
            return *integerOf(value);
        }
        if (typeName == QLatin1String("double") && value.is_number()) {
            return value.get_double().value_unsafe();
        }
        if (typeName == QLatin1String("string") && value.is_string()) {
            return textOf(value);
        }
        if (typeName == QLatin1String("stringList") && value.is_array()) {
            QStringList texts;
            bool allTexts = true;
            for (element item : value.get_array()) {
                allTexts = allTexts && item.is_string();
                if (allTexts) {
                    texts << textOf(item);
                }
            }
            if (allTexts) {
                return texts;
            }
        }
    }
    throw formatError(QStringLiteral("Valeur mémoire invalide pour le type %1.").arg(typeName));
}

} // namespace

MemoryBackupService& MemoryBackupService::instance() {
    static MemoryBackupService service(PreferenceStore::instance());
    return service;
}

MemoryBackupService::MemoryBackupService(PreferenceStore& store, Clock clock, QString platform)
    : _store(store), _clock(std::move(clock)), _platform(std::move(platform)) {}

QString MemoryBackupService::currentPlatform() {
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#else
    return QSysInfo::kernelType().toLower();
#endif
}

bool MemoryBackupService::_isMemoryKey(const QString& key) {
    static const std::array<QString, 7> keys = {
        QStringLiteral("mirelo.history.v1"),
        QStringLiteral("mirelo.favorites.v1"),
        QStringLiteral("mirelo.positions.v1"),
        QStringLiteral("mirelo.watch_counts.v1"),
        QStringLiteral("mirelo.hidden_channels.v1"),
        QStringLiteral("mirelo.settings.preferred_language.v1"),
        QStringLiteral("mirelo.settings.young_audience_filter.v1"),
    };
    return std::find(keys.begin(), keys.end(), key) != keys.end() ||
           key.startsWith(QLatin1String("mirelo.radar.")) ||
           key.startsWith(QLatin1String("mirelo.interest_"));
}

QString MemoryBackupService::_fileTimestamp(const QDateTime& utcTime) {
    return utcTime.toUTC().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + QLatin1Char('Z');
}

QString MemoryBackupService::_isoUtc(const QDateTime& utcTime) {
    return utcTime.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

QString MemoryBackupService::_getOrCreateDeviceId() {
    if (const auto stored = _store.getText(deviceIdKey); stored && !stored->trimmed().isEmpty()) {
        return *stored;
    }
    QByteArray random(12, Qt::Uninitialized);
    QRandomGenerator::system()->generate(random.begin(), random.end());
    const QString id = _platform + QLatin1Char('-') + QString::fromLatin1(random.toHex());
    _store.setText(deviceIdKey, id);
    return id;
}

int MemoryBackupService::memoryEntryCount() const {
    int count = 0;
    for (const auto& [key, value] : _store.entries()) {
        count += _isMemoryKey(key) ? 1 : 0;
    }
    return count;
}

MemoryExportSnapshot MemoryBackupService::exportSnapshot() {
    MemoryExportSnapshot snapshot;
    for (const auto& entry : _store.entries()) {
        if (_isMemoryKey(entry.first)) {
            snapshot.preferences.append(entry);
        }
    }
    snapshot.deviceId = _getOrCreateDeviceId();
    snapshot.exportedAtUtc = _clock();
    snapshot.platform = _platform;
    return snapshot;
}

QByteArray MemoryBackupService::encodeExport(const MemoryExportSnapshot& snapshot) {
    OrderedJson preferences = OrderedJson::object();
    for (const auto& [key, value] : snapshot.preferences) {
        preferences[stdString(key)] = encodePreference(value);
    }
    OrderedJson file;
    file["format"] = format;
    file["schemaVersion"] = schemaVersion;
    file["exportedAtUtc"] = stdString(_isoUtc(snapshot.exportedAtUtc));
    file["sourcePlatform"] = stdString(snapshot.platform);
    file["sourceDeviceId"] = stdString(snapshot.deviceId);
    file["entryCount"] = preferences.size();
    file["preferences"] = std::move(preferences);
    return QByteArray::fromStdString(file.dump(2));
}

MemoryExportResult MemoryBackupService::writeExport(const MemoryExportSnapshot& snapshot,
                                                    const QString& path) {
    const QByteArray bytes = encodeExport(snapshot);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw formatError(
            QStringLiteral("Impossible d’écrire le fichier : %1").arg(file.errorString()));
    }
    return {static_cast<int>(snapshot.preferences.size())};
}

QString MemoryBackupService::offeredFileName() const {
    const QString name = QStringLiteral("Mirelo_Memory_%1.json").arg(_fileTimestamp(_clock()));
    return name.chopped(9);
}

MemoryImportCandidate MemoryBackupService::readMemoryBackup(const QByteArray& bytes) {
    if (bytes.isEmpty()) {
        throw formatError(QStringLiteral("Impossible de lire le fichier sélectionné."));
    }
    // The fast parser checks UTF-8 strictly and refuses nesting past 1,024 levels.
    simdjson::dom::parser parser;
    element file;
    if (const auto error = parser.parse(bytes.constData(), size_t(bytes.size())).get(file)) {
        if (error == simdjson::DEPTH_ERROR) {
            throw formatError(QStringLiteral("Sauvegarde mémoire invalide."));
        }
        throw formatError(
            QStringLiteral("Fichier JSON illisible : %1").arg(simdjson::error_message(error)));
    }
    if (!file.is_object()) {
        throw formatError(QStringLiteral("Sauvegarde mémoire invalide."));
    }
    element member;
    if (file["format"].get(member) != simdjson::SUCCESS || !member.is_string() ||
        textOf(member) != QLatin1String(format)) {
        throw formatError(QStringLiteral("Ce fichier n’est pas une sauvegarde Mirelo."));
    }
    const qint64 version = file["schemaVersion"].get(member) == simdjson::SUCCESS
                               ? integerOf(member).value_or(-1)
                               : -1;
    if (version != schemaVersion) {
        throw formatError(
            QStringLiteral("Version de sauvegarde non prise en charge : %1.").arg(version));
    }
    simdjson::dom::object preferences;
    if (file["preferences"].get(preferences) != simdjson::SUCCESS) {
        throw formatError(QStringLiteral("La mémoire du fichier est absente."));
    }
    MemoryImportCandidate candidate;
    for (const simdjson::dom::key_value_pair entry : preferences) {
        const QString key =
            QString::fromUtf8(entry.key.data(), static_cast<qsizetype>(entry.key.size()));
        if (_isMemoryKey(key) && entry.value.is_object()) {
            candidate.preferences.append(
                {key, decodePreference(entry.value.get_object().value_unsafe())});
        }
    }
    candidate.entryCount = static_cast<int>(candidate.preferences.size());
    if (file["exportedAtUtc"].get(member) == simdjson::SUCCESS && member.is_string()) {
        const QDateTime at = QDateTime::fromString(textOf(member), Qt::ISODateWithMs);
        if (at.isValid()) {
            candidate.exportedAtUtc = at.toUTC();
        }
    }
    const bool knownPlatform =
        file["sourcePlatform"].get(member) == simdjson::SUCCESS && member.is_string();
    candidate.sourcePlatform = knownPlatform ? textOf(member) : QStringLiteral("inconnu");
    return candidate;
}

MemoryImportCandidate MemoryBackupService::readMemoryBackupFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw formatError(QStringLiteral("Impossible de lire le fichier sélectionné."));
    }
    if (file.size() > maximumFileBytes) {
        throw formatError(
            QStringLiteral("Ce fichier est trop volumineux pour une sauvegarde Mirelo."));
    }
    const QByteArray bytes = file.read(maximumFileBytes + 1);
    if (bytes.size() > maximumFileBytes) {
        throw formatError(
            QStringLiteral("Ce fichier est trop volumineux pour une sauvegarde Mirelo."));
    }
    return readMemoryBackup(bytes);
}

MemoryImportResult MemoryBackupService::importMemory(const MemoryImportCandidate& candidate,
                                                     MemoryImportMode mode) {
    MemoryImportResult result;
    _store.runInTransaction([&] {
        if (mode == MemoryImportMode::replace) {
            for (const auto& [key, value] : _store.entries()) {
                if (_isMemoryKey(key)) {
                    _store.remove(key);
                }
            }
        }
        for (const auto& [key, value] : candidate.preferences) {
            if (_isMemoryKey(key)) {
                _store.set(key, value);
                ++result.entryCount;
            }
        }
        _store.setText(lastImportKey, _isoUtc(_clock()));
    });
    return result;
}

} // namespace mirelo
