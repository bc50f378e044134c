/*
 * Turns the loosely typed values of an MPRIS reply into an MprisPlayerState. Each helper first
 * strips nested QDBusVariant layers, then accepts only the types it knows, and demarshals a
 * QDBusArgument when the value is still encoded. It returns an empty value for anything else.
 * fromProperties reuses fromMetadata for the track fields and adds the two top-level player
 * properties.
 */
#include "platform/music/MprisPlayer.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <cmath>

namespace brimlet {
namespace {

/// Unwraps what QtDBus hands us: a variant inside a variant, or a still-marshalled map.
QVariant unwrapped(QVariant value)
{
    // Loops until the held type is no longer QDBusVariant, so a variant wrapped in a variant comes
    // out as its inner value.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}

QVariantMap asMap(const QVariant &raw)
{
    const QVariant value = unwrapped(raw);
    // A map that arrives still marshalled is a QDBusArgument; only a map-typed argument is
    // streamed out, and any other argument gives an empty map.
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        const auto argument = value.value<QDBusArgument>();
        if (argument.currentType() != QDBusArgument::MapType) {
            return {};
        }
        QVariantMap map;
        argument >> map;
        return map;
    }
    if (value.userType() == QMetaType::QVariantMap) {
        return value.toMap();
    }
    return {};
}

QString asText(const QVariant &raw)
{
    const QVariant value = unwrapped(raw);
    if (value.userType() == QMetaType::QString) {
        return value.toString();
    }
    // A track id may be sent as an object path, which is read back as its path text.
    if (value.userType() == qMetaTypeId<QDBusObjectPath>()) {
        return value.value<QDBusObjectPath>().path();
    }
    return {};
}

QStringList asTexts(const QVariant &raw)
{
    const QVariant value = unwrapped(raw);
    if (value.userType() == QMetaType::QStringList) {
        return value.toStringList();
    }
    // A lone string becomes a one-item list, so a single artist and a list of one read alike.
    if (value.userType() == QMetaType::QString) {
        return {value.toString()};
    }
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        const auto argument = value.value<QDBusArgument>();
        if (argument.currentType() == QDBusArgument::ArrayType) {
            QStringList texts;
            argument >> texts;
            return texts;
        }
    }
    return {};
}

/// Players disagree on the integer type of lengths and positions; some send doubles.
std::optional<qint64> asMicroseconds(const QVariant &raw)
{
    const QVariant value = unwrapped(raw);
    switch (value.userType()) {
    // Every integer type is widened to 64 bits with toLongLong.
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
        return value.toLongLong();
    case QMetaType::Double: {
        const double number = value.toDouble();
        // The bound of 9e18 stays under the largest qint64 (about 9.22e18), so the cast below is
        // defined; NaN, infinities and larger magnitudes give nothing. Doubles are truncated
        // toward zero, so 1500.9 becomes 1500.
        if (!std::isfinite(number) || std::abs(number) > 9e18) {
            return std::nullopt;
        }
        return static_cast<qint64>(number);
    }
    default:
        return std::nullopt;
    }
}

} // namespace

MprisPlayerState MprisPlayerState::fromMetadata(const QVariant &metadataValue)
{
    MprisPlayerState state;
    // A missing or non-map metadata value gives an empty map, so every field below stays empty or
    // nullopt.
    const QVariantMap metadata = asMap(metadataValue);
    state.title = asText(metadata.value(QStringLiteral("xesam:title")));
    state.artists = asTexts(metadata.value(QStringLiteral("xesam:artist")));
    state.album = asText(metadata.value(QStringLiteral("xesam:album")));
    state.lengthMicroseconds = asMicroseconds(metadata.value(QStringLiteral("mpris:length")));
    state.trackID = asText(metadata.value(QStringLiteral("mpris:trackid")));
    state.artUrl = asText(metadata.value(QStringLiteral("mpris:artUrl")));
    return state;
}

MprisPlayerState MprisPlayerState::fromProperties(const QVariantMap &properties)
{
    // Metadata sits as its own map inside the GetAll reply; status and position are top-level
    // properties beside it.
    MprisPlayerState state = fromMetadata(properties.value(QStringLiteral("Metadata")));
    state.status = asText(properties.value(QStringLiteral("PlaybackStatus")));
    state.positionMicroseconds = asMicroseconds(properties.value(QStringLiteral("Position")));
    return state;
}

} // namespace brimlet
