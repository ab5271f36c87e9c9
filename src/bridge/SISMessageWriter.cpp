/*
 * Turns messages into lines of the host protocol on two text streams. A slot puts a tag and its
 * values in a list, JoinFields cleans and joins them, and WriteLine sends the line out. Missing
 * reports take a longer way: they wait in pendingMissing_ until outWarning or outError moves them
 * to the error stream, or clearMessages drops them. Errors and released missing lines go to err_,
 * everything else, warnings included, to out_. The slots share the streams and the held lines
 * without a lock, so calls must not overlap.
 */
#include "bridge/SISMessageWriter.h"

#include <algorithm>

#include "bridge/BridgeVocabulary.h"

namespace {

// Hosts that split lines the Unicode way also end one at NEL (U+0085) and at
// the line and paragraph separators.
bool EndsALine(QChar c)
{
    // NEL lies within the range from 0x7F to 0x9F. Looking at single 16-bit units is enough, since
    // the halves of a surrogate pair lie far above these ranges and are left whole.
    const char16_t code = c.unicode();
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029;
}

}  // namespace

// Each such character becomes exactly one blank, so the length stays the same: "a", CR, LF, "b"
// becomes "a", two blanks, "b".
QString OneLine(const QString& text)
{
    // Most texts are one line already and are shared, not copied.
    const auto first = std::find_if(text.cbegin(), text.cend(), EndsALine);
    if (first == text.cend()) {
        return text;
    }
    QString line = text;
    // The place found is carried over as an offset, because begin() on the copy detaches it from
    // the shared text and an iterator into the text would not fit. For "ab", TAB, "c" the loop
    // starts at offset 2; all before it is known to be clean.
    for (auto c = line.begin() + (first - text.cbegin()); c != line.end(); ++c) {
        if (EndsALine(*c)) {
            *c = QLatin1Char(' ');
        }
    }
    return line;
}

SISMessageWriter* SISMessageWriter::instance()
{
    // Never deleted: the message handler may still report while the process ends.
    static SISMessageWriter* const writer = new SISMessageWriter(stdout, stderr);
    return writer;
}

SISMessageWriter::SISMessageWriter(FILE* out, FILE* err)
    : out_(out, QIODevice::WriteOnly), err_(err, QIODevice::WriteOnly)
{
}

// The flush lets the host follow progress as it happens. It also keeps the lines of the two
// streams in the order of the calls, as each stream has its own buffer.
void SISMessageWriter::WriteLine(QTextStream& stream, const QString& line)
{
    stream << line << '\n';
    stream.flush();
}

// Fields are cleaned before they are joined; afterwards the separators would be turned into blanks
// as well. Empty fields stay, so the later ones keep their position in the line.
QString SISMessageWriter::JoinFields(const QStringList& fields)
{
    QStringList safe;
    for (const QString& field : fields) {
        safe << OneLine(field);
    }
    return safe.join(LogConstant::Separator);
}

void SISMessageWriter::WriteFields(QTextStream& stream, const QStringList& fields)
{
    WriteLine(stream, JoinFields(fields));
}

// Taking lines from the front keeps their order of arrival and leaves the list empty, so the next
// warning does not repeat them.
void SISMessageWriter::WritePendingMissing()
{
    while (!pendingMissing_.isEmpty()) {
        WriteLine(err_, pendingMissing_.takeFirst());
    }
}

// Only -1 means no total; 0 is a real total and is written.
void SISMessageWriter::WriteTotal(const QString& tag, int total)
{
    if (total == -1) {
        WriteFields(out_, {tag});
    } else {
        WriteFields(out_, {tag, QString::number(total)});
    }
}

// As on the other slots, noexcept means that an exception in here, such as a failed allocation,
// ends the process instead of reaching the code that emitted the signal.
void SISMessageWriter::outVersion(const QString& alias, const QString& version,
                                  const QString& minversion, const QString& vname,
                                  const QString& guide) noexcept
{
    WriteFields(out_, {MessageTag::Version, alias, version, minversion, vname, guide});
}

void SISMessageWriter::outParams(const QString& paramkey, const QString& type,
                                 const QString& paramname, const QString& help) noexcept
{
    WriteFields(out_, {MessageTag::Params, paramkey, type, paramname, help});
}

void SISMessageWriter::outHiddenParam(const QString& paramkey, const QString& paramvalue) noexcept
{
    WriteFields(out_, {MessageTag::HiddenParam, paramkey, paramvalue});
}

// Translates the parameter type into the message tag the host reads. For an unknown type the
// values are dropped, and the error sent instead also releases the held missing lines.
void SISMessageWriter::outList(const QString& type, const QString& paramvalue,
                               const QString& displaykey, const QString& displayname) noexcept
{
    QString tag;
    if (type == ParamType::List) {
        tag = MessageTag::List;
    } else if (type == ParamType::SchoolList) {
        tag = MessageTag::SchoolList;
    } else if (type == ParamType::DistrictList) {
        tag = MessageTag::DistrictList;
    } else if (type == ParamType::YearList) {
        tag = MessageTag::YearList;
    }
    if (tag.isEmpty()) {
        // The host matches this text; keep the spelling.
        outError(MessageTag::List, QStringLiteral("List type not set up."));
        return;
    }
    WriteFields(out_, {tag, paramvalue, displaykey, displayname});
}

void SISMessageWriter::outFile(const QString& paramkey, const QString& extension) noexcept
{
    WriteFields(out_, {MessageTag::File, paramkey, extension});
}

void SISMessageWriter::outDate(const QString& paramkey, const QString& startdate,
                               const QString& enddate) noexcept
{
    WriteFields(out_, {MessageTag::Date, paramkey, startdate, enddate});
}

void SISMessageWriter::outTest(const QString& success, const QString& group,
                               const QString& message) noexcept
{
    WriteFields(out_, {MessageTag::Test, group, success, message});
}

void SISMessageWriter::outProgress(const QString& progress_type, int progress_total) noexcept
{
    WriteTotal(progress_type, progress_total);
}

void SISMessageWriter::outProgress_increment(const QString& progress_message) noexcept
{
    // An empty message writes the tag alone, without an empty field after it.
    if (progress_message.isEmpty()) {
        WriteFields(out_, {MessageTag::IncProgress});
    } else {
        WriteFields(out_, {MessageTag::IncProgress, progress_message});
    }
}

void SISMessageWriter::outProgress_warning(const QString& progress_message) noexcept
{
    if (progress_message.isEmpty()) {
        WriteFields(out_, {MessageTag::IncProgress});
    } else {
        WriteFields(out_, {MessageTag::WarnProgress, progress_message});
    }
}

void SISMessageWriter::outSetting(const QString& progress_type, int progress_total) noexcept
{
    WriteTotal(progress_type, progress_total);
}

// The setting type is itself the tag of the line, so the caller decides which kind of line this
// is.
void SISMessageWriter::outSetting_increment(const QString& setting_type, const QString& group,
                                            const QString& key, const QString& value) noexcept
{
    WriteFields(out_, {setting_type, group, key, value});
}

// The held lines go to standard error, the warning itself to standard output; the flush after each
// line puts them out first.
void SISMessageWriter::outWarning(const QString& key, const QString& message) noexcept
{
    WritePendingMissing();
    WriteFields(out_, {MessageTag::Warning, key, message});
}

void SISMessageWriter::outMissing(const QString& paramkey, const QString& message) noexcept
{
    const QString line = JoinFields({MessageTag::Missing, paramkey, message});
    // Whole cleaned lines are compared, so one key with two different messages is held twice. A
    // line already released can be held again.
    if (!pendingMissing_.contains(line)) {
        pendingMissing_.append(line);
    }
}

// Here the held lines and the error share one stream, so the host reads the missing parameters
// before the error.
void SISMessageWriter::outError(const QString& key, const QString& message) noexcept
{
    WritePendingMissing();
    WriteFields(err_, {MessageTag::Error, key, message});
}

// Without this, reports left over from a check that passed in the end would come out with the next
// warning or error, whatever that is about.
void SISMessageWriter::clearMessages() noexcept
{
    pendingMissing_.clear();
}
