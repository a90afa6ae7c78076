/*
 * Translates between Qt's bus values and the automation's own value type. On the way in, the type
 * that arrived decides and is reduced to a few plain forms. On the way out, the type the member
 * declares decides, so a client sees the declared type however the value was held. ReplyMessage
 * builds whole replies on top of that, and nothing here keeps state between calls.
 */
#include "automation/qt/QtBusValues.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QVariantMap>

#include <limits>
#include <optional>
#include <vector>

namespace zl {

namespace {

// Reads one number of any listed type as a double and opens a variant by calling itself. Text is
// not parsed: the string "5" gives nothing.
std::optional<double> NumberOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? 1.0 : 0.0;
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double: return value.toDouble();
    default: break;
    }
    // The id of this type is only known at run time, so it cannot be a case label above.
    if (value.typeId() == qMetaTypeId<QDBusVariant>())
        return NumberOf(value.value<QDBusVariant>().variant());
    return std::nullopt;
}

// The elements of an array argument as doubles; nothing when one of them
// is no number.
std::optional<std::vector<double>> NumbersOf(const QDBusArgument& argument)
{
    if (argument.currentType() != QDBusArgument::ArrayType)
        return std::nullopt;
    std::optional<std::vector<double>> numbers(std::in_place);
    argument.beginArray();
    // Stops at the first element that is no number: for 1, "a", 3 the reset after "a" ends the
    // loop and 3 is not read.
    while (numbers && !argument.atEnd()) {
        if (std::optional<double> element = NumberOf(argument.asVariant()))
            numbers->push_back(*element);
        else
            numbers.reset();
    }
    // Always: only endArray frees what beginArray made (with the message it holds).
    argument.endArray();
    return numbers;
}

} // namespace

TAutoValue FromBus(const QVariant& value)
{
    const int type = value.typeId();
    // Variants nested in variants are opened down to the value inside.
    if (type == qMetaTypeId<QDBusVariant>())
        return FromBus(value.value<QDBusVariant>().variant());
    switch (type) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong: return static_cast<int64_t>(value.toLongLong());
    case QMetaType::ULongLong: {
        const qulonglong u = value.toULongLong();
        // Larger values stop at the top of int64_t: 9223372036854775808 becomes
        // 9223372036854775807, where a plain cast would turn it negative.
        constexpr qulonglong top = std::numeric_limits<int64_t>::max();
        return static_cast<int64_t>(u > top ? top : u);
    }
    case QMetaType::Double: return value.toDouble();
    case QMetaType::QString: return value.toString().toStdString();
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // Read as unsigned bytes, so 0xFF becomes 255.0 and not -1.
        return std::vector<double>(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                   reinterpret_cast<const uint8_t*>(bytes.constData()) + bytes.size());
    }
    default: break;
    }
    if (type == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path().toStdString();
    // Qt hands over an array it has no ready type for as a QDBusArgument still to be unpacked. An
    // empty array gives an empty vector, not monostate.
    if (type == qMetaTypeId<QDBusArgument>())
        if (std::optional<std::vector<double>> numbers = NumbersOf(value.value<QDBusArgument>()))
            return *numbers;
    return std::monostate{};
}

QVariant ToBus(const TTypedValue& typed)
{
    const TAutoValue& v = typed.Value;
    switch (typed.Type) {
    case TAutoType::Int32: return QVariant::fromValue<int32_t>(ReadInt32(v));
    case TAutoType::Double: return QVariant::fromValue(ReadDouble(v));
    case TAutoType::Bool: return QVariant::fromValue(ReadBool(v));
    case TAutoType::Text: return QString::fromStdString(ReadText(v));
    case TAutoType::Numbers:
    case TAutoType::IntPair: {
        // A value that holds no numbers goes out as an empty list, so the reply keeps its declared
        // type.
        QList<double> list;
        if (const std::vector<double>* numbers = ReadNumbers(v))
            list = QList<double>(numbers->begin(), numbers->end());
        return QVariant::fromValue(list);
    }
    case TAutoType::ObjectPath: {
        const TObjectPath* path = std::get_if<TObjectPath>(&v);
        // A missing path becomes "/", because an empty string is not a valid object path on the
        // bus.
        return QVariant::fromValue(QDBusObjectPath(QString::fromStdString(path ? path->Path : "/")));
    }
    case TAutoType::TextPorts: {
        const TTextPorts* ports = std::get_if<TTextPorts>(&v);
        // Declared outside the if, since ports may point at it until the structure is written.
        const TTextPorts none;
        if (!ports)
            ports = &none;
        QDBusArgument argument;
        argument.beginStructure();
        argument << QString::fromStdString(ports->Text) << ports->Receiver << ports->Source;
        argument.endStructure();
        return QVariant::fromValue(argument);
    }
    }
    return {};
}

QDBusMessage ReplyMessage(const QDBusMessage& call, const TAutoReply& reply)
{
    switch (reply.kind) {
    case TAutoReply::Kind::Empty: return call.createReply();
    case TAutoReply::Kind::Value: return call.createReply(ToBus(reply.value));
    // Wrapped once more: Get of the standard Properties interface answers with a variant, whatever
    // type is inside.
    case TAutoReply::Kind::Variant: return call.createReply(QVariant::fromValue(QDBusVariant(ToBus(reply.value))));
    case TAutoReply::Kind::Properties: {
        QVariantMap map;
        for (const auto& [name, value] : reply.properties)
            map.insert(QString::fromStdString(name), ToBus(value));
        return call.createReply(QVariant::fromValue(map));
    }
    case TAutoReply::Kind::Error:
        return call.createErrorReply(QString::fromStdString(reply.errorName), QString::fromStdString(reply.errorText));
    }
    return call.createReply();
}

} // namespace zl
