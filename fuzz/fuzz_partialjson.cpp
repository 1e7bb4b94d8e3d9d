// Feeds generated JSON documents, whole or damaged, to the incremental reader
// in pieces cut at random points, and checks after every piece that it
// answers what parsePartialJSON answers for the whole text so far. A document
// that is strict JSON must also read as Qt's JSON reader reads it, and no
// answer may hold invalid UTF-16.
//
//   fuzz_partialjson -max_total_time=300 [corpus dir]

#include "engine/IncrementalJSON.h"
#include "engine/PartialJSON.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

// Writes one document into `text`, drawing each choice from the fuzzer's input. value() and
// container() call each other to build nesting. `strict` only ever goes from true to false here,
// so one odd character marks the whole document.
class Generator {
public:
    explicit Generator(FuzzedDataProvider& input)
        : m_input(input) {}

    QString text;
    // False once the text holds something Qt's reader reads otherwise: a raw
    // control character or a lone surrogate.
    bool strict = true;

    // Appends one value with optional space around it. The root has depth 0 and container() passes
    // depth + 1, so containers open at depths 0 to 11 and a value at depth 12 falls back to a
    // number or a string. That bounds the recursion at twelve nested containers.
    void value(int depth) {
        space();
        // Of ten draws, one gives a literal, two a number, two a string, three an array and two an
        // object. An exhausted input draws 0, which is a literal, so generation stops nesting as
        // soon as the bytes run out.
        switch (m_input.ConsumeIntegralInRange(0, 9)) {
        case 0:
            text += m_input.PickValueInArray({u"true", u"false", u"null"});
            break;
        case 1:
        case 2:
            number();
            break;
        case 3:
        case 4:
            string();
            break;
        case 5:
        case 6:
        case 7:
            if (depth < 12) {
                container(depth, false);
                break;
            }
            number();
            break;
        default:
            if (depth < 12) {
                container(depth, true);
                break;
            }
            string();
            break;
        }
        space();
    }

private:
    void space() {
        // An exhausted input answers 0 to every request: stop then.
        for (int i = 0; i < 4 && m_input.remaining_bytes() > 0 && m_input.ConsumeIntegralInRange(0, 7) == 0;
             ++i)
            text += m_input.PickValueInArray({u' ', u'\n', u'\t', u'\r'});
    }

    // Up to 22 digits go past the precision of a double, so rounding is exercised too. An
    // exhausted input gives the minimum count, so digits(1) still writes the digit JSON demands
    // after a point or an exponent.
    void digits(int atLeast) {
        const int count = m_input.ConsumeIntegralInRange(atLeast, 22);
        for (int i = 0; i < count; ++i)
            text += QChar(u'0' + m_input.ConsumeIntegralInRange(0, 9));
    }

    void number() {
        if (m_input.ConsumeBool())
            text += u'-';
        // JSON allows no leading zeros, so a leading 0 stands alone before any fraction or
        // exponent, and digits() runs only after 1 to 9.
        if (m_input.ConsumeIntegralInRange(0, 3) == 0) {
            text += u'0';
        } else {
            text += QChar(u'1' + m_input.ConsumeIntegralInRange(0, 8));
            digits(0);
        }
        if (m_input.ConsumeBool()) {
            text += u'.';
            digits(1);
        }
        if (m_input.ConsumeIntegralInRange(0, 2) == 0) {
            text += m_input.PickValueInArray({u"e", u"E", u"e+", u"e-", u"E-"});
            digits(1);
        }
    }

    void string() {
        text += u'"';
        const int length = m_input.ConsumeIntegralInRange(0, 24);
        for (int i = 0; i < length; ++i) {
            switch (m_input.ConsumeIntegralInRange(0, 11)) {
            case 0:
                text += m_input.PickValueInArray(
                    {u"\\\"", u"\\\\", u"\\/", u"\\b", u"\\f", u"\\n", u"\\r", u"\\t"});
                break;
            case 1: {
                const quint16 unit = m_input.ConsumeIntegral<quint16>();
                text += QStringLiteral("\\u%1").arg(unit, 4, 16, QChar(u'0'));
                if (QChar::isSurrogate(unit))
                    strict = false;
                break;
            }
            case 2: { // an escaped pair, sometimes cut to its high half
                text += QStringLiteral("\\ud83d");
                if (m_input.ConsumeIntegralInRange(0, 3) != 0)
                    text += QStringLiteral("\\ude00");
                else
                    strict = false;
                break;
            }
            case 3:
                text += QStringLiteral("😀");
                break;
            case 4: { // a raw surrogate, paired or not
                const char16_t unit = m_input.ConsumeIntegralInRange<char16_t>(0xD800, 0xDFFF);
                text += QChar(unit);
                strict = false;
                break;
            }
            case 5:
                text += QChar(m_input.ConsumeIntegralInRange<char16_t>(0, 0x1F));
                strict = false;
                break;
            case 6:
                // Brackets, commas and colons inside a string must not count as structure, even
                // when a piece ends right beside them.
                text += m_input.PickValueInArray({u"é", u"中", u"✓", u"{", u"[", u"]", u"}", u",", u":"});
                break;
            default:
                text += QChar(u'a' + m_input.ConsumeIntegralInRange(0, 25));
                break;
            }
        }
        text += u'"';
    }

    // Keys come from string(), so empty and repeated keys occur as well. A count of 0 writes an
    // empty container.
    void container(int depth, bool isObject) {
        text += isObject ? u'{' : u'[';
        const int count = m_input.ConsumeIntegralInRange(0, 6);
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                text += u',';
            if (isObject) {
                space();
                string();
                space();
                text += u':';
            }
            value(depth + 1);
        }
        space();
        text += isObject ? u'}' : u']';
    }

    // Shared with the entry point, which goes on drawing from the same bytes after the text is
    // built, to damage and cut it.
    FuzzedDataProvider& m_input;
};

// Compact text for comparing and reporting. The value is wrapped in an array because a
// QJsonDocument holds only an array or an object at its top. Renderings therefore start with a
// bracket and cannot be mistaken for "absent".
QString render(const std::optional<QJsonValue>& value) {
    if (!value)
        return QStringLiteral("absent");
    return QString::fromUtf8(QJsonDocument(QJsonArray{*value}).toJson(QJsonDocument::Compact));
}

// Walks strings, array elements, and object keys and values. A high surrogate followed by a low
// one is skipped as a pair: D83D DE00 passes, while D83D before a letter, or DE00 on its own,
// fails.
bool validUtf16(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String: {
        const QString text = value.toString();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i;
            else if (c.isSurrogate())
                return false;
        }
        return true;
    }
    case QJsonValue::Array:
        for (const QJsonValue& element : value.toArray()) {
            if (!validUtf16(element))
                return false;
        }
        return true;
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!validUtf16(QJsonValue(it.key())) || !validUtf16(it.value()))
                return false;
        }
        return true;
    }
    default:
        return true;
    }
}

// The same value with every object rebuilt by insertion. Qt 6.4's reader
// orders keys by code point, QJsonObject::insert by UTF-16 unit; they differ
// for keys that mix characters above U+FFFF with U+E000..U+FFFF.
QJsonValue byInsertion(const QJsonValue& value) {
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue& element : value.toArray())
            array.append(byInsertion(element));
        return array;
    }
    if (value.isObject()) {
        QJsonObject object;
        const QJsonObject source = value.toObject();
        for (auto it = source.begin(); it != source.end(); ++it)
            object.insert(it.key(), byInsertion(it.value()));
        return object;
    }
    return value;
}

// Reports the first `at` characters as the part read so far, then aborts, which libFuzzer records
// as a crash together with the input that caused it.
[[noreturn]] void fail(const char* what, const QString& text, qsizetype at,
                       const std::optional<QJsonValue>& actual, const std::optional<QJsonValue>& expected) {
    std::fprintf(stderr, "%s after %lld of %lld characters\ntext: %s\nactual:   %s\nexpected: %s\n", what,
                 static_cast<long long>(at), static_cast<long long>(text.size()), qPrintable(text),
                 qPrintable(render(actual)), qPrintable(render(expected)));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    Generator generator(input);
    // Mode 0 takes raw text, mode 1 damages a generated document, and modes 2 to 7 leave it whole,
    // so most runs stay eligible for the comparison with Qt.
    const int mode = input.ConsumeIntegralInRange(0, 7);
    if (mode == 0) {
        // Any UTF-16 text at all.
        const std::string bytes = input.ConsumeRandomLengthString(4096);
        // Two bytes make one character and an odd last byte is dropped: 5 bytes give 2 characters.
        generator.text = QString(reinterpret_cast<const QChar*>(bytes.data()), qsizetype(bytes.size() / 2));
        generator.strict = false;
    } else {
        generator.value(0);
        if (mode == 1 && !generator.text.isEmpty()) {
            // Damage one place: a character replaced by a structural one.
            const qsizetype at = input.ConsumeIntegralInRange<qsizetype>(0, generator.text.size() - 1);
            generator.text[at] =
                input.PickValueInArray({u'{', u'}', u'[', u']', u',', u':', u'"', u'\\', u'-', u't'});
            generator.strict = false;
        }
    }
    const QString& text = generator.text;

    Orivex::IncrementalJSON reader;
    // The stateless parser gets the reader's own limit; with different limits the two could
    // disagree on deep text for no other reason.
    const int maxDepth = reader.maxDepth();
    qsizetype at = 0;
    // The answer before, kept while the next pieces are read: later appends
    // reuse the member lists it shares and must not change it.
    std::optional<QJsonValue> previous;
    QString previousRendered = render(previous);
    while (at < text.size()) {
        // For 40 characters a piece has 0 to 11, so empty appends are tried too. Each draw uses up
        // input, and once none is left the rest goes in as one piece, so the loop ends even after
        // many empty pieces.
        const qsizetype piece = input.remaining_bytes() > 0
                                    ? input.ConsumeIntegralInRange<qsizetype>(0, 1 + text.size() / 4)
                                    : text.size() - at;
        const qsizetype end = std::min(text.size(), at + piece);
        reader.append(QStringView(text).mid(at, end - at));
        at = end;
        const std::optional<QJsonValue> expected =
            Orivex::parsePartialJSON(QStringView(text).left(at), maxDepth);
        const std::optional<QJsonValue> actual = reader.value();
        // The renderings are compared besides the values, so a difference that shows only in the
        // written text is reported as well.
        if (actual != expected || render(actual) != render(expected))
            fail("incremental and stateless answers differ", text, at, actual, expected);
        if (actual && !validUtf16(*actual))
            fail("invalid UTF-16 in the answer", text, at, actual, expected);
        if (render(previous) != previousRendered)
            fail("a kept answer changed", text, at, previous, actual);
        previous = actual;
        previousRendered = render(previous);
    }

    if (generator.strict && mode != 0) {
        QJsonParseError error;
        // The brackets let a lone number, string or literal be read as an array element: 12
        // becomes [12], and first() takes it out again.
        const QJsonDocument document = QJsonDocument::fromJson("[" + text.toUtf8() + "]", &error);
        const std::optional<QJsonValue> whole = Orivex::parsePartialJSON(text);
        // Stays empty when Qt reports an error, and then parsePartialJSON must give no value
        // either.
        std::optional<QJsonValue> reference;
        if (error.error == QJsonParseError::NoError)
            reference = byInsertion(document.array().first());
        // Qt refuses numbers out of a double's range; so does the repair.
        if (whole != reference || render(whole) != render(reference))
            fail("complete document reads otherwise than with QJsonDocument", text, text.size(), whole,
                 reference);
    }
    return 0;
}
