#include "core/json.h"

#include <cmath>
#include <limits>

namespace mirelo {

namespace {

// Builds the tree like the library's own builder, but stops at the first array or object
// nested deeper than maxJsonDepth. The library reads without recursion; the limit protects
// whatever walks the tree afterwards.
template <typename Tree> class DepthLimitedBuilder {
public:
    using Builder = nlohmann::detail::json_sax_dom_parser<Tree>;

    explicit DepthLimitedBuilder(Tree& root) : _builder(root, false) {}

    bool null() { return _builder.null(); }
    bool boolean(bool value) { return _builder.boolean(value); }
    bool number_integer(typename Tree::number_integer_t value) {
        return _builder.number_integer(value);
    }
    bool number_unsigned(typename Tree::number_unsigned_t value) {
        return _builder.number_unsigned(value);
    }
    bool number_float(typename Tree::number_float_t value, const typename Tree::string_t& text) {
        return _builder.number_float(value, text);
    }
    bool string(typename Tree::string_t& value) { return _builder.string(value); }
    bool binary(typename Tree::binary_t& value) { return _builder.binary(value); }
    bool key(typename Tree::string_t& value) { return _builder.key(value); }
    bool start_object(std::size_t size) { return enter() && _builder.start_object(size); }
    bool end_object() {
        --_depth;
        return _builder.end_object();
    }
    bool start_array(std::size_t size) { return enter() && _builder.start_array(size); }
    bool end_array() {
        --_depth;
        return _builder.end_array();
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        _error = QString::fromUtf8(error.what());
        return false;
    }

    const QString& error() const { return _error; }

private:
    bool enter() {
        if (++_depth <= maxJsonDepth) {
            return true;
        }
        _error = QStringLiteral("JSON imbriqué sur plus de %1 niveaux").arg(maxJsonDepth);
        return false;
    }

    Builder _builder;
    std::size_t _depth = 0;
    QString _error;
};

template <typename Tree> std::optional<Tree> parseLimited(QByteArrayView utf8, QString* error) {
    Tree root;
    DepthLimitedBuilder<Tree> builder(root);
    if (!Tree::sax_parse(utf8.begin(), utf8.end(), &builder)) {
        if (error) {
            *error = builder.error();
        }
        return std::nullopt;
    }
    return std::optional<Tree>(std::move(root));
}

} // namespace

std::optional<Json> parseJsonUtf8(QByteArrayView utf8, QString* error) {
    return parseLimited<Json>(utf8, error);
}

std::optional<Json> parseJson(const QString& text) {
    return parseLimited<Json>(text.toUtf8(), nullptr);
}

std::optional<OrderedJson> parseOrderedJson(const QString& text) {
    return parseLimited<OrderedJson>(text.toUtf8(), nullptr);
}

std::optional<qint64> readLenientInt(const Json& value) {
    if (value.is_number_unsigned()) {
        const auto number = value.get<quint64>();
        if (number > static_cast<quint64>(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        return static_cast<qint64>(number);
    }
    if (value.is_number_integer()) {
        return value.get<qint64>();
    }
    if (value.is_number_float()) {
        const double truncated = std::trunc(value.get<double>());
        if (!std::isfinite(truncated) || std::abs(truncated) >= 9.2e18) {
            return std::nullopt;
        }
        return static_cast<qint64>(truncated);
    }
    if (value.is_string()) {
        bool ok = false;
        const qint64 parsed = qs(value.get<std::string>()).trimmed().toLongLong(&ok, 10);
        return ok ? std::optional<qint64>(parsed) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> readTrimmedText(const Json& value) {
    if (value.is_null()) {
        return std::nullopt;
    }
    const QString text = value.is_string() ? qs(value.get<std::string>()) : qs(value.dump());
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed;
}

const Json& member(const Json& object, const char* key) {
    static const Json null;
    if (!object.is_object()) {
        return null;
    }
    const auto found = object.find(key);
    return found == object.end() ? null : *found;
}

} // namespace mirelo
