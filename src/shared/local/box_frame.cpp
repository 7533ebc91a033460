/*
 * Turns keys and values into checksummed binary frames and back. A frame is a little-endian length
 * that counts the whole frame, the key, an optional value and a CRC-32 of everything before it; a
 * frame without a value deletes its key. Encoder appends frames to one growing buffer. Parser
 * walks a file as it arrives, checks every frame but builds only the keys, and indexes where each
 * value lies, so Entry decodes a value on demand. A bad length or checksum ends the walk quietly,
 * while a frame with a good checksum and unreadable contents is an error.
 */
#include "shared/local/box_frame.h"

#include "shared/local/box_crc.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace BoxFrame {
namespace {

// These numbers are stored in the files, so changing one makes existing boxes unreadable.
enum Type : quint8 {
    TypeNull = 0,
    TypeInteger = 1,
    TypeDouble = 2,
    TypeBool = 3,
    TypeText = 4,
    TypeBytes = 5,
    TypeIntegerList = 6,
    TypeDoubleList = 7,
    TypeBoolList = 8,
    TypeTextList = 9,
    TypeList = 10,
    TypeMap = 11,
    TypeReferences = 12,
    TypeDate = 16,
    TypeBigInteger = 17,
    TypeDateTime = 18,
};

constexpr quint8 keyInteger = 0;
constexpr quint8 keyText = 1;
// The length field has 32 bits.
constexpr qsizetype maxFrameLength = qsizetype(std::numeric_limits<quint32>::max());

// An optional "-" and at least one decimal digit, at most 255 characters.
bool isBigInteger(const char *text, qsizetype size)
{
    // A lone "-" has size 1 and start 1, so the next test rejects it just like an empty text. The
    // limit of 255 comes from the single size byte in front of the digits.
    const qsizetype start = size > 0 && text[0] == '-' ? 1 : 0;
    if (size <= start || size > 255)
        return false;
    for (qsizetype i = start; i < size; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

// Integers are stored as doubles; out-of-range values saturate, NaN reads as 0.
qint64 toInteger(double value)
{
    if (std::isnan(value))
        return 0;
    // The bound is 2^63, one above the largest qint64. That largest value becomes 2^63 when stored
    // as a double, and this turns it back. The lower bound is itself a valid qint64, hence the
    // strict comparison below.
    if (value >= 9223372036854775808.0)
        return std::numeric_limits<qint64>::max();
    if (value < -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    // Drops the fraction towards zero, so -1.5 gives -1; callers reading dates apply floor first
    // to get -2.
    return qint64(value);
}

// Key sizes are written as one byte, so maxKeyBytes must not exceed 255.
QString keyTooLong(qsizetype bytes)
{
    return QStringLiteral("A text key of %1 bytes cannot be stored; keys hold at most %2 bytes.")
        .arg(bytes)
        .arg(maxKeyBytes);
}

// Reading ---------------------------------------------------------------------

enum class Fault { None, Truncated, UnknownType, UnknownKey, TooDeep, BadBigInteger };

// A cursor over the bytes of one frame. Its read methods do not check bounds: test left() before
// each call, or they run past the end.
struct Reader {
    const uchar *p;
    const uchar *end;
    // Set along with Fault::UnknownType, so that the message can name the type.
    quint8 unknownType = 0;

    qsizetype left() const { return end - p; }
    quint8 byte() { return *p++; }
    quint32 read32()
    {
        const quint32 value = qFromLittleEndian<quint32>(p);
        p += 4;
        return value;
    }
    double readDouble()
    {
        const quint64 bits = qFromLittleEndian<quint64>(p);
        p += 8;
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // Makes a deep copy, so the result does not depend on the frame's buffer.
    QByteArray bytes(qsizetype size)
    {
        QByteArray out(reinterpret_cast<const char *>(p), size);
        p += size;
        return out;
    }
};

QString faultText(Fault fault, quint8 type)
{
    switch (fault) {
    case Fault::None: break;
    case Fault::Truncated: return QStringLiteral("Value runs past the end of its frame. Frame might be corrupted.");
    case Fault::UnknownType: return QStringLiteral("Unsupported value type %1. Frame might be corrupted.").arg(type);
    case Fault::UnknownKey: return QStringLiteral("Unsupported key type. Frame might be corrupted.");
    case Fault::TooDeep:
        return QStringLiteral("Value nested deeper than %1 levels. Frame might be corrupted.").arg(maxDepth);
    case Fault::BadBigInteger: return QStringLiteral("Invalid big integer. Frame might be corrupted.");
    }
    return QString();
}

// Reads a key, or only steps over it when out is null. The bytes 01 02 61 62 are the text key
// "ab"; an integer key is 00 and four bytes. After a fault the reader may stand in the middle of
// the key.
Fault readKey(Reader &r, BoxKey *out)
{
    if (r.left() < 1)
        return Fault::Truncated;
    const quint8 kind = r.byte();
    if (kind == keyInteger) {
        if (r.left() < 4)
            return Fault::Truncated;
        const quint32 key = r.read32();
        if (out)
            *out = BoxKey(key);
        return Fault::None;
    }
    if (kind != keyText)
        return Fault::UnknownKey;
    if (r.left() < 1)
        return Fault::Truncated;
    const quint8 size = r.byte();
    if (r.left() < size)
        return Fault::Truncated;
    if (out)
        *out = BoxKey(QString::fromUtf8(reinterpret_cast<const char *>(r.p), size));
    r.p += size;
    return Fault::None;
}

// Skips a value that holds no others when the reader is at one whole; gives
// false, the reader unmoved, for any other value or one cut short. Most of a
// record is made of them, so checking the elements of lists and maps skips
// the call and its dispatch.
[[gnu::always_inline]] inline bool skipLeaf(Reader &r)
{
    if (r.left() < 1)
        return false;
    const quint8 type = *r.p;
    qsizetype size;
    if (type == TypeText || type == TypeBytes) {
        if (r.left() < 5)
            return false;
        // Added up in qsizetype, so that a size near the 32-bit limit does not wrap to a small
        // number.
        size = 5 + qsizetype(qFromLittleEndian<quint32>(r.p + 1));
    } else if (type == TypeInteger || type == TypeDouble || type == TypeDate) {
        size = 9;
    } else if (type == TypeBool) {
        size = 2;
    } else if (type == TypeNull) {
        size = 1;
    } else {
        // Includes big integers, whose digits must be checked, and the date type with its extra
        // flag byte; readValue() handles both.
        return false;
    }
    // A leaf that is cut short is left to readValue(), which reports the fault.
    if (r.left() < size)
        return false;
    r.p += size;
    return true;
}

// Declared ahead because readElement() and readValue() call each other.
template <bool Build> Fault readValue(Reader &r, BoxValue *out, int depth);

// An element of a list or map.
template <bool Build> [[gnu::always_inline]] inline Fault readElement(Reader &r, BoxValue *out, int depth)
{
    if constexpr (!Build) {
        if (skipLeaf(r))
            return Fault::None;
    }
    return readValue<Build>(r, out, depth);
}

// Reads one value into out (Build), or only checks and skips it.
template <bool Build> Fault readValue(Reader &r, BoxValue *out, int depth)
{
    if (r.left() < 1)
        return Fault::Truncated;
    const quint8 type = r.byte();
    switch (type) {
    case TypeNull:
        if constexpr (Build)
            *out = BoxValue();
        return Fault::None;
    case TypeInteger:
    case TypeDouble:
    // Encoder does not write TypeDate, as it stores every DateTime as TypeDateTime. A value read
    // here therefore changes type once it is written again.
    case TypeDate: {
        if (r.left() < 8)
            return Fault::Truncated;
        const double number = r.readDouble();
        if constexpr (Build) {
            if (type == TypeInteger)
                *out = BoxValue::integer(toInteger(number));
            else if (type == TypeDouble)
                *out = BoxValue::real(number);
            else
                *out = BoxValue::of<BoxValue::DateTime>(BoxValue::DateTime{toInteger(std::floor(number)), false});
        }
        return Fault::None;
    }
    case TypeBool:
        if (r.left() < 1)
            return Fault::Truncated;
        if constexpr (Build)
            *out = BoxValue::boolean(r.byte() != 0);
        else
            ++r.p;
        return Fault::None;
    case TypeText:
    case TypeBytes: {
        if (r.left() < 4)
            return Fault::Truncated;
        const quint32 size = r.read32();
        if (r.left() < qsizetype(size))
            return Fault::Truncated;
        if constexpr (!Build)
            r.p += size;
        else if (type == TypeText)
            *out = BoxValue::of<BoxValue::Text>(BoxValue::Text{r.bytes(size)});
        else
            *out = BoxValue::of<QByteArray>(r.bytes(size));
        return Fault::None;
    }
    case TypeIntegerList:
    case TypeDoubleList: {
        if (r.left() < 4)
            return Fault::Truncated;
        const quint32 count = r.read32();
        // Dividing what is left cannot overflow as a multiplication could. The test also comes
        // before the list is allocated, so a damaged count cannot ask for more elements than the
        // frame has room for.
        if (r.left() / 8 < qsizetype(count))
            return Fault::Truncated;
        if constexpr (!Build) {
            r.p += qsizetype(count) * 8;
        } else if (type == TypeIntegerList) {
            std::vector<qint64> list(count);
            for (qint64 &element : list)
                element = toInteger(r.readDouble());
            *out = BoxValue::of<std::vector<qint64>>(std::move(list));
        } else {
            std::vector<double> list(count);
            for (double &element : list)
                element = r.readDouble();
            *out = BoxValue::of<std::vector<double>>(std::move(list));
        }
        return Fault::None;
    }
    case TypeBoolList: {
        if (r.left() < 4)
            return Fault::Truncated;
        const quint32 count = r.read32();
        if (r.left() < qsizetype(count))
            return Fault::Truncated;
        if constexpr (Build) {
            // Filled by index, since a vector of bool has no real bool elements to refer to.
            std::vector<bool> list(count);
            for (quint32 i = 0; i < count; ++i)
                list[i] = r.byte() != 0;
            *out = BoxValue::of<std::vector<bool>>(std::move(list));
        } else {
            r.p += count;
        }
        return Fault::None;
    }
    case TypeTextList: {
        if (r.left() < 4)
            return Fault::Truncated;
        const quint32 count = r.read32();
        // Every text has a four-byte size in front, so this bounds the count before memory is
        // reserved. Each text is still checked on its own below.
        if (r.left() / 4 < qsizetype(count))
            return Fault::Truncated;
        QList<QByteArray> list;
        if constexpr (Build)
            list.reserve(count);
        for (quint32 i = 0; i < count; ++i) {
            if (r.left() < 4)
                return Fault::Truncated;
            const quint32 size = r.read32();
            if (r.left() < qsizetype(size))
                return Fault::Truncated;
            if constexpr (Build)
                list.append(r.bytes(size));
            else
                r.p += size;
        }
        if constexpr (Build)
            *out = BoxValue::of<QList<QByteArray>>(std::move(list));
        return Fault::None;
    }
    case TypeList:
    case TypeMap: {
        if (r.left() < 4)
            return Fault::Truncated;
        const quint32 count = r.read32();
        // Each element takes at least one byte, each map entry two.
        if (r.left() / (type == TypeMap ? 2 : 1) < qsizetype(count))
            return Fault::Truncated;
        // Bounds the recursion, and with it the stack. The outermost value has depth 0, so
        // containers may sit at depths 0 to maxDepth - 1 and other values one level further in.
        if (depth >= maxDepth)
            return Fault::TooDeep;
        if (type == TypeList) {
            BoxValue::List list;
            // Sized once up front, so the element addresses handed to readElement() stay valid.
            if constexpr (Build)
                list.resize(count);
            for (quint32 i = 0; i < count; ++i) {
                if (const Fault fault = readElement<Build>(r, Build ? &list[i] : nullptr, depth + 1);
                    fault != Fault::None)
                    return fault;
            }
            if constexpr (Build)
                *out = BoxValue::of<BoxValue::List>(std::move(list));
        } else {
            // Entries keep their stored order, and equal keys are not merged.
            BoxValue::Map map;
            if constexpr (Build)
                map.resize(count);
            for (quint32 i = 0; i < count; ++i) {
                if (const Fault fault = readElement<Build>(r, Build ? &map[i].first : nullptr, depth + 1);
                    fault != Fault::None)
                    return fault;
                if (const Fault fault = readElement<Build>(r, Build ? &map[i].second : nullptr, depth + 1);
                    fault != Fault::None)
                    return fault;
            }
            if constexpr (Build)
                *out = BoxValue::of<BoxValue::Map>(std::move(map));
        }
        return Fault::None;
    }
    case TypeReferences: {
        // Four bytes of count and one for the size of the box name.
        if (r.left() < 5)
            return Fault::Truncated;
        const quint32 count = r.read32();
        const quint8 nameSize = r.byte();
        if (r.left() < nameSize)
            return Fault::Truncated;
        BoxValue::References references;
        if constexpr (Build)
            references.boxName = QString::fromUtf8(reinterpret_cast<const char *>(r.p), nameSize);
        r.p += nameSize;
        // Each key takes at least two bytes.
        if (r.left() / 2 < qsizetype(count))
            return Fault::Truncated;
        if constexpr (Build)
            references.keys.reserve(count);
        for (quint32 i = 0; i < count; ++i) {
            BoxKey key(0u);
            if (const Fault fault = readKey(r, Build ? &key : nullptr); fault != Fault::None)
                return fault;
            if constexpr (Build)
                references.keys.append(std::move(key));
        }
        if constexpr (Build)
            *out = BoxValue::of<BoxValue::References>(std::move(references));
        return Fault::None;
    }
    case TypeBigInteger: {
        if (r.left() < 1)
            return Fault::Truncated;
        const quint8 size = r.byte();
        if (r.left() < size)
            return Fault::Truncated;
        // Checked in both forms, so that bad digits are found when the file is parsed and not at
        // the first use of the value.
        if (!isBigInteger(reinterpret_cast<const char *>(r.p), size))
            return Fault::BadBigInteger;
        if constexpr (Build)
            *out = BoxValue::of<BoxValue::BigInteger>(BoxValue::BigInteger{r.bytes(size)});
        else
            r.p += size;
        return Fault::None;
    }
    case TypeDateTime: {
        if (r.left() < 9)
            return Fault::Truncated;
        // Floor before the conversion, so times before 1970 round down as well: -1.5 becomes -2.
        const qint64 msecs = toInteger(std::floor(r.readDouble()));
        const bool isUtc = r.byte() != 0;
        if constexpr (Build)
            *out = BoxValue::of<BoxValue::DateTime>(BoxValue::DateTime{msecs, isUtc});
        return Fault::None;
    }
    default: r.unknownType = type; return Fault::UnknownType;
    }
}

} // namespace

// Writing ---------------------------------------------------------------------

Encoder::Encoder(QByteArray buffer) : _buffer(std::move(buffer))
{
    if (_buffer.size() < 4096)
        _buffer.resize(4096);
    _data = _buffer.data();
}

// Out of line: a batch's buffer is sized from the last one, so this is rare.
[[gnu::noinline]] void Encoder::grow(qsizetype bytes)
{
    // Doubles, or goes straight to the need if that is larger: with 4,000 of 4,096 bytes used, a
    // request for 10,000 gives 14,000 and not 8,192.
    _buffer.resize(std::max(_buffer.size() * 2, _size + bytes));
    _data = _buffer.data();
}

// Claims the next bytes and returns where they start. The pointer holds only until the next call,
// because growing may move the buffer; code that needs a place for longer keeps its offset, as
// add() does.
[[gnu::always_inline]] inline char *Encoder::space(qsizetype bytes)
{
    if (_size + bytes > _buffer.size()) [[unlikely]]
        grow(bytes);
    char *at = _data + _size;
    _size += bytes;
    return at;
}

[[gnu::always_inline]] inline void Encoder::writeByte(quint8 value)
{
    *space(1) = char(value);
}

[[gnu::always_inline]] inline void Encoder::write32(quint32 value)
{
    qToLittleEndian(value, space(4));
}

// Claims type and number together, so there is one room check for the nine bytes.
[[gnu::always_inline]] inline void Encoder::writeTyped(quint8 type, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    char *at = space(9);
    at[0] = char(type);
    qToLittleEndian(bits, at + 1);
}

// Callers narrow their counts to 32 bits. A larger count cannot end up in a kept frame: its
// elements take at least a byte each, so add() rejects the frame as too large.
[[gnu::always_inline]] inline void Encoder::writeCounted(quint8 type, quint32 count)
{
    char *at = space(5);
    at[0] = char(type);
    qToLittleEndian(count, at + 1);
}

[[gnu::always_inline]] inline void Encoder::writeDouble(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    qToLittleEndian(bits, space(8));
}

[[gnu::always_inline]] inline void Encoder::writeText(const QByteArray &utf8)
{
    char *at = space(5 + utf8.size());
    at[0] = char(TypeText);
    qToLittleEndian(quint32(utf8.size()), at + 1);
    std::memcpy(at + 5, utf8.constData(), std::size_t(utf8.size()));
}

[[gnu::always_inline]] inline void Encoder::writeBytes(const char *data, qsizetype size)
{
    // Skips empty input, for which memcpy should not be given a pointer that may be null.
    if (size > 0)
        std::memcpy(space(size), data, std::size_t(size));
}

// Checks the size in UTF-8 bytes, not characters, before writing anything: 200 times "é" makes 400
// bytes. On failure only error is set.
bool Encoder::writeKey(const BoxKey &key, QString &error)
{
    if (key.isInteger()) {
        writeByte(keyInteger);
        write32(key.integer());
        return true;
    }
    const QByteArray utf8 = key.text().toUtf8();
    if (utf8.size() > maxKeyBytes) {
        error = keyTooLong(utf8.size());
        return false;
    }
    writeByte(keyText);
    writeByte(quint8(utf8.size()));
    writeBytes(utf8.constData(), utf8.size());
    return true;
}

// The values that hold no others, written in place: most of a record is
// made of them, so the elements of lists and maps skip the call.
[[gnu::always_inline]] inline bool Encoder::writeLeaf(const BoxValue &value)
{
    using Kind = BoxValue::Kind;
    switch (value.kind()) {
    case Kind::Null: writeByte(TypeNull); return true;
    // Doubles hold whole numbers exactly up to 2^53; beyond that the nearest double is stored, so
    // 9007199254740993 reads back as 9007199254740992.
    case Kind::Integer: writeTyped(TypeInteger, double(*value.as<qint64>())); return true;
    case Kind::Double: writeTyped(TypeDouble, *value.as<double>()); return true;
    case Kind::Bool: {
        char *at = space(2);
        at[0] = char(TypeBool);
        at[1] = *value.as<bool>() ? 1 : 0;
        return true;
    }
    case Kind::Text: writeText(value.as<BoxValue::Text>()->utf8); return true;
    default: return false;
    }
}

// May leave a half-written value behind when it returns false; add() then takes the whole frame
// back.
bool Encoder::writeValue(const BoxValue &value, int depth, QString &error)
{
    using Kind = BoxValue::Kind;
    if (writeLeaf(value))
        return true;
    switch (value.kind()) {
    case Kind::Null:
    case Kind::Integer:
    case Kind::Double:
    case Kind::Bool:
    case Kind::Text: return true; // written above
    case Kind::Bytes: {
        const QByteArray &bytes = *value.as<QByteArray>();
        writeCounted(TypeBytes, quint32(bytes.size()));
        writeBytes(bytes.constData(), bytes.size());
        return true;
    }
    case Kind::IntegerList: {
        const auto &list = *value.as<std::vector<qint64>>();
        writeCounted(TypeIntegerList, quint32(list.size()));
        for (qint64 element : list)
            writeDouble(double(element));
        return true;
    }
    case Kind::DoubleList: {
        const auto &list = *value.as<std::vector<double>>();
        writeCounted(TypeDoubleList, quint32(list.size()));
        for (double element : list)
            writeDouble(element);
        return true;
    }
    case Kind::BoolList: {
        const auto &list = *value.as<std::vector<bool>>();
        writeCounted(TypeBoolList, quint32(list.size()));
        for (bool element : list)
            writeByte(element ? 1 : 0);
        return true;
    }
    case Kind::TextList: {
        const auto &list = *value.as<QList<QByteArray>>();
        writeCounted(TypeTextList, quint32(list.size()));
        for (const QByteArray &element : list) {
            write32(quint32(element.size()));
            writeBytes(element.constData(), element.size());
        }
        return true;
    }
    case Kind::List:
    case Kind::Map: {
        // The same limit as in readValue(), so that what is written can be read again.
        if (depth >= maxDepth) {
            error = QStringLiteral("A value nested deeper than %1 levels cannot be stored.").arg(maxDepth);
            return false;
        }
        if (const auto *list = value.as<BoxValue::List>()) {
            writeCounted(TypeList, quint32(list->size()));
            for (const BoxValue &element : *list) {
                if (!writeLeaf(element) && !writeValue(element, depth + 1, error))
                    return false;
            }
        } else {
            const auto &map = *value.as<BoxValue::Map>();
            writeCounted(TypeMap, quint32(map.size()));
            for (const auto &[key, element] : map) {
                // Text keys, the usual kind, without the round through writeValue.
                if (const auto *text = key.as<BoxValue::Text>())
                    writeText(text->utf8);
                else if (!writeValue(key, depth + 1, error))
                    return false;
                if (!writeLeaf(element) && !writeValue(element, depth + 1, error))
                    return false;
            }
        }
        return true;
    }
    case Kind::References: {
        const auto &references = *value.as<BoxValue::References>();
        const QByteArray name = references.boxName.toUtf8();
        if (name.size() > maxKeyBytes) {
            error = QStringLiteral("A box name of %1 bytes cannot be stored; names hold at most %2 bytes.")
                        .arg(name.size())
                        .arg(maxKeyBytes);
            return false;
        }
        // The order is count, name size, name, keys. The reader depends on it, as it checks the
        // room for the keys only after the name.
        writeCounted(TypeReferences, quint32(references.keys.size()));
        writeByte(quint8(name.size()));
        writeBytes(name.constData(), name.size());
        for (const BoxKey &key : references.keys) {
            if (!writeKey(key, error))
                return false;
        }
        return true;
    }
    case Kind::DateTime: {
        const auto &dateTime = *value.as<BoxValue::DateTime>();
        // A date goes through a double too; the flag byte after it makes ten bytes in all.
        writeTyped(TypeDateTime, double(dateTime.msecsSinceEpoch));
        writeByte(dateTime.isUtc ? 1 : 0);
        return true;
    }
    case Kind::BigInteger: {
        const QByteArray &digits = value.as<BoxValue::BigInteger>()->digits;
        if (!isBigInteger(digits.constData(), digits.size())) {
            error = QStringLiteral("\"%1\" is not a big integer of at most 255 characters.")
                        .arg(QString::fromLatin1(digits.left(300)));
            return false;
        }
        writeByte(TypeBigInteger);
        writeByte(quint8(digits.size()));
        writeBytes(digits.constData(), digits.size());
        return true;
    }
    }
    return false;
}

// Appends one frame and returns its place within this buffer; a null value writes a deletion. For
// an integer key and a bool value, the length field, key and value take 4 + 5 + 2 = 11 bytes, so
// the length is 15 with the checksum and the value starts at 9.
Result<Place> Encoder::add(const BoxKey &key, const BoxValue *value)
{
    const qsizetype start = _size;
    QString error;
    // Holds the place of the length, which is known only after key and value are written.
    write32(0);
    const bool keyWritten = writeKey(key, error);
    const qsizetype valueStart = _size - start;
    if (!keyWritten || (value && !writeValue(*value, 0, error))) {
        // Drops the partial frame, so the frames added before it stay intact and the encoder can
        // go on.
        _size = start;
        return Error{error};
    }
    const qsizetype length = _size - start + 4;
    if (length > maxFrameLength) {
        _size = start;
        return Error{QStringLiteral("A frame of %1 bytes is too large for a box file.").arg(length)};
    }
    // Addressed from _data anew because the buffer may have moved since. The length must be in
    // place before the next line, as the checksum covers it.
    qToLittleEndian(quint32(length), _data + start);
    write32(BoxCrc::checksum(_data + start, _size - start));
    return Place{start, quint32(length), quint32(valueStart)};
}

// Cuts the buffer to the bytes used and hands it over. The encoder is then empty but usable: the
// buffer has size 0, so the next write calls grow(), which sets _data again.
QByteArray Encoder::take()
{
    _buffer.resize(_size);
    _buffer.squeeze();
    _data = nullptr;
    _size = 0;
    return std::exchange(_buffer, QByteArray());
}

// Decoding --------------------------------------------------------------------

Result<BoxValue> decodeValue(const char *data, qsizetype size)
{
    Reader reader{reinterpret_cast<const uchar *>(data), reinterpret_cast<const uchar *>(data) + size};
    BoxValue value;
    if (const Fault fault = readValue<true>(reader, &value, 0); fault != Fault::None)
        return Error{faultText(fault, reader.unknownType)};
    return value;
}

// Decodes afresh on each call. The size leaves out the header, key and checksum: with length 15
// and the value at 9, two bytes remain.
BoxValue Entry::value() const
{
    const char *frame = bytes->constData() + place.position;
    Result<BoxValue> decoded = decodeValue(frame + place.valueStart, qsizetype(place.length - place.valueStart - 4));
    Q_ASSERT(decoded.ok());
    return decoded.ok() ? std::move(decoded).value() : BoxValue();
}

namespace {

// Checks one whole frame: its checksum (false when it does not match), then
// its key and value; a frame that cannot be read gives its error.
Result<bool> check(const uchar *frame, quint32 length)
{
    if (BoxCrc::checksum(reinterpret_cast<const char *>(frame), length - 4) !=
        qFromLittleEndian<quint32>(frame + length - 4))
        return false;
    // Leaves out the length in front and the checksum behind, so key and value cannot run into
    // either.
    Reader reader{frame + 4, frame + length - 4};
    if (const Fault fault = readKey(reader, nullptr); fault != Fault::None)
        return Error{fault == Fault::UnknownKey
                         ? faultText(fault, 0)
                         : QStringLiteral("Key runs past the end of its frame. Frame might be corrupted.")};
    // Nothing after the key means a deletion, which has no value to check.
    if (reader.left() > 0) {
        if (const Fault fault = readValue<false>(reader, nullptr, 0); fault != Fault::None)
            return Error{faultText(fault, reader.unknownType)};
    }
    return true;
}

} // namespace

Parser::Parser(std::shared_ptr<const QByteArray> file) : _file(std::move(file)) {}

// Parses as many whole frames as the first received bytes hold and returns true if it wants more.
// It goes on from validLength, so call it again with a larger count as the file comes in; bytes
// beyond the count are not touched.
bool Parser::take(qsizetype received)
{
    const auto *data = reinterpret_cast<const uchar *>(_file->constData());
    const qsizetype size = _file->size();
    while (!_ended) {
        const qsizetype position = _parsed.validLength;
        // Tests against size decide that the file is at its end or bad, tests against received
        // only that it is too early. At position 40 with 42 bytes received, a file of 100 bytes
        // waits for more, while one of 42 bytes ends here.
        if (size - position < 4)
            return _end();
        if (received - position < 4)
            return true;
        const quint32 length = qFromLittleEndian<quint32>(data + position);
        // A length of 80 at position 40 of a 100-byte file reaches past the end, so the frame
        // counts as cut off and validLength stays at 40.
        if (length < 8 || qsizetype(length) > size - position)
            return _end();
        if (qsizetype(length) > received - position)
            return true;
        Result<bool> good = check(data + position, length);
        // Kept for finish(), which then reports it in place of the frames found so far.
        if (!good) {
            _error = good.error();
            return _end();
        }
        if (!good.value())
            return _end();
        _add(position, length);
        _parsed.validLength = position + length;
    }
    return false;
}

// Call once, after the last bytes: the result is moved out.
Result<Parsed> Parser::finish(qsizetype received)
{
    take(received);
    // Frames past the bytes that could be read are bad ones.
    _end();
    if (_error)
        return Error{*_error};
    return std::move(_parsed);
}

// Returns false so that take() can end and return in one step.
bool Parser::_end()
{
    _ended = true;
    return false;
}

// Enters a checked frame in the index, later frames overriding earlier ones. After A = 1, A = 2,
// delete A and delete B, the index is empty and obsoleteFrames is 2: one for the overwritten A,
// one for the deleted one, none for the unknown B.
void Parser::_add(qsizetype position, quint32 length)
{
    const auto *frame = reinterpret_cast<const uchar *>(_file->constData()) + position;
    Reader reader{frame + 4, frame + length - 4};
    BoxKey key(0u);
    // The result needs no test, because check() has already read this key without a fault.
    readKey(reader, &key);
    if (reader.left() == 0) {
        if (_parsed.index.erase(key))
            ++_parsed.obsoleteFrames;
        return;
    }
    const auto valueStart = quint32(reader.p - frame);
    const auto [it, inserted] =
        _parsed.index.insert_or_assign(std::move(key), Entry{_file, Place{position, length, valueStart}, position});
    if (!inserted)
        ++_parsed.obsoleteFrames;
}

Result<Parsed> parse(std::shared_ptr<const QByteArray> file)
{
    // Read before the pointer is moved into the parser.
    const qsizetype size = file->size();
    Parser parser(std::move(file));
    return parser.finish(size);
}

} // namespace BoxFrame
