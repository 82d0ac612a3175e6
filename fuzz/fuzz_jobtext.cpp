// Job texts as the user types them and as lists and databases hand them over ("ID : name").
#include "core/jobtext.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = fuzzText(data, size);

    for (bool addToPersonal : {false, true}) {
        const JobParts parts = SplitKlokkInText(text, addToPersonal);
        // The parts come from the text: neither can be longer than it.
        FUZZ_ASSERT(parts.id.size() <= text.size() && parts.name.size() <= text.size());
    }
    const JobParts typed = SplitTypedJob(text);
    FUZZ_ASSERT(typed.id.size() <= text.size() && typed.name.size() <= text.size());
    FUZZ_ASSERT(TrimBlanks(TrimBlanks(text)) == TrimBlanks(text));

    // An entry built from split parts splits back into them when the identifier holds no ":" or blank.
    if (!typed.id.isEmpty() && !typed.id.contains(QLatin1Char(':')) && !typed.id.contains(QLatin1Char(' ')) &&
        typed.name == TrimBlanks(typed.name) && !typed.name.isEmpty()) {
        const JobParts again = SplitTypedJob(JobEntry(typed.id, typed.name));
        FUZZ_ASSERT(again.id == typed.id);
    }

    const QString filter = SearchFilterOf(text);
    FUZZ_ASSERT(filter.size() <= text.size());
    const QString upper = filter.toUpper();
    JobMatchesFilter(typed.id, typed.name, upper);
    FUZZ_ASSERT(JobMatchesFilter(typed.id, typed.name, QString()));

    // The recent-jobs list over rows made of the text's lines, some of them unreadable.
    const QStringList rows = fuzzFields(text, QLatin1Char('\n'), 200);
    const QStringList recent = MostRecentJobs(
        int(rows.size()) - 1,
        [&rows](int row) -> std::optional<QString> {
            if (row < 0 || row >= rows.size() || rows[row].startsWith(QLatin1Char('!')))
                return std::nullopt;
            return rows[row];
        },
        12);
    FUZZ_ASSERT(recent.size() <= 12);
    return 0;
}
