#include "theme/material_scheme.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

namespace mirelo {
namespace {

using Vector3 = std::array<double, 3>;
using Matrix3 = std::array<Vector3, 3>;

Vector3 operator*(const Matrix3& m, const Vector3& v) {
    Vector3 product{};
    for (std::size_t row = 0; row < 3; ++row) {
        product[row] = m[row][0] * v[0] + m[row][1] * v[1] + m[row][2] * v[2];
    }
    return product;
}

Vector3 cross(const Vector3& a, const Vector3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Vector3 normalized(const Vector3& v) {
    const double length = std::hypot(v[0], v[1], v[2]);
    return {v[0] / length, v[1] / length, v[2] / length};
}

// Linear sRGB, scaled 0..100, to CIE XYZ under D65.
constexpr Matrix3 kLinearRgbToXyz{{
    {0.41233895, 0.35762064, 0.18051042},
    {0.2126, 0.7152, 0.0722},
    {0.01932141, 0.11916382, 0.95034478},
}};
constexpr Vector3 kLuminanceWeights = kLinearRgbToXyz[1];
constexpr Vector3 kWhitePoint{95.047, 100.0, 108.883};

// CIE XYZ to the cone responses CAM16 adapts.
constexpr Matrix3 kXyzToCone{{
    {0.401288, 0.650173, -0.051461},
    {-0.250268, 1.204414, 0.045854},
    {-0.002079, 0.048952, 0.953127},
}};

double degreesIn0To360(double degrees) {
    const double wrapped = std::fmod(degrees, 360.0);
    return wrapped < 0.0 ? wrapped + 360.0 : wrapped;
}

// The signed difference a - b, in (-180, 180].
double hueDifference(double a, double b) {
    const double difference = degreesIn0To360(a - b);
    return difference > 180.0 ? difference - 360.0 : difference;
}

double linearized(int channel) {
    const double encoded = channel / 255.0;
    const double linear =
        encoded <= 0.040449936 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
    return linear * 100.0;
}

int delinearized(double linear) {
    const double normalized = std::clamp(linear / 100.0, 0.0, 1.0);
    const double encoded = normalized <= 0.0031308
                               ? normalized * 12.92
                               : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
    return static_cast<int>(std::lround(encoded * 255.0));
}

constexpr double kLabEpsilon = 216.0 / 24389.0;
constexpr double kLabKappa = 24389.0 / 27.0;

double yFromLstar(double lstar) {
    const double f = (lstar + 16.0) / 116.0;
    const double cube = f * f * f;
    return 100.0 * (cube > kLabEpsilon ? cube : (116.0 * f - 16.0) / kLabKappa);
}

double lstarFromY(double y) {
    const double ratio = y / 100.0;
    const double f = ratio > kLabEpsilon ? std::cbrt(ratio) : (kLabKappa * ratio + 16.0) / 116.0;
    return 116.0 * f - 16.0;
}

// A cone response after the nonlinear compression that models the eye's adaptation, signed,
// without the usual +0.1 offset: it cancels out of the opponent signals and the correlates below
// add it back where it does not.
double compressed(double response, double luminanceAdaptation) {
    const double power = std::pow(luminanceAdaptation * std::abs(response) / 100.0, 0.42);
    return std::copysign(400.0 * power / (power + 27.13), response);
}

struct ViewingConditions {
    Vector3 adaptationGains;
    double luminanceAdaptation;
    double inductionFactor;
    double achromaticWhite;
    double lightnessExponent;
    double chromaticInduction;
    double chromaScale;
};

// A display seen under D65 in an average surround, adapting to 200/pi times a mid-grey's
// relative luminance, on a mid-grey (L* 50) background.
ViewingConditions standardViewingConditions() {
    constexpr double surroundFactor = 1.0;
    constexpr double surroundImpact = 0.69;
    const double adaptingLuminance = 200.0 / std::numbers::pi * yFromLstar(50.0) / 100.0;
    const double backgroundRatio = yFromLstar(50.0) / kWhitePoint[1];

    ViewingConditions conditions{};
    const double degree = std::clamp(
        surroundFactor * (1.0 - std::exp((-adaptingLuminance - 42.0) / 92.0) / 3.6), 0.0, 1.0);
    const Vector3 whiteCones = kXyzToCone * kWhitePoint;
    for (std::size_t i = 0; i < 3; ++i) {
        conditions.adaptationGains[i] = degree * 100.0 / whiteCones[i] + 1.0 - degree;
    }

    const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
    const double k4 = k * k * k * k;
    conditions.luminanceAdaptation =
        k4 * adaptingLuminance + 0.1 * (1.0 - k4) * (1.0 - k4) * std::cbrt(5.0 * adaptingLuminance);
    conditions.inductionFactor = 0.725 / std::pow(backgroundRatio, 0.2);
    conditions.lightnessExponent = surroundImpact * (1.48 + std::sqrt(backgroundRatio));
    conditions.chromaticInduction = surroundFactor;
    conditions.chromaScale = std::pow(1.64 - std::pow(0.29, backgroundRatio), 0.73);

    Vector3 whiteResponses{};
    for (std::size_t i = 0; i < 3; ++i) {
        whiteResponses[i] = compressed(conditions.adaptationGains[i] * whiteCones[i],
                                       conditions.luminanceAdaptation);
    }
    conditions.achromaticWhite =
        (2.0 * whiteResponses[0] + whiteResponses[1] + 0.05 * whiteResponses[2]) *
        conditions.inductionFactor;
    return conditions;
}

const ViewingConditions& viewingConditions() {
    static const ViewingConditions conditions = standardViewingConditions();
    return conditions;
}

struct HueChroma {
    double hue;
    double chroma;
};

HueChroma hueChromaOf(const Vector3& linearRgb) {
    const ViewingConditions& conditions = viewingConditions();
    const Vector3 cones = kXyzToCone * (kLinearRgbToXyz * linearRgb);
    Vector3 responses{};
    for (std::size_t i = 0; i < 3; ++i) {
        responses[i] =
            compressed(conditions.adaptationGains[i] * cones[i], conditions.luminanceAdaptation);
    }
    const auto [r, g, b] = responses;

    const double redGreen = (11.0 * r - 12.0 * g + b) / 11.0;
    const double yellowBlue = (r + g - 2.0 * b) / 9.0;
    const double hueRadians = std::atan2(yellowBlue, redGreen);

    const double achromatic = (2.0 * r + g + 0.05 * b) * conditions.inductionFactor;
    const double lightness =
        100.0 * std::pow(achromatic / conditions.achromaticWhite, conditions.lightnessExponent);

    const double eccentricity = 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
    const double t = 50000.0 / 13.0 * conditions.chromaticInduction * conditions.inductionFactor *
                     eccentricity * std::hypot(redGreen, yellowBlue) / (r + g + 1.05 * b + 0.305);
    const double alpha = std::pow(t, 0.9) * conditions.chromaScale;
    return {degreesIn0To360(hueRadians * 180.0 / std::numbers::pi),
            alpha * std::sqrt(lightness / 100.0)};
}

QRgb rgbFromLinear(const Vector3& linear) {
    return qRgb(delinearized(linear[0]), delinearized(linear[1]), delinearized(linear[2]));
}

double determinant(const Matrix3& m) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// The x with m * x = v, by Cramer's rule.
Vector3 solveLinear(const Matrix3& m, const Vector3& v) {
    Vector3 x{};
    for (std::size_t column = 0; column < 3; ++column) {
        Matrix3 replaced = m;
        for (std::size_t row = 0; row < 3; ++row) {
            replaced[row][column] = v[row];
        }
        x[column] = determinant(replaced) / determinant(m);
    }
    return x;
}

Matrix3 product(const Matrix3& a, const Matrix3& b) {
    Matrix3 result{};
    for (std::size_t row = 0; row < 3; ++row) {
        for (std::size_t column = 0; column < 3; ++column) {
            for (std::size_t k = 0; k < 3; ++k) {
                result[row][column] += a[row][k] * b[k][column];
            }
        }
    }
    return result;
}

// The linear sRGB colour of relative luminance 1 that CAM16 sees as achromatic. The adaptation
// is incomplete, so it is not the sRGB grey (1, 1, 1): greys keep a little chroma.
const Vector3& achromaticDirection() {
    static const Vector3 direction = [] {
        const Vector3& gains = viewingConditions().adaptationGains;
        const Vector3 balancedCones{1.0 / gains[0], 1.0 / gains[1], 1.0 / gains[2]};
        const Vector3 rgb = solveLinear(product(kXyzToCone, kLinearRgbToXyz), balancedCones);
        const double luminance = kLuminanceWeights[0] * rgb[0] + kLuminanceWeights[1] * rgb[1] +
                                 kLuminanceWeights[2] * rgb[2];
        return Vector3{rgb[0] / luminance, rgb[1] / luminance, rgb[2] / luminance};
    }();
    return direction;
}

// A root of f between low and high, where f has opposite signs, by regula falsi with the
// Illinois modification (bisection's robustness, far fewer evaluations).
template <typename Function>
double findRoot(const Function& f, double low, double high, double fLow, double fHigh) {
    int lastMoved = 0;
    double x = low;
    for (int i = 0; i < 100 && high - low > 1e-12; ++i) {
        x = (low * fHigh - high * fLow) / (fHigh - fLow);
        const double fx = f(x);
        if (fx == 0.0) {
            return x;
        }
        if ((fx > 0.0) == (fHigh > 0.0)) {
            high = x;
            fHigh = fx;
            fLow = lastMoved == 1 ? fLow / 2.0 : fLow;
            lastMoved = 1;
        } else {
            low = x;
            fLow = fx;
            fHigh = lastMoved == -1 ? fHigh / 2.0 : fHigh;
            lastMoved = -1;
        }
    }
    return x;
}

// The colours of one relative luminance y form a convex polygon in linear sRGB: the cube cut by
// a plane. Hue turns steadily around the achromatic colour of that luminance, the centre, so
// colours of a hue are found by their angle around it. Near white the centre leaves the cube and
// only a window of angles meets the polygon.
class LuminancePlane {
public:
    explicit LuminancePlane(double y) {
        const Vector3& direction = achromaticDirection();
        _centre = {y * direction[0], y * direction[1], y * direction[2]};
        _enclosesCentre =
            std::ranges::all_of(_centre, [](double c) { return c >= 0.0 && c <= 100.0; });
        if (!_enclosesCentre) {
            narrowWindowToPolygon(y);
        }
    }

    bool enclosesCentre() const { return _enclosesCentre; }
    const Vector3& centre() const { return _centre; }

    Vector3 at(double angle, double distance) const {
        const Vector3 direction = directionAt(angle);
        return {_centre[0] + distance * direction[0], _centre[1] + distance * direction[1],
                _centre[2] + distance * direction[2]};
    }

    double distanceTo(const Vector3& point) const {
        return std::hypot(point[0] - _centre[0], point[1] - _centre[1], point[2] - _centre[2]);
    }

    // Where the ray of this angle from the centre enters the polygon, and where it leaves it.
    Vector3 entryAt(double angle) const { return at(angle, segmentInCube(angle).first); }
    Vector3 exitAt(double angle) const { return at(angle, segmentInCube(angle).second); }

    // The angle at which `pointAt(angle)` has the CAM16 hue `hue`, searched in the window or in
    // the whole turn. A scan brackets it and a root finder refines it.
    template <typename PointAt>
    std::optional<double> angleOfHue(double hue, const PointAt& pointAt, bool inWindow) const {
        const auto offsetAt = [&](double angle) {
            return hueDifference(hueChromaOf(pointAt(angle)).hue, hue);
        };
        const double first = inWindow ? _firstAngle : 0.0;
        const double last = inWindow ? _lastAngle : 2.0 * std::numbers::pi;
        constexpr int scanSteps = 24;
        double before = first;
        double offsetBefore = offsetAt(before);
        for (int i = 1; i <= scanSteps; ++i) {
            const double after = first + i * (last - first) / scanSteps;
            const double offsetAfter = offsetAt(after);
            // Opposite signs a small gap apart mark the hue; a gap near 360 is the opposite hue.
            if ((offsetBefore <= 0.0) != (offsetAfter <= 0.0) &&
                std::abs(offsetBefore - offsetAfter) < 180.0) {
                return findRoot(offsetAt, before, after, offsetBefore, offsetAfter);
            }
            before = after;
            offsetBefore = offsetAfter;
        }
        // A colour in a corner of the polygon has the hue where the window ends, give or take
        // rounding.
        for (double end : {first, last}) {
            if (std::abs(offsetAt(end)) < 1e-9) {
                return end;
            }
        }
        return std::nullopt;
    }

    // Where no colour of this luminance has a hue: the polygon's corner where hues stop when
    // turning counterclockwise (the end reached by lowering the asked hue).
    Vector3 lastHueCorner() const {
        const double firstHue = hueChromaOf(entryAt(_firstAngle)).hue;
        const double lastHue = hueChromaOf(entryAt(_lastAngle)).hue;
        return entryAt(hueDifference(lastHue, firstHue) > 0.0 ? _lastAngle : _firstAngle);
    }

private:
    static Vector3 directionAt(double angle) {
        static const Vector3 first = normalized(cross(kLuminanceWeights, {0.0, 0.0, 1.0}));
        static const Vector3 second = normalized(cross(kLuminanceWeights, first));
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        return {c * first[0] + s * second[0], c * first[1] + s * second[1],
                c * first[2] + s * second[2]};
    }

    static double angleOf(const Vector3& offset) {
        static const Vector3 first = directionAt(0.0);
        static const Vector3 second = directionAt(std::numbers::pi / 2.0);
        const auto dot = [](const Vector3& a, const Vector3& b) {
            return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
        };
        return std::atan2(dot(offset, second), dot(offset, first));
    }

    // Distances from the centre along the ray of this angle between which it is in the cube.
    std::pair<double, double> segmentInCube(double angle) const {
        const Vector3 direction = directionAt(angle);
        double enter = 0.0;
        double leave = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < 3; ++i) {
            if (direction[i] == 0.0) {
                continue;
            }
            const double toZero = -_centre[i] / direction[i];
            const double toHundred = (100.0 - _centre[i]) / direction[i];
            enter = std::max(enter, std::min(toZero, toHundred));
            leave = std::min(leave, std::max(toZero, toHundred));
        }
        return {enter, std::max(enter, leave)};
    }

    // The polygon's corners lie on the cube's edges; seen from the centre outside they span
    // less than half a turn.
    void narrowWindowToPolygon(double y) {
        std::vector<double> angles;
        for (std::size_t axis = 0; axis < 3; ++axis) {
            for (double a : {0.0, 100.0}) {
                for (double b : {0.0, 100.0}) {
                    Vector3 corner{};
                    corner[(axis + 1) % 3] = a;
                    corner[(axis + 2) % 3] = b;
                    const double rest = kLuminanceWeights[(axis + 1) % 3] * a +
                                        kLuminanceWeights[(axis + 2) % 3] * b;
                    corner[axis] = (y - rest) / kLuminanceWeights[axis];
                    if (corner[axis] >= 0.0 && corner[axis] <= 100.0) {
                        angles.push_back(angleOf({corner[0] - _centre[0], corner[1] - _centre[1],
                                                  corner[2] - _centre[2]}));
                    }
                }
            }
        }
        _firstAngle = 0.0;
        _lastAngle = 0.0;
        for (double angle : angles) {
            const double relative = std::remainder(angle - angles.front(), 2.0 * std::numbers::pi);
            _firstAngle = std::min(_firstAngle, relative);
            _lastAngle = std::max(_lastAngle, relative);
        }
        _firstAngle += angles.front();
        _lastAngle += angles.front();
    }

    Vector3 _centre{};
    bool _enclosesCentre = true;
    double _firstAngle = 0.0;
    double _lastAngle = 2.0 * std::numbers::pi;
};

double chromaOf(const Vector3& linearRgb) {
    return hueChromaOf(linearRgb).chroma;
}

QRgb solveHct(double hue, double chroma, double tone) {
    const double y = yFromLstar(tone);
    if (chroma < 1e-4 || tone < 1e-4 || tone > 100.0 - 1e-4) {
        return rgbFromLinear({y, y, y});
    }

    // In the polygon the curve of this hue runs from an entry (the centre, when inside) to an
    // exit on the edge, its chroma growing on the way; a chroma beyond either end gets that end.
    const LuminancePlane plane(y);
    const auto exitAt = [&](double angle) { return plane.exitAt(angle); };
    const std::optional<double> exitAngle = plane.angleOfHue(hue, exitAt, true);
    if (!exitAngle) {
        return rgbFromLinear(plane.lastHueCorner());
    }
    const Vector3 exit = plane.exitAt(*exitAngle);
    if (chromaOf(exit) <= chroma) {
        return rgbFromLinear(exit);
    }
    Vector3 entry = plane.centre();
    if (!plane.enclosesCentre()) {
        const auto entryAt = [&](double angle) { return plane.entryAt(angle); };
        entry = plane.entryAt(plane.angleOfHue(hue, entryAt, true).value_or(*exitAngle));
        if (chromaOf(entry) >= chroma) {
            return rgbFromLinear(entry);
        }
    }

    // In between, the curve is followed by distance from the centre, not by the fraction of the
    // way to the edge: rays almost along a face have wildly varying lengths.
    const auto pointAtDistance = [&](double distance) {
        const auto atDistance = [&](double angle) { return plane.at(angle, distance); };
        return plane.at(plane.angleOfHue(hue, atDistance, false).value_or(*exitAngle), distance);
    };
    const auto offsetAt = [&](double distance) {
        return chromaOf(pointAtDistance(distance)) - chroma;
    };
    const double distance = findRoot(offsetAt, plane.distanceTo(entry), plane.distanceTo(exit),
                                     chromaOf(entry) - chroma, chromaOf(exit) - chroma);
    return rgbFromLinear(pointAtDistance(distance));
}

QRgb midpoint(QRgb a, QRgb b) {
    const auto half = [](int x, int y) { return (x + y + 1) / 2; };
    return qRgb(half(qRed(a), qRed(b)), half(qGreen(a), qGreen(b)), half(qBlue(a), qBlue(b)));
}

enum class PaletteKey { primary, secondary, tertiary, neutral, neutralVariant, error };

struct RoleTones {
    QColor MaterialScheme::*role;
    PaletteKey palette;
    int lightTone;
    int darkTone;
};

constexpr RoleTones kRoleTones[] = {
    {&MaterialScheme::primary, PaletteKey::primary, 40, 80},
    {&MaterialScheme::onPrimary, PaletteKey::primary, 100, 20},
    {&MaterialScheme::primaryContainer, PaletteKey::primary, 90, 30},
    {&MaterialScheme::onPrimaryContainer, PaletteKey::primary, 10, 90},
    {&MaterialScheme::secondary, PaletteKey::secondary, 40, 80},
    {&MaterialScheme::onSecondary, PaletteKey::secondary, 100, 20},
    {&MaterialScheme::secondaryContainer, PaletteKey::secondary, 90, 30},
    {&MaterialScheme::onSecondaryContainer, PaletteKey::secondary, 10, 90},
    {&MaterialScheme::tertiary, PaletteKey::tertiary, 40, 80},
    {&MaterialScheme::onTertiary, PaletteKey::tertiary, 100, 20},
    {&MaterialScheme::tertiaryContainer, PaletteKey::tertiary, 90, 30},
    {&MaterialScheme::onTertiaryContainer, PaletteKey::tertiary, 10, 90},
    {&MaterialScheme::error, PaletteKey::error, 40, 80},
    {&MaterialScheme::onError, PaletteKey::error, 100, 20},
    {&MaterialScheme::errorContainer, PaletteKey::error, 90, 30},
    // Tone 80, not 90, in the dark: the established baseline scheme uses it.
    {&MaterialScheme::onErrorContainer, PaletteKey::error, 10, 80},
    {&MaterialScheme::background, PaletteKey::neutral, 99, 10},
    {&MaterialScheme::onBackground, PaletteKey::neutral, 10, 90},
    {&MaterialScheme::surface, PaletteKey::neutral, 99, 10},
    {&MaterialScheme::onSurface, PaletteKey::neutral, 10, 90},
    {&MaterialScheme::surfaceVariant, PaletteKey::neutralVariant, 90, 30},
    {&MaterialScheme::onSurfaceVariant, PaletteKey::neutralVariant, 30, 80},
    {&MaterialScheme::outline, PaletteKey::neutralVariant, 50, 60},
    {&MaterialScheme::outlineVariant, PaletteKey::neutralVariant, 80, 30},
    {&MaterialScheme::shadow, PaletteKey::neutral, 0, 0},
    {&MaterialScheme::scrim, PaletteKey::neutral, 0, 0},
    {&MaterialScheme::inverseSurface, PaletteKey::neutral, 20, 90},
    {&MaterialScheme::inverseOnSurface, PaletteKey::neutral, 95, 20},
    {&MaterialScheme::inversePrimary, PaletteKey::primary, 80, 40},
};

TonalPalette paletteFor(PaletteKey key, const Hct& seed) {
    switch (key) {
    case PaletteKey::primary:
        return {seed.hue, std::max(48.0, seed.chroma)};
    case PaletteKey::secondary:
        return {seed.hue, 16.0};
    case PaletteKey::tertiary:
        return {seed.hue + 60.0, 24.0};
    case PaletteKey::neutral:
        return {seed.hue, 4.0};
    case PaletteKey::neutralVariant:
        return {seed.hue, 8.0};
    case PaletteKey::error:
        break;
    }
    return {25.0, 84.0};
}

} // namespace

Hct Hct::fromRgb(QRgb rgb) {
    const Vector3 linear{linearized(qRed(rgb)), linearized(qGreen(rgb)), linearized(qBlue(rgb))};
    const HueChroma hueChroma = hueChromaOf(linear);
    return {hueChroma.hue, hueChroma.chroma, lstarFromY((kLinearRgbToXyz * linear)[1])};
}

QRgb Hct::toRgb() const {
    return solveHct(degreesIn0To360(hue), chroma, tone);
}

TonalPalette::TonalPalette(double hue, double chroma)
    : _hue(degreesIn0To360(hue)), _chroma(chroma) {}

QRgb TonalPalette::tone(double tone) const {
    // At tone 99 sRGB keeps almost none of the yellows: the solve lands on a vivid cream or on a
    // lilac corner. Halfway between tones 98 and 100 is the pale yellow white meant.
    const bool yellow = _hue >= 105.0 && _hue < 125.0;
    if (tone == 99.0 && yellow) {
        return midpoint(this->tone(98.0), this->tone(100.0));
    }
    return Hct{_hue, _chroma, tone}.toRgb();
}

MaterialScheme generateMaterialScheme(QColor seed, Brightness brightness) {
    const Hct seedHct = Hct::fromRgb(seed.rgb());
    MaterialScheme scheme;
    for (const RoleTones& entry : kRoleTones) {
        const int tone = brightness == Brightness::light ? entry.lightTone : entry.darkTone;
        scheme.*entry.role = QColor(paletteFor(entry.palette, seedHct).tone(tone));
    }
    return scheme;
}

} // namespace mirelo
