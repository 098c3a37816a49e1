#pragma once
// A pull reader for the two large parts of a workbook, the worksheet and the shared
// strings, working on the unpacked UTF-8 bytes as they come: no conversion to UTF-16 and
// no allocation per element, only what the caller makes of a cell's text. It gives the
// same tokens QXmlStreamReader gives for what a workbook holds (start and end elements,
// by local name; character data with entities resolved; comments, processing
// instructions and CDATA markers out of the way) and refuses what is not well-formed XML,
// a document type declaration included, so no entity of a file's own can expand.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace qv::sheets {

// Where the bytes come from, a piece at a time: the number of bytes put into `to`, 0 at
// the end, -1 when they cannot be read.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual qint64 read(char *to, qint64 max) = 0;
};

// Whether the bytes are the literal's; inline, for the short names of elements and
// attributes.
template <size_t N>
inline bool equals(QByteArrayView bytes, const char (&literal)[N]) {
    return bytes.size() == qsizetype(N - 1) && std::memcmp(bytes.data(), literal, N - 1) == 0;
}

class XmlScanner {
public:
    enum class Token { None, StartElement, EndElement, Characters };

    explicit XmlScanner(ByteSource &source) : source_(source) {}
    XmlScanner(const XmlScanner &) = delete;
    XmlScanner &operator=(const XmlScanner &) = delete;

    // The next token; false at the end of the document, at an error, or when the source
    // failed. A self-closing element gives its start and then its end.
    bool next() {
        if (failed_ || atEnd_) return false;
        if (pendingEnd_) {
            pendingEnd_ = false;
            token_ = Token::EndElement;
            closeElement();
            return true;
        }
        if (!started_ && !start()) return false;
        for (;;) {
            const Step s = pos_ < end_ ? scan() : Step::More;
            if (s == Step::Token) return true;
            if (s == Step::Failed) return false;
            if (s == Step::More && !fill()) return endOfInput();
        }
    }

    Token token() const { return token_; }
    bool isStartElement() const { return token_ == Token::StartElement; }
    bool isEndElement() const { return token_ == Token::EndElement; }
    bool isCharacters() const { return token_ == Token::Characters; }
    // The element's local name ("c" of "x:c").
    QByteArrayView name() const { return name_; }
    // The character data, entities resolved and line ends made "\n".
    QByteArrayView text() const { return text_; }
    // The value of an attribute of the start element by its qualified name, empty when
    // there is none.
    QByteArrayView attribute(QByteArrayView qualifiedName) const {
        for (const Attribute &a : attributes_)
            if (!a.isNamespace && a.qualified == qualifiedName) return a.value;
        return {};
    }
    // Its attributes other than namespace declarations, in document order.
    template <typename F>
    void forEachAttribute(F &&f) const {
        for (const Attribute &a : attributes_)
            if (!a.isNamespace) f(a.local, a.value);
    }

    // Stops the reading with this reason, as a malformed document would.
    void raiseError(const QString &why) {
        if (failed_) return;
        failed_ = true;
        error_ = why;
    }
    bool hasError() const { return failed_ && !sourceFailed_; }
    QString errorString() const { return error_; }
    // The bytes could not be read (a damaged or oversized member).
    bool sourceFailed() const { return sourceFailed_; }

    // Bytes of the document taken so far.
    qint64 position() const { return offset_ + qint64(pos_); }

private:
    enum class Step { Token, Skipped, More, Failed };

    struct Attribute {
        QByteArrayView qualified;
        QByteArrayView local;
        QByteArrayView value;
        bool isNamespace = false;
    };

    static constexpr qsizetype kChunk = 256 * 1024;

    static bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }
    static bool isNameStart(char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' ||
               u >= 0x80;
    }
    static bool isNameChar(char c) {
        return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }
    static bool hasForbiddenByte(QByteArrayView bytes) {
        return std::any_of(bytes.begin(), bytes.end(), isForbiddenByte);
    }
    // Characters XML 1.0 does not allow anywhere, among those a byte can tell.
    static bool isForbiddenByte(char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 && u != '\t' && u != '\n' && u != '\r';
    }
    static bool isXmlChar(quint32 u) {
        return u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) ||
               (u >= 0xE000 && u <= 0xFFFD) || (u >= 0x10000 && u <= 0x10FFFF);
    }
    static void appendUtf8(std::string &out, quint32 u) {
        if (u < 0x80) {
            out += char(u);
        } else if (u < 0x800) {
            out += char(0xC0 | (u >> 6));
            out += char(0x80 | (u & 0x3F));
        } else if (u < 0x10000) {
            out += char(0xE0 | (u >> 12));
            out += char(0x80 | ((u >> 6) & 0x3F));
            out += char(0x80 | (u & 0x3F));
        } else {
            out += char(0xF0 | (u >> 18));
            out += char(0x80 | ((u >> 12) & 0x3F));
            out += char(0x80 | ((u >> 6) & 0x3F));
            out += char(0x80 | (u & 0x3F));
        }
    }

    Step fail(const char *why) {
        raiseError(
            QStringLiteral("XML错误（第%1字节）：%2").arg(position()).arg(QString::fromUtf8(why)));
        return Step::Failed;
    }

    // Takes more bytes, keeping those of the token not yet complete; false at the end of
    // the source or when it failed.
    bool fill() {
        if (eof_ || failed_) return false;
        if (pos_ > 0) {
            std::memmove(buffer_.data(), buffer_.data() + pos_, size_t(end_ - pos_));
            offset_ += pos_;
            end_ -= pos_;
            pos_ = 0;
        }
        if (end_ == buffer_.size()) buffer_.resize(std::max(kChunk, buffer_.size() * 2));
        const qint64 n = source_.read(buffer_.data() + end_, buffer_.size() - end_);
        if (n < 0) {
            sourceFailed_ = true;
            raiseError(QString());
            return false;
        }
        if (n == 0) {
            eof_ = true;
            // A sequence cut at the very end is let go, as Qt's decoder lets it go.
            if (utf8Need_ > 0) {
                while (end_ > pos_ &&
                       (static_cast<unsigned char>(buffer_[end_ - 1]) & 0xC0) == 0x80)
                    --end_;
                if (end_ > pos_) --end_;
            }
            return false;
        }
        const auto *from = reinterpret_cast<const unsigned char *>(buffer_.constData() + end_);
        end_ += qsizetype(n);
        if (!isUtf8(from, from + n)) return badEncoding();
        return true;
    }

    bool badEncoding() {
        pos_ = end_;
        fail("含有无效字符或不是有效的UTF-8编码");
        return false;
    }

    // Whether the bytes go on a well-formed UTF-8 text of characters XML allows (no
    // overlong forms, no surrogates, nothing beyond U+10FFFF, no U+FFFE or U+FFFF); a
    // sequence may end in the next piece. Control characters are refused by the tokens
    // that hold them.
    bool isUtf8(const unsigned char *p, const unsigned char *e) {
        constexpr quint64 kHigh = 0x8080808080808080ull;
        while (p < e) {
            if (utf8Need_ == 0) {
                // Eight bytes at a time while none is above 0x7F.
                quint64 eight;
                while (e - p >= 8 && (std::memcpy(&eight, p, 8), (eight & kHigh) == 0)) p += 8;
                if (p == e) break;
                const unsigned c = *p++;
                if (c < 0x80) continue;
                utf8Low_ = 0x80;
                utf8High_ = 0xBF;
                utf8Ef_ = c == 0xEF;
                if (c >= 0xC2 && c <= 0xDF) {
                    utf8Need_ = 1;
                } else if (c >= 0xE0 && c <= 0xEF) {
                    utf8Need_ = 2;
                    if (c == 0xE0) utf8Low_ = 0xA0;
                    if (c == 0xED) utf8High_ = 0x9F;
                } else if (c >= 0xF0 && c <= 0xF4) {
                    utf8Need_ = 3;
                    if (c == 0xF0) utf8Low_ = 0x90;
                    if (c == 0xF4) utf8High_ = 0x8F;
                } else {
                    return false;
                }
            } else {
                const unsigned c = *p++;
                if (c < utf8Low_ || c > utf8High_) return false;
                utf8Low_ = 0x80;
                utf8High_ = utf8Ef_ && utf8Need_ == 2 && c == 0xBF ? 0xBD : 0xBF;  // U+FFFE, U+FFFF
                --utf8Need_;
            }
        }
        return true;
    }

    // Steps over a byte order mark.
    bool start() {
        while (end_ < 3 && fill()) {
        }
        if (sourceFailed_) return false;
        started_ = true;
        if (end_ >= 3 && std::memcmp(buffer_.constData(), "\xEF\xBB\xBF", 3) == 0) pos_ = 3;
        documentStart_ = pos_;
        return true;
    }

    // No more bytes: the document must be whole, with nothing but blanks after its
    // element.
    bool endOfInput() {
        if (failed_) return false;
        for (qsizetype i = pos_; i < end_; ++i) {
            if (isSpace(buffer_[i])) continue;
            pos_ = i;
            fail(buffer_[i] == '<' || !rootClosed_ ? "文档不完整" : "文档末尾有多余内容");
            return false;
        }
        if (!rootClosed_) {
            pos_ = end_;
            fail("文档不完整");
            return false;
        }
        atEnd_ = true;
        token_ = Token::None;
        return false;
    }

    Step scan() {
        const char *b = buffer_.constData();
        if (b[pos_] != '<') return scanText();
        if (pos_ + 1 >= end_) return Step::More;
        switch (b[pos_ + 1]) {
            case '/':
                return scanEndTag();
            case '?':
                return scanProcessingInstruction();
            case '!':
                return scanMarkup();
            default:
                return scanStartTag();
        }
    }

    // Where `what` starts at or after from, -1 when not yet in the buffer.
    qsizetype find(qsizetype from, QByteArrayView what) const {
        const QByteArrayView rest(buffer_.constData() + from, end_ - from);
        const qsizetype at = rest.indexOf(what);
        return at < 0 ? -1 : from + at;
    }

    Step scanText() {
        const char *b = buffer_.constData();
        qsizetype i = pos_;
        bool escaped = false, blank = true, bracket = false;
        for (; i < end_; ++i) {
            const char c = b[i];
            if (c == '<') break;
            if (c == '&' || c == '\r') {
                escaped = true;
            } else if (c == ']') {
                bracket = true;
            } else if (isForbiddenByte(c)) {
                pos_ = i;
                return fail("含有无效字符");
            }
            if (!isSpace(c)) blank = false;
        }
        if (i == end_) return Step::More;
        if (depth() == 0) {
            if (!blank) return fail(rootClosed_ ? "文档末尾有多余内容" : "缺少开始标记");
            pos_ = i;
            return Step::Skipped;
        }
        const QByteArrayView raw(b + pos_, i - pos_);
        if (bracket && raw.contains("]]>")) return fail("内容中不能有“]]>”");
        if (escaped) {
            decoded_.clear();
            if (!decode(raw, decoded_, false)) return fail("实体或字符引用无效");
            text_ = QByteArrayView(decoded_.data(), qsizetype(decoded_.size()));
        } else {
            text_ = raw;
        }
        token_ = Token::Characters;
        pos_ = i;
        return Step::Token;
    }

    // Resolves the references of character data or of an attribute value (whose blanks
    // become spaces) and makes line ends "\n"; false at a reference XML does not know.
    static bool decode(QByteArrayView raw, std::string &out, bool attribute) {
        const char *p = raw.data();
        const char *e = p + raw.size();
        while (p < e) {
            const char c = *p;
            if (c == '\r') {
                out += attribute ? ' ' : '\n';
                p += (p + 1 < e && p[1] == '\n') ? 2 : 1;
                continue;
            }
            if (c != '&') {
                out += (attribute && (c == '\n' || c == '\t')) ? ' ' : c;
                ++p;
                continue;
            }
            const char *semi = static_cast<const char *>(std::memchr(p, ';', size_t(e - p)));
            if (!semi) return false;
            const QByteArrayView ref(p + 1, semi - p - 1);
            if (ref == "lt") {
                out += '<';
            } else if (ref == "gt") {
                out += '>';
            } else if (ref == "amp") {
                out += '&';
            } else if (ref == "apos") {
                out += '\'';
            } else if (ref == "quot") {
                out += '"';
            } else if (ref.size() >= 2 && ref[0] == '#') {
                const bool hex = ref[1] == 'x';
                const QByteArrayView digits = ref.sliced(hex ? 2 : 1);
                if (digits.isEmpty()) return false;
                quint32 code = 0;
                for (const char d : digits) {
                    int v = -1;
                    if (d >= '0' && d <= '9')
                        v = d - '0';
                    else if (hex && d >= 'a' && d <= 'f')
                        v = d - 'a' + 10;
                    else if (hex && d >= 'A' && d <= 'F')
                        v = d - 'A' + 10;
                    if (v < 0) return false;
                    code = code * (hex ? 16 : 10) + quint32(v);
                    if (code > 0x10FFFF) return false;
                }
                if (!isXmlChar(code)) return false;
                appendUtf8(out, code);
            } else {
                return false;
            }
            p = semi + 1;
        }
        return true;
    }

    // <!-- -->, <![CDATA[ ]]> and, refused, <!DOCTYPE.
    Step scanMarkup() {
        const char *b = buffer_.constData();
        const QByteArrayView head(b + pos_, std::min<qsizetype>(end_ - pos_, 9));
        const auto startsAs = [&](QByteArrayView what) {
            return head.size() >= what.size() ? head.startsWith(what)
                                              : what.startsWith(head);  // not yet known
        };
        if (startsAs("<!--")) {
            if (head.size() < 4) return Step::More;
            // "--" only as its end.
            const qsizetype close = find(pos_ + 4, "--");
            if (close < 0 || close + 2 >= end_) return Step::More;
            if (b[close + 2] != '>') return fail("注释中不能有“--”");
            if (hasForbiddenByte(QByteArrayView(b + pos_ + 4, close - pos_ - 4)))
                return fail("含有无效字符");
            pos_ = close + 3;
            return Step::Skipped;
        }
        if (startsAs("<![CDATA[")) {
            if (head.size() < 9) return Step::More;
            if (depth() == 0) return fail("CDATA不在元素内");
            const qsizetype close = find(pos_ + 9, "]]>");
            if (close < 0) return Step::More;
            const QByteArrayView raw(b + pos_ + 9, close - pos_ - 9);
            for (const char c : raw)
                if (isForbiddenByte(c)) return fail("含有无效字符");
            if (raw.contains('\r')) {
                decoded_.clear();
                for (qsizetype i = 0; i < raw.size(); ++i) {
                    if (raw[i] != '\r') {
                        decoded_ += raw[i];
                        continue;
                    }
                    decoded_ += '\n';
                    if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
                }
                text_ = QByteArrayView(decoded_.data(), qsizetype(decoded_.size()));
            } else {
                text_ = raw;
            }
            token_ = Token::Characters;
            pos_ = close + 3;
            return Step::Token;
        }
        if (startsAs("<!DOCTYPE")) {
            if (head.size() < 9) return Step::More;
            return fail("文件含有DTD声明");
        }
        return fail("无法识别的标记");
    }

    Step scanProcessingInstruction() {
        const char *b = buffer_.constData();
        qsizetype i = pos_ + 2;
        while (i < end_ && isNameChar(b[i])) ++i;
        if (i == end_) return Step::More;
        const QByteArrayView target(b + pos_ + 2, i - pos_ - 2);
        if (target.isEmpty() || !isNameStart(target[0]) || target.contains(':'))
            return fail("处理指令无效");
        const qsizetype close = find(i, "?>");
        if (close < 0) return Step::More;
        if (target.compare("xml", Qt::CaseInsensitive) == 0) {
            if (position() != documentStart_) return fail("XML声明不在文档开头");
            if (!isDeclaration(QByteArrayView(b + i, close - i))) return fail("XML声明无效");
        } else if (i < close && !isSpace(b[i])) {
            return fail("处理指令无效");
        }
        if (hasForbiddenByte(QByteArrayView(b + i, close - i))) return fail("含有无效字符");
        pos_ = close + 2;
        return Step::Skipped;
    }

    // What follows "<?xml" up to "?>": version="1.0", then an encoding and standalone
    // ("yes" or "no") if at all, each after blanks.
    static bool isDeclaration(QByteArrayView d) {
        qsizetype i = 0;
        const auto value = [&](QByteArrayView name, QByteArrayView &out) {
            const qsizetype start = i;
            while (i < d.size() && isSpace(d[i])) ++i;
            if (i == start || !d.sliced(i).startsWith(name)) return (i = start), false;
            i += name.size();
            while (i < d.size() && isSpace(d[i])) ++i;
            if (i == d.size() || d[i] != '=') return false;
            ++i;
            while (i < d.size() && isSpace(d[i])) ++i;
            if (i == d.size() || (d[i] != '"' && d[i] != '\'')) return false;
            const qsizetype end = d.indexOf(d[i], i + 1);
            if (end < 0) return false;
            out = d.sliced(i + 1, end - i - 1);
            i = end + 1;
            return true;
        };
        QByteArrayView version, encoding, standalone;
        if (!value("version", version) || version != "1.0") return false;
        if (value("encoding", encoding)) {
            if (encoding.isEmpty() || !((encoding[0] >= 'a' && encoding[0] <= 'z') ||
                                        (encoding[0] >= 'A' && encoding[0] <= 'Z')))
                return false;
            for (const char c : encoding)
                if (!isNameChar(c) || c == ':') return false;
        } else if (i < d.size() && !isSpace(d[i])) {
            return false;
        }
        if (value("standalone", standalone) && standalone != "yes" && standalone != "no")
            return false;
        while (i < d.size() && isSpace(d[i])) ++i;
        return i == d.size();
    }

    // A qualified name from i: its end, or -1 when not yet in the buffer; `colon` is
    // where its prefix ends (-1 without one).
    // Control characters inside an attribute's name are let pass, as Qt lets them.
    qsizetype scanName(qsizetype i, qsizetype &colon, bool attribute = false) const {
        const char *b = buffer_.constData();
        colon = -1;
        for (; i < end_ && (isNameChar(b[i]) || (attribute && isForbiddenByte(b[i]))); ++i)
            if (b[i] == ':' && colon < 0) colon = i;
        return i < end_ ? i : -1;
    }

    // Whether a qualified name has a sound prefix and local part.
    static bool isQualifiedName(QByteArrayView name, qsizetype colon) {
        if (colon < 0) return true;
        return colon > 0 && colon + 1 < name.size() && !name.sliced(colon + 1).contains(':');
    }

    bool prefixDeclared(QByteArrayView prefix) const {
        if (equals(prefix, "xml")) return true;
        return declared_.contains(QByteArray::fromRawData(prefix.data(), prefix.size()));
    }

    Step scanStartTag() {
        const char *b = buffer_.constData();
        if (!isNameStart(b[pos_ + 1])) return fail("名称无效");
        qsizetype colon = -1;
        const qsizetype nameEnd = scanName(pos_ + 1, colon);
        if (nameEnd < 0) return Step::More;
        const QByteArrayView qualified(b + pos_ + 1, nameEnd - pos_ - 1);
        if (!isQualifiedName(qualified, colon < 0 ? -1 : colon - pos_ - 1)) return fail("名称无效");
        attributes_.clear();
        qsizetype i = nameEnd;
        bool selfClosing = false;
        for (;;) {
            const qsizetype before = i;
            while (i < end_ && isSpace(b[i])) ++i;
            if (i == end_) return Step::More;
            if (b[i] == '>') {
                ++i;
                break;
            }
            if (b[i] == '/') {
                if (i + 1 == end_) return Step::More;
                if (b[i + 1] != '>') return fail("标记格式不正确");
                selfClosing = true;
                i += 2;
                break;
            }
            if (i == before || !isNameStart(b[i])) return fail("属性格式不正确");
            qsizetype attrColon = -1;
            const qsizetype attrEnd = scanName(i, attrColon, true);
            if (attrEnd < 0) return Step::More;
            Attribute a;
            a.qualified = QByteArrayView(b + i, attrEnd - i);
            if (!isQualifiedName(a.qualified, attrColon < 0 ? -1 : attrColon - i))
                return fail("属性格式不正确");
            a.local = attrColon < 0 ? a.qualified
                                    : QByteArrayView(b + attrColon + 1, attrEnd - attrColon - 1);
            const QByteArrayView prefix =
                attrColon < 0 ? QByteArrayView() : QByteArrayView(b + i, attrColon - i);
            a.isNamespace = equals(a.qualified, "xmlns") || equals(prefix, "xmlns");
            i = attrEnd;
            while (i < end_ && isSpace(b[i])) ++i;
            if (i == end_) return Step::More;
            if (b[i] != '=') return fail("属性格式不正确");
            ++i;
            while (i < end_ && isSpace(b[i])) ++i;
            if (i == end_) return Step::More;
            const char quote = b[i];
            if (quote != '"' && quote != '\'') return fail("属性格式不正确");
            const auto *close =
                static_cast<const char *>(std::memchr(b + i + 1, quote, size_t(end_ - i - 1)));
            if (!close) return Step::More;
            a.value = QByteArrayView(b + i + 1, close - b - i - 1);
            i = close - b + 1;
            attributes_.push_back(a);
        }
        // The tag is whole: check its attributes and resolve their references.
        valueStore_.resize(std::max(valueStore_.size(), attributes_.size()));
        for (size_t k = 0; k < attributes_.size(); ++k) {
            Attribute &a = attributes_[k];
            bool plain = true;
            for (const char c : a.value) {
                if (c == '<') return fail("属性值中不能有“<”");
                if (isForbiddenByte(c)) return fail("含有无效字符");
                if (c == '&' || c == '\r' || c == '\n' || c == '\t') plain = false;
            }
            if (!plain) {
                std::string &store = valueStore_[k];
                store.clear();
                if (!decode(a.value, store, true)) return fail("实体或字符引用无效");
                a.value = QByteArrayView(store.data(), qsizetype(store.size()));
            }
        }
        if (attributes_.size() > 1 && hasDuplicateAttribute()) return fail("属性重复");
        if (rootClosed_) return fail("文档末尾有多余内容");
        // Namespace declarations hold from this element on.
        const int level = depth() + 1;
        for (const Attribute &a : attributes_)
            if (a.isNamespace && !equals(a.qualified, "xmlns")) {
                prefixes_.emplace_back(a.local.toByteArray(), level);
                ++declared_[prefixes_.back().first];
            }
        if (colon >= 0 && !prefixDeclared(QByteArrayView(b + pos_ + 1, colon - pos_ - 1)))
            return fail("命名空间前缀未声明");
        for (const Attribute &a : attributes_) {
            if (a.isNamespace || a.local.size() == a.qualified.size()) continue;
            if (!prefixDeclared(a.qualified.first(a.qualified.size() - a.local.size() - 1)))
                return fail("命名空间前缀未声明");
        }
        openStarts_.push_back(open_.size());
        open_.append(qualified.data(), size_t(qualified.size()));
        name_ = colon < 0 ? qualified : QByteArrayView(b + colon + 1, nameEnd - colon - 1);
        token_ = Token::StartElement;
        pendingEnd_ = selfClosing;
        pos_ = i;
        return Step::Token;
    }

    bool hasDuplicateAttribute() {
        if (attributes_.size() <= 16) {
            for (size_t x = 0; x < attributes_.size(); ++x)
                for (size_t y = x + 1; y < attributes_.size(); ++y)
                    if (attributes_[x].qualified == attributes_[y].qualified) return true;
            return false;
        }
        sortedNames_.clear();
        for (const Attribute &a : attributes_) sortedNames_.push_back(a.qualified);
        std::sort(sortedNames_.begin(), sortedNames_.end());
        return std::adjacent_find(sortedNames_.begin(), sortedNames_.end()) != sortedNames_.end();
    }

    Step scanEndTag() {
        const char *b = buffer_.constData();
        if (pos_ + 2 == end_) return Step::More;
        if (!isNameStart(b[pos_ + 2])) return fail("名称无效");
        qsizetype colon = -1;
        const qsizetype nameEnd = scanName(pos_ + 2, colon);
        if (nameEnd < 0) return Step::More;
        qsizetype i = nameEnd;
        while (i < end_ && isSpace(b[i])) ++i;
        if (i == end_) return Step::More;
        if (b[i] != '>') return fail("结束标记格式不正确");
        const QByteArrayView qualified(b + pos_ + 2, nameEnd - pos_ - 2);
        if (depth() == 0 ||
            QByteArrayView(open_).sliced(qsizetype(openStarts_.back())) != qualified)
            return fail("开始标记与结束标记不匹配");
        name_ = colon < 0 ? qualified : QByteArrayView(b + colon + 1, nameEnd - colon - 1);
        token_ = Token::EndElement;
        closeElement();
        pos_ = i + 1;
        return Step::Token;
    }

    int depth() const { return int(openStarts_.size()); }

    void closeElement() {
        const int level = depth();
        open_.resize(openStarts_.back());
        openStarts_.pop_back();
        while (!prefixes_.empty() && prefixes_.back().second >= level) {
            const auto live = declared_.find(prefixes_.back().first);
            if (--*live == 0) declared_.erase(live);
            prefixes_.pop_back();
        }
        if (openStarts_.empty()) rootClosed_ = true;
    }

    ByteSource &source_;
    QByteArray buffer_;
    qsizetype pos_ = 0;  // the next byte to scan
    qsizetype end_ = 0;  // the bytes in the buffer
    qint64 offset_ = 0;  // bytes dropped from the buffer's front
    qint64 documentStart_ = 0;
    bool started_ = false;
    bool eof_ = false;
    bool failed_ = false;
    bool sourceFailed_ = false;
    bool atEnd_ = false;
    bool rootClosed_ = false;
    bool pendingEnd_ = false;
    int utf8Need_ = 0;  // continuation bytes still to come, and their range
    unsigned utf8Low_ = 0x80, utf8High_ = 0xBF;
    bool utf8Ef_ = false;  // the sequence began with 0xEF
    QString error_;

    Token token_ = Token::None;
    QByteArrayView name_;
    QByteArrayView text_;
    std::vector<Attribute> attributes_;
    std::vector<std::string> valueStore_;
    std::vector<QByteArrayView> sortedNames_;
    std::string decoded_;
    std::string open_;  // qualified names of the open elements, one after another
    std::vector<size_t> openStarts_;
    std::vector<std::pair<QByteArray, int>> prefixes_;  // declared, with the depth of declaration
    QHash<QByteArray, int> declared_;                   // how often each prefix is, in scope
};

}  // namespace qv::sheets
