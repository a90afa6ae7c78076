// An automation call as it comes off the bus, without a bus: a method call
// with arguments of any D-Bus type goes over a peer connection inside the
// process to the whole program's automation server, which turns the
// message into a request and its answer into the reply message.
//
// An input: the object path below the root, the interface and the member,
// each ended by a line feed, then the arguments, each a type byte and its
// value (see Value).
#include "automation/qt/AutomationBus.h"
#include "fuzz/FuzzAutomation.h"
#include "fuzz/FuzzSupport.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusServer>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <cstring>

using namespace zl;

namespace {

enum Tag : uint8_t {
    kBool, kByte, kInt16, kUInt16, kInt32, kUInt32, kInt64, kUInt64, kDouble, kString, kObjectPath, kSignature,
    kBytes, // the last of the types an array holds directly
    kVariant, kArray, kStructure, kMap, kTagCount
};
constexpr int kDeepest = 6;
constexpr int kMostArguments = 16;

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Empty() const { return at_ >= size_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    template <typename T>
    T Number()
    {
        T value{};
        const size_t n = std::min(sizeof value, size_ - at_);
        std::memcpy(&value, data_ + at_, n);
        at_ += n;
        return value;
    }
    QByteArray Bytes()
    {
        const size_t n = std::min<size_t>(Byte(), size_ - at_);
        QByteArray bytes(reinterpret_cast<const char*>(data_ + at_), static_cast<qsizetype>(n));
        at_ += n;
        return bytes;
    }
    std::string Line()
    {
        const uint8_t* end = static_cast<const uint8_t*>(std::memchr(data_ + at_, '\n', size_ - at_));
        const size_t n = end ? static_cast<size_t>(end - (data_ + at_)) : size_ - at_;
        std::string line(reinterpret_cast<const char*>(data_ + at_), n);
        at_ += n + (end ? 1 : 0);
        return line;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

QVariant Basic(Tag tag, Input& in)
{
    switch (tag) {
    case kBool: return bool(in.Byte() & 1);
    case kByte: return QVariant::fromValue<uchar>(in.Byte());
    case kInt16: return QVariant::fromValue<short>(in.Number<int16_t>());
    case kUInt16: return QVariant::fromValue<ushort>(in.Number<uint16_t>());
    case kInt32: return QVariant::fromValue<int>(in.Number<int32_t>());
    case kUInt32: return QVariant::fromValue<uint>(in.Number<uint32_t>());
    case kInt64: return QVariant::fromValue<qlonglong>(in.Number<int64_t>());
    case kUInt64: return QVariant::fromValue<qulonglong>(in.Number<uint64_t>());
    case kDouble: return QVariant::fromValue<double>(in.Number<double>());
    case kString: return QString::fromUtf8(in.Bytes());
    // A bus carries only valid paths and signatures (Qt empties others, and
    // leaks a container that holds one).
    case kObjectPath: {
        const QDBusObjectPath path(QString::fromUtf8(in.Bytes()));
        return QVariant::fromValue(path.path().isEmpty() ? QDBusObjectPath(QStringLiteral("/")) : path);
    }
    case kSignature: {
        const QDBusSignature signature(QString::fromUtf8(in.Bytes()));
        return QVariant::fromValue(signature.signature().isEmpty() ? QDBusSignature(QStringLiteral("s")) : signature);
    }
    default: return in.Bytes();
    }
}

// The type of an array's elements: a basic type's own, else variants.
QMetaType ElementType(Tag tag)
{
    static const uint8_t nothing = 0;
    Input empty(&nothing, 0);
    return tag <= kBytes ? Basic(tag, empty).metaType() : QMetaType::fromType<QDBusVariant>();
}

// A value of the tag's type. An array holds values of one basic type, or
// variants of anything; a structure one to four fields; a map is a{sv}.
QVariant Value(Input& in, int depth)
{
    Tag tag = static_cast<Tag>(in.Byte() % kTagCount);
    if (tag > kBytes && depth >= kDeepest)
        tag = kInt32;
    switch (tag) {
    case kVariant: return QVariant::fromValue(QDBusVariant(Value(in, depth + 1)));
    case kArray: {
        const Tag element = static_cast<Tag>(in.Byte() % kTagCount);
        const int count = in.Byte();
        QDBusArgument array;
        array.beginArray(ElementType(element));
        for (int i = 0; i < count && !in.Empty(); ++i)
            array.appendVariant(element <= kBytes ? Basic(element, in)
                                                  : QVariant::fromValue(QDBusVariant(Value(in, depth + 1))));
        array.endArray();
        return QVariant::fromValue(array);
    }
    case kStructure: {
        const int fields = 1 + in.Byte() % 4;
        QDBusArgument structure;
        structure.beginStructure();
        for (int i = 0; i < fields; ++i)
            structure.appendVariant(Value(in, depth + 1));
        structure.endStructure();
        return QVariant::fromValue(structure);
    }
    case kMap: {
        QVariantMap map;
        for (int i = in.Byte() % 8; i > 0 && !in.Empty(); --i) {
            const QString key = QString::fromUtf8(in.Bytes());
            map.insert(key, Value(in, depth + 1));
        }
        return map;
    }
    default: return Basic(tag, in);
    }
}

// ---- Seeds: the reverse of Value -----------------------------------------------

void Encode(const QVariant& value, std::string& out);

void Put(std::string& out, const void* bytes, size_t size)
{
    out.append(static_cast<const char*>(bytes), size);
}

void PutBytes(std::string& out, const QByteArray& bytes)
{
    const QByteArray some = bytes.left(255);
    out += static_cast<char>(some.size());
    out.append(some.constData(), static_cast<size_t>(some.size()));
}

// A value of the bus as its tag and bytes; false for a type Value never makes.
bool EncodeBasic(const QVariant& value, std::string& out)
{
    auto put = [&](Tag tag, auto number) {
        out += static_cast<char>(tag);
        Put(out, &number, sizeof number);
        return true;
    };
    switch (value.typeId()) {
    case QMetaType::Bool: return put(kBool, static_cast<uint8_t>(value.toBool()));
    case QMetaType::UChar: return put(kByte, value.value<uchar>());
    case QMetaType::Short: return put(kInt16, value.value<short>());
    case QMetaType::UShort: return put(kUInt16, value.value<ushort>());
    case QMetaType::Int: return put(kInt32, value.value<int>());
    case QMetaType::UInt: return put(kUInt32, value.value<uint>());
    case QMetaType::LongLong: return put(kInt64, value.value<qlonglong>());
    case QMetaType::ULongLong: return put(kUInt64, value.value<qulonglong>());
    case QMetaType::Double: return put(kDouble, value.toDouble());
    case QMetaType::QString: out += static_cast<char>(kString); PutBytes(out, value.toString().toUtf8()); return true;
    case QMetaType::QByteArray: out += static_cast<char>(kBytes); PutBytes(out, value.toByteArray()); return true;
    default: break;
    }
    if (value.typeId() == qMetaTypeId<QDBusObjectPath>()) {
        out += static_cast<char>(kObjectPath);
        PutBytes(out, value.value<QDBusObjectPath>().path().toUtf8());
        return true;
    }
    return false;
}

void EncodeArgument(const QDBusArgument& argument, std::string& out)
{
    std::vector<QVariant> items;
    switch (argument.currentType()) {
    case QDBusArgument::ArrayType: {
        argument.beginArray();
        while (!argument.atEnd() && items.size() < 255)
            items.push_back(argument.asVariant());
        argument.endArray();
        std::string element;
        const bool basic = !items.empty() && EncodeBasic(items.front(), element);
        out += static_cast<char>(kArray);
        out += static_cast<char>(basic ? element.front() : kVariant);
        out += static_cast<char>(items.size());
        // Value reads the elements of a basic array without their tag, and
        // wraps every other element in a variant itself.
        for (const QVariant& item : items) {
            std::string one;
            if (basic && EncodeBasic(item, one))
                out += one.substr(1);
            else if (item.typeId() == qMetaTypeId<QDBusVariant>())
                Encode(item.value<QDBusVariant>().variant(), out);
            else
                Encode(item, out);
        }
        return;
    }
    case QDBusArgument::StructureType: {
        argument.beginStructure();
        while (!argument.atEnd() && items.size() < 4)
            items.push_back(argument.asVariant());
        argument.endStructure();
        out += static_cast<char>(kStructure);
        out += static_cast<char>(items.size() - 1);
        for (const QVariant& item : items)
            Encode(item, out);
        return;
    }
    default: Encode(argument.asVariant(), out);
    }
}

void Encode(const QVariant& value, std::string& out)
{
    if (value.typeId() == qMetaTypeId<QDBusVariant>()) {
        out += static_cast<char>(kVariant);
        Encode(value.value<QDBusVariant>().variant(), out);
    } else if (value.typeId() == qMetaTypeId<QDBusArgument>()) {
        EncodeArgument(value.value<QDBusArgument>(), out);
    } else if (!EncodeBasic(value, out)) {
        out += static_cast<char>(kInt32);
        Put(out, "\0\0\0\0", 4);
    }
}

// ---- The program on one end of a peer connection, a client on the other --------

const QString kClient = QStringLiteral("zl-fuzz-client");
constexpr int kConnectSeconds = 60;

struct Peers {
    fuzz::AutomationProgram program;
    QDBusServer server{QStringLiteral("unix:tmpdir=") + QString::fromStdString(fuzz::RunFolder() + "runtime")};
    std::unique_ptr<TAutomationBus> bus;
    QDBusConnection client{QString()};

    Peers()
    {
        QObject::connect(&server, &QDBusServer::newConnection, [this](const QDBusConnection& connection) {
            bus = std::make_unique<TAutomationBus>(program.server, connection);
            bus->RegisterObjects();
        });
        client = QDBusConnection::connectToPeer(server.address(), kClient);
        // A deadline, not a count of rounds: a round returns at once while
        // nothing is pending, and a loaded machine takes its time.
        const QDeadlineTimer deadline{std::chrono::seconds{kConnectSeconds}};
        QTimer wake; // ends each wait below while nothing else comes
        wake.start(20);
        while (!(bus && client.isConnected()) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!bus || !client.isConnected())
            std::abort();
    }
    // The reply, or nothing while the call waits (for a sweep that never ends).
    std::optional<QDBusMessage> Call(const QDBusMessage& call)
    {
        QDBusPendingCall pending = client.asyncCall(call, 5000);
        for (int round = 0; round < 400 && !pending.isFinished(); ++round) {
            QCoreApplication::processEvents();
            program.loop.PumpFor(5);
        }
        if (!pending.isFinished())
            return std::nullopt;
        return pending.reply();
    }
};

Peers& Connected()
{
    static Peers peers;
    return peers;
}

QDBusMessage MethodCall(const std::string& below, const QString& interface, const QString& member)
{
    const std::string path = std::string(TAutomationServer::kRootPath) + (below.empty() ? "" : "/" + below);
    return QDBusMessage::createMethodCall(QString(), QString::fromStdString(path), interface, member);
}

std::string Header(const std::string& below, const std::string& interface, const std::string& member)
{
    return below + "\n" + interface + "\n" + member + "\n";
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    fuzz::SeedsOrFuzz([](const std::string& folder) {
        Peers& peers = Connected();
        const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
        // Each property set to the value the program gives when asked for it.
        const std::pair<const char*, const char*> settable[] = {
            {"SCPI/SENSe1/FREQuency", "STARt"},     {"SCPI/SENSe1/FREQuency", "STOP"},
            {"SCPI/SENSe1/SWEep", "POINts"},        {"SCPI/CALCulate1/SELected/MARKer2", "STATe"},
            {"SCPI/CALCulate1/PARameter1", "DEFine"}, {"SCPI/SENSe1/SEGMent", "DATA"},
            {"SCPI/SOURce1/POWer", "LEVel"},
        };
        int n = 0;
        for (const auto& [below, property] : settable) {
            QDBusMessage get = MethodCall(below, properties, QStringLiteral("Get"));
            get << QString() << QString::fromLatin1(property);
            const std::optional<QDBusMessage> reply = peers.Call(get);
            if (!reply || reply->type() != QDBusMessage::ReplyMessage || reply->arguments().isEmpty())
                continue;
            std::string seed = Header(below, properties.toStdString(), "Set");
            Encode(QString(), seed);
            Encode(QString::fromLatin1(property), seed);
            Encode(reply->arguments().front(), seed); // a variant
            fuzz::WriteBytes(folder + "set" + std::to_string(n++) + ".bin", seed);
        }
        std::string method = Header("SCPI/SENSe1/CORRection", "", "get_TYPE");
        Encode(QVariant::fromValue<int>(1), method);
        fuzz::WriteBytes(folder + "method.bin", method);
        fuzz::WriteBytes(folder + "action.bin", Header("SCPI/DISPlay/WINDow1/TRACe1/Y/SCALe", "", "AUTO"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (fuzz::NamesTheClock(std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    Peers& peers = Connected();
    Input in(data, size);
    const std::string below = in.Line();
    const QString interface = QString::fromStdString(in.Line());
    QDBusMessage call = MethodCall(below, interface, QString::fromStdString(in.Line()));
    QVariantList arguments;
    while (!in.Empty() && arguments.size() < kMostArguments)
        arguments << Value(in, 0);
    call.setArguments(arguments);
    peers.Call(call);
    peers.program.Forget();
    return 0;
}
