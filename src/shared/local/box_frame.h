#pragma once

#include "shared/local/box_value.h"
#include "shared/utilities/result.h"

#include <QByteArray>

#include <map>
#include <memory>
#include <optional>

// The frames of a box data file. A frame is: length L (4 bytes, the whole
// frame), key kind (0 integer, 1 text), the key (4 bytes, or a length byte
// and UTF-8), the value (type byte and data; absent in a deletion frame) and
// the CRC-32 of bytes 0 to L - 5. All integers are little-endian.
namespace BoxFrame {

inline constexpr qsizetype maxKeyBytes = 255;
// Deepest nesting of lists and maps, as for JSON read from outside.
inline constexpr int maxDepth = int(Json::maxDepth);

// Where a frame lies in a buffer; valueStart is relative to the frame start.
struct Place {
    qsizetype position = 0;
    quint32 length = 0;
    quint32 valueStart = 0;
};

// Encodes frames one after another into one buffer.
class Encoder {
public:
    // Encodes into the buffer given (4,096 bytes at least), grown as needed.
    explicit Encoder(QByteArray buffer = {});

    // Appends one frame: a deletion frame when value is null. On failure
    // nothing is appended.
    Result<Place> add(const BoxKey &key, const BoxValue *value);

    char *data() { return _data; }
    qsizetype size() const { return _size; }
    // The encoded frames alone, in the buffer shrunk to them.
    QByteArray take();

private:
    void grow(qsizetype bytes);
    // Room for that many bytes at the end, counted as written.
    char *space(qsizetype bytes);
    void writeByte(quint8 value);
    void write32(quint32 value);
    void writeDouble(double value);
    // A type byte with an 8-byte double, or with a 4-byte count.
    void writeTyped(quint8 type, double value);
    void writeCounted(quint8 type, quint32 count);
    void writeText(const QByteArray &utf8);
    void writeBytes(const char *data, qsizetype size);
    bool writeKey(const BoxKey &key, QString &error);
    bool writeLeaf(const BoxValue &value);
    bool writeValue(const BoxValue &value, int depth, QString &error);

    QByteArray _buffer;
    char *_data = nullptr;
    qsizetype _size = 0;
};

// Decodes one value (type byte and data) from the bytes; bytes after it are ignored.
Result<BoxValue> decodeValue(const char *data, qsizetype size);

// A live entry of a box: its frame in memory and where that frame lies in the file.
struct Entry {
    std::shared_ptr<const QByteArray> bytes;
    Place place;
    qint64 offset = 0;

    // Decodes the value; frames are checked when they are read or written.
    BoxValue value() const;
};

using Index = std::map<BoxKey, Entry>;

struct Parsed {
    Index index;
    quint64 obsoleteFrames = 0;
    // Length of the good frames from the start; the file is cut there.
    qsizetype validLength = 0;
};

// Reads the frames of a data file in order, as its bytes come in, up to the
// first bad one (too short, bad length or checksum). A good frame holding an
// unsupported key kind or an unreadable value is an error.
class Parser {
public:
    // The buffer that the whole file is read into, from its start.
    explicit Parser(std::shared_ptr<const QByteArray> file);

    // Takes in every frame that lies wholly within the first `received`
    // bytes. Gives false once parsing has ended, at a bad frame or an error.
    bool take(qsizetype received);
    // The frames, once the file has been read as far as it could be.
    Result<Parsed> finish(qsizetype received);

private:
    bool _end();
    void _add(qsizetype position, quint32 length);

    std::shared_ptr<const QByteArray> _file;
    Parsed _parsed;
    bool _ended = false;
    std::optional<QString> _error;
};

// Parses a whole data file held in memory.
Result<Parsed> parse(std::shared_ptr<const QByteArray> file);

} // namespace BoxFrame
