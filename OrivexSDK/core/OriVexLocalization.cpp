/*
 * Turns a text key into user-visible text and fills printf-style placeholders in it. The first use
 * loads every compiled table from the resources into one constant set that all later lookups
 * share. A lookup picks a language from the preferred list, asks that table for the key and falls
 * back to the key itself; the formatting variant then passes the result through a hand-written
 * scanner.
 */
#include "core/OriVexLocalization.h"

#include "core/OrivexMessage.h"

#include <QDir>
#include <QHash>
#include <QLocale>
#include <QTranslator>
#include <memory>
#include <optional>

// The compiled tables are a resource of this static library; a resource is
// registered only when something refers to it.
static void initTranslationResources() {
    // The macro declares an external function, so this call has to sit outside any namespace or it
    // would not link.
    Q_INIT_RESOURCE(orivex_translations);
}

namespace Orivex {

namespace {

const QString kTableDirectory = QStringLiteral(":/orivex/translations");
const QString kSourceLanguage = QStringLiteral("en");

// One compiled Linguist table per language (orivex_<language>.qm, built with
// ids as keys). QTranslator::translate is const and reads immutable data, so
// the loaded tables may be read from any thread.
struct Tables {
    // Keys are exactly the codes in `languages`; lookup() relies on that to find the table
    // chooseLanguage() names.
    QHash<QString, std::shared_ptr<QTranslator>> byLanguage;
    QStringList languages;
};

const Tables& tables() {
    // Initialisation of a function-local static runs once even when several threads arrive
    // together, and the set is constant afterwards, so no lock is needed.
    static const Tables loaded = [] {
        initTranslationResources();
        Tables result;
        const QDir directory(kTableDirectory);
        const QStringList files =
            directory.entryList({QStringLiteral("orivex_*.qm")}, QDir::Files, QDir::Name);
        for (const QString& fileName : files) {
            // Cuts the 7-character prefix "orivex_" and the 3-character suffix ".qm":
            // "orivex_pt_BR.qm" has 15 characters, so 5 are taken from index 7, giving "pt_BR".
            const QString language = fileName.mid(7, fileName.size() - 7 - 3);
            if (language.isEmpty())
                continue;
            auto translator = std::make_shared<QTranslator>();
            // A table that fails to load or holds nothing is left out of both members, so its
            // language is never chosen.
            if (!translator->load(directory.filePath(fileName)) || translator->isEmpty())
                continue;
            result.languages.append(language);
            result.byLanguage.insert(language, std::move(translator));
        }
        return result;
    }();
    return loaded;
}

QString normalised(QString code) {
    code.replace(u'-', u'_');
    return code;
}

} // namespace

QStringList OriVexLocalization::availableLanguages() {
    return tables().languages;
}

// Each preferred language is tried in full and then by its base before the next one is considered:
// with tables "en" and "fr", the list "fr-CA", "en" gives "fr". The result has the table's own
// spelling, which the case-sensitive hash lookup needs.
QString OriVexLocalization::chooseLanguage(const QStringList& preferredLanguages) {
    const QStringList& available = tables().languages;
    for (const QString& preferred : preferredLanguages) {
        const QString wanted = normalised(preferred);
        for (const QString& language : available) {
            if (wanted.compare(language, Qt::CaseInsensitive) == 0)
                return language;
        }
        const QString base = wanted.section(u'_', 0, 0);
        for (const QString& language : available) {
            if (base.compare(language, Qt::CaseInsensitive) == 0)
                return language;
        }
    }
    return kSourceLanguage;
}

QString OriVexLocalization::lookup(const QString& key, const QStringList& preferredLanguages) {
    const Tables& all = tables();
    auto table = all.byLanguage.constFind(chooseLanguage(preferredLanguages));
    if (table == all.byLanguage.constEnd())
        table = all.byLanguage.constFind(kSourceLanguage);
    if (table == all.byLanguage.constEnd())
        return key;
    // Tables built with ids as keys have an empty context. An empty result counts as a missing
    // key.
    const QString text = (*table)->translate("", key.toUtf8().constData());
    return text.isEmpty() ? key : text;
}

QString OriVexLocalization::lookup(const QString& key) {
    return lookup(key, QLocale::system().uiLanguages());
}

QString OriVexLocalization::localizedStringWithFormat(const QString& key, const QVariantList& arguments) {
    return format(lookup(key), arguments);
}

// Scans left to right, copying plain text and replacing conversions. Positioned conversions leave
// the running argument index alone: "%2$@ of %d" with 5 and "x" gives "x of 5".
QString OriVexLocalization::format(const QString& format, const QVariantList& arguments) {
    QString out;
    out.reserve(format.size());
    qsizetype nextArgument = 0;
    const qsizetype length = format.size();
    qsizetype i = 0;
    while (i < length) {
        const QChar c = format.at(i);
        if (c != u'%') {
            out.append(c);
            ++i;
            continue;
        }
        const qsizetype start = i;
        ++i;
        if (i < length && format.at(i) == u'%') {
            out.append(u'%');
            ++i;
            continue;
        }

        // Optional position "N$".
        std::optional<qsizetype> position;
        qsizetype j = i;
        qsizetype number = 0;
        while (j < length && format.at(j).isDigit() && j - i < 4) {
            number = number * 10 + format.at(j).digitValue();
            ++j;
        }
        // Digits are consumed only when a "$" follows. In "%5d" the index stays on the 5, which is
        // then an unknown conversion, so the text comes out as written.
        if (j > i && j < length && format.at(j) == u'$' && number > 0) {
            position = number - 1;
            i = j + 1;
        }

        // Optional precision ".N" and length modifiers.
        int precision = -1;
        if (i < length && format.at(i) == u'.') {
            ++i;
            precision = 0;
            while (i < length && format.at(i).isDigit() && precision < 100) {
                precision = precision * 10 + format.at(i).digitValue();
                ++i;
            }
        }
        while (i < length && (format.at(i) == u'l' || format.at(i) == u'h' || format.at(i) == u'q'))
            ++i;
        // The format ended inside a conversion, so its tail is kept: "100%" stays "100%".
        if (i >= length) {
            out.append(QStringView(format).mid(start));
            break;
        }

        const QChar conversion = format.at(i);
        ++i;
        const auto argumentIndex = position.value_or(nextArgument);
        if (!position)
            ++nextArgument;
        const bool known = QStringLiteral("@sdiufFgGeExX").contains(conversion);
        if (!known) {
            out.append(QStringView(format).mid(start, i - start));
            continue;
        }
        if (argumentIndex < 0 || argumentIndex >= arguments.size())
            continue;
        const QVariant& argument = arguments.at(argumentIndex);
        switch (conversion.unicode()) {
        case u'@':
        case u's':
            out.append(argument.toString());
            break;
        case u'd':
        case u'i':
            out.append(QString::number(argument.toLongLong()));
            break;
        case u'u':
            out.append(QString::number(argument.toULongLong()));
            break;
        case u'x':
        case u'X': {
            QString hex = QString::number(argument.toULongLong(), 16);
            out.append(conversion == u'X' ? hex.toUpper() : hex);
            break;
        }
        // Left here are f, g and e in either case. Lower-casing makes %E print like %e, and
        // without a precision 6 digits are used, as in C.
        default: {
            const char form = static_cast<char>(conversion.toLower().toLatin1());
            out.append(QString::number(argument.toDouble(), form, precision < 0 ? 6 : precision));
            break;
        }
        }
    }
    return out;
}

bool isPartialResult(const OrivexComponent& component) {
    // The type is checked because toBool() would also accept values such as the number 1 or the
    // text "true".
    const auto it = component.properties.constFind(QStringLiteral("isPartialResult"));
    return it != component.properties.constEnd() && it->typeId() == QMetaType::Bool && it->toBool();
}

} // namespace Orivex
