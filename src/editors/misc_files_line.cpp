/*
 * Turns the fixed files a make would take for a family into a short line and a multi-line tool
 * tip. DescribeMiscFiles walks the parts once, collecting for each a short item, a tip line and
 * its kind. It then adds a tip line saying where the folder came from or where it was looked for.
 * Finally it picks one of three forms for the short text.
 */
#include "editors/misc_files_line.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

// "a", "a or b", "a, b or c".
QString EitherOf(const QStringList& items) {
    // Fewer than two items are joined with nothing, so an empty list gives an empty string and a
    // single item gives itself. For example, {fonts, ZPT, ZIL} gives "fonts, ZPT or ZIL".
    if (items.size() < 2)
        return items.join(QString());
    return items.mid(0, items.size() - 1).join(u", "_s) + u" or "_s + items.back();
}

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString Path(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// Only paths strictly inside home are shortened, and a home of "/" is refused. For example, with
// home "/home/u", the path "/home/u/data" becomes "~/data".
QString UnderHome(const QString& path, const QString& home) {
    if (!home.isEmpty() && home != u"/" && path.startsWith(home + u'/'))
        return u'~' + path.mid(home.size());
    return path;
}

} // namespace

MiscFilesLine DescribeMiscFiles(const MiscFilesOfMake& files, const QString& home) {
    MiscFilesLine line;
    // With no parts the family takes no such files, so the line stays hidden with empty text and
    // tip.
    if (files.parts.empty())
        return line;
    line.shown = true;
    const QString folderName = Text(files.folderName);

    QStringList items, tips, kinds;
    bool fromFolder = false;
    for (const MiscPart& part : files.parts) {
        const QString kind = Text(part.kind);
        kinds << kind;
        switch (part.source) {
        case MiscSource::Folder:
            fromFolder = true;
            items << QString::fromStdString(part.name);
            tips << kind + u": "_s + Path(files.folder / part.name);
            break;
        case MiscSource::Design:
            items << kind + u" of the opened file"_s;
            tips << kind + u": held in the opened file"_s;
            break;
        case MiscSource::Missing:
            items << u"no "_s + kind + u" file"_s;
            tips << kind + u": none, no "_s + Text(part.pattern) + u" file"_s;
            break;
        }
    }

    // An empty folder means none was found, so the tip lists each searched place, indented by four
    // spaces.
    if (files.folder.empty()) {
        QStringList searched;
        for (const std::filesystem::path& place : files.searched)
            searched << u"    "_s + Path(place);
        tips << u"No data folder holds "_s + folderName + u". Looked in:"_s << searched;
    } else {
        tips << folderName + u" is taken from "_s + Path(files.folder.parent_path());
    }
    line.toolTip = tips.join(u'\n');

    const bool allMissing =
        std::all_of(files.parts.begin(), files.parts.end(),
                    [](const MiscPart& p) { return p.source == MiscSource::Missing; });
    const QString where = UnderHome(Path(files.folder.parent_path()), home);
    // There are three forms: nothing found anywhere; a folder found but holding none of the kinds;
    // or the items joined. In the last form, " from " and the place are added only when at least
    // one part came from the folder.
    if (allMissing && files.folder.empty())
        line.text =
            folderName + u": not found in any data folder; no "_s + EitherOf(kinds) + u" file"_s;
    else if (allMissing)
        line.text =
            folderName + u" in "_s + where + u": no "_s + EitherOf(kinds) + u" file found"_s;
    else
        line.text = folderName + u": "_s + items.join(u", "_s) +
                    (fromFolder ? u" from "_s + where : QString());
    return line;
}

} // namespace kvr
